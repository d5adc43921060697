// The generator registry: one entry per kind, found by kind, finger defaults where teeth are cut.
#include "generators/registry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace varkel {
namespace {

TEST(GeneratorRegistry, EachKindOnceAndFoundByName) {
  std::set<std::string_view> kinds;
  for (const GeneratorEntry& entry : generatorEntries()) {
    EXPECT_TRUE(kinds.insert(entry.kind).second) << entry.kind << " is listed twice";
    EXPECT_EQ(findGenerator(entry.kind), &entry);
  }
  for (const char* notGenerated : {"polygon", "sketch", "image", "pattern", "", "Box"}) {
    EXPECT_EQ(findGenerator(notGenerated), nullptr) << notGenerated;
  }
  EXPECT_EQ(findGenerator("box")->fingerWidth, 15);
  EXPECT_EQ(findGenerator("house")->fingerWidth, 14);
  EXPECT_EQ(findGenerator("gear")->fingerWidth, 0);
}

}  // namespace
}  // namespace varkel
