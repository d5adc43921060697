// The registry of generators: one entry per source kind, filled in as each generator lands.
#include "generators/registry.h"

#include <algorithm>

#include "generators/axle_pin.h"
#include "generators/box.h"
#include "generators/calibration.h"
#include "generators/flex.h"
#include "generators/flex_box.h"
#include "generators/gears.h"
#include "generators/house.h"
#include "generators/laminated_wheel.h"
#include "generators/panel_tube.h"
#include "generators/primitives.h"
#include "generators/racks.h"
#include "generators/rib.h"
#include "generators/sliding_lid.h"
#include "generators/stepped_lid.h"
#include "generators/t_lid.h"
#include "generators/tire_wheel.h"
#include "generators/tray.h"
#include "generators/waffle.h"

namespace varkel {

// Ties each source kind to the function that builds its parts, and looks kinds up in that table. A
// caller finds the entry by its kind string, then calls its build pointer with a GeneratorInput. A
// new generator becomes reachable through the lookup once it has a line here.
const std::vector<GeneratorEntry>& generatorEntries() {
  // Built on the first call and kept, unchanged, for the rest of the program, so references and
  // entry pointers handed out stay valid. Entries that leave out fingerWidth get 0 from the
  // struct's default.
  static const std::vector<GeneratorEntry> entries = {
      {.kind = "box", .build = buildBox, .fingerWidth = kBoxFingerWidth},
      {.kind = "tray", .build = buildTray},
      {.kind = "storage-rack", .build = buildRack},
      {.kind = "drawer-rack", .build = buildDrawerRack},
      {.kind = "house", .build = buildHouse, .fingerWidth = kHouseFingerWidth},
      {.kind = "flex", .build = buildFlex},
      {.kind = "flex-box", .build = buildFlexBox},
      {.kind = "sliding-lid", .build = buildSlidingLid},
      {.kind = "t-lid", .build = buildTLid},
      {.kind = "stepped-lid", .build = buildSteppedLid},
      {.kind = "rib", .build = buildRib},
      {.kind = "faceted-tube", .build = buildPanelTube},
      {.kind = "waffle", .build = buildWaffle},
      {.kind = "laminated-wheel", .build = buildLaminatedWheelParts},
      {.kind = "tire-wheel", .build = buildTireWheelParts},
      {.kind = "axle", .build = buildAxleParts},
      {.kind = "pin", .build = buildPinParts},
      {.kind = "calibration", .build = buildCalibrationParts},
      {.kind = "gear", .build = buildGearParts},
      {.kind = "wheel", .build = buildWheelParts},
      {.kind = "frame", .build = buildFrameParts},
      {.kind = "truss", .build = buildTrussParts},
  };
  return entries;
}

const GeneratorEntry* findGenerator(std::string_view kind) {
  const std::vector<GeneratorEntry>& entries = generatorEntries();
  // An exact, case-sensitive match in table order; were a kind listed twice, the first entry would
  // win. Callers must handle the null given for an unknown kind.
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const GeneratorEntry& e) { return e.kind == kind; });
  return it == entries.end() ? nullptr : &*it;
}

}  // namespace varkel
