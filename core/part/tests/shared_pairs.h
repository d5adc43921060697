// The assembly oracle's findings written out, so a failing test names the parts that collide.
#pragma once

#include <string>
#include <vector>

#include "part/assembly_check.h"

namespace varkel::testing {

// "a + b: volume" for every pair of parts that shares volume.
inline std::vector<std::string> sharedPairs(const std::vector<FlatPartPtr>& parts) {
  std::vector<std::string> out;
  for (const SharedPair& p : checkAssembly(parts).shared) {
    out.push_back(parts[p.a]->id + " + " + parts[p.b]->id + ": " + std::to_string(p.volume));
  }
  return out;
}

}  // namespace varkel::testing
