// Records of fabrication output: toolpaths, cut statistics and sheet layouts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kernel/geometry.h"
#include "model/materials.h"
#include "part/flat_part.h"

namespace varkel {

// One part compensated for one material's kerf; immutable once made.
struct Toolpath {
  FlatPartPtr part;                // the input part itself
  std::vector<Region> cut;         // exactly one region when compensation succeeds
  std::vector<Polyline> openCuts;  // the part's own, unchanged
  std::vector<Polyline> engrave;   // the part's own, unchanged
  Bounds2 bounds;                  // of the outer ring of the first cut region
};

struct CutStats {
  double length = 0;   // mm of beam travel along cut lines
  double area = 0;     // mm² of compensated regions
  double seconds = 0;  // estimated cutting time
  int pieces = 0;
};

struct NestingOptions {
  std::optional<std::string> mode;  // "quick", "maximum", "remnant"
  std::optional<bool> allowRotate;  // absent: rotations allowed
  double gap = 4;
  // Seconds the outline search may spend; absent: 10 for "maximum" and "remnant", 1 without a
  // mode. "quick" never searches.
  std::optional<double> budget;
};

// What a long search tells while it runs.
struct NestingProgress {
  double fraction = 0;  // of the time budget spent, 0..1
  int sheets = 0;       // of the best layout so far of the material being nested
  int unplaced = 0;
};

// Hooks of a long search: its clock in seconds (a steady clock when absent) and a report that
// answers false to stop the search, which then returns the best layout found so far.
struct NestingControl {
  std::function<double()> clock;
  std::function<bool(const NestingProgress&)> progress;
};

struct Placement {
  FlatPartPtr part;
  std::vector<Region> cut;  // rotated if needed, then moved into sheet coordinates
  std::vector<Polyline> openCuts;
  std::vector<Polyline> engrave;
  double x = 0, y = 0;  // lower-left corner of the placed outline's box
  int rotation = 0;     // 0, 90, 180 or 270, counter-clockwise
  Vec2 shift;           // applied after the rotation
};

struct SheetRecord {
  int index = 0;
  SheetSize sheet;
  std::string materialId;
  std::vector<Placement> items;  // in placing order
};

struct SheetLayout {
  std::vector<SheetRecord> sheets;
  std::vector<FlatPartPtr> unplaced;
  double usage = 0;  // placed cut area / total area of the sheets used
};

}  // namespace varkel
