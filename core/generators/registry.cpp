// The registry of generators: one entry per source kind, filled in as each generator lands.
#include "generators/registry.h"

#include <algorithm>

#include "generators/box.h"
#include "generators/sliding_lid.h"

namespace varkel {

const std::vector<GeneratorEntry>& generatorEntries() {
  static const std::vector<GeneratorEntry> entries = {
      {.kind = "box", .build = buildBox, .fingerWidth = kBoxFingerWidth},
      {.kind = "tray"},
      {.kind = "storage-rack"},
      {.kind = "drawer-rack"},
      {.kind = "house", .fingerWidth = 14},
      {.kind = "flex"},
      {.kind = "flex-box"},
      {.kind = "sliding-lid", .build = buildSlidingLid},
      {.kind = "t-lid"},
      {.kind = "stepped-lid"},
      {.kind = "rib"},
      {.kind = "faceted-tube"},
      {.kind = "waffle"},
      {.kind = "laminated-wheel"},
      {.kind = "tire-wheel"},
      {.kind = "axle"},
      {.kind = "pin"},
      {.kind = "calibration"},
      {.kind = "gear"},
      {.kind = "wheel"},
      {.kind = "frame"},
      {.kind = "truss"},
  };
  return entries;
}

const GeneratorEntry* findGenerator(std::string_view kind) {
  const std::vector<GeneratorEntry>& entries = generatorEntries();
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const GeneratorEntry& e) { return e.kind == kind; });
  return it == entries.end() ? nullptr : &*it;
}

}  // namespace varkel
