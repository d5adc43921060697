// Internal to nesting: a job prepared for the layout strategies, and the plans they return.
//
// Strategies work on lightweight plans (which piece, which turn, which shift) so that losing
// candidates never copy geometry; only the chosen plan becomes a SheetLayout.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fabrication/fabrication_types.h"
#include "kernel/geometry.h"
#include "model/materials.h"

namespace varkel::nesting {

// One toolpath in one orientation, described by its bounding box.
struct Pose {
  int rotation = 0;  // 0 or 90
  Bounds2 bounds;
  double w = 0, h = 0;
};

struct Piece {
  const Toolpath* path = nullptr;
  Pose pose[2];      // rotation 0, then rotation 90
  double area = 0;   // of the compensated regions
  int vertices = 0;  // outer rings and holes
};

struct Job {
  SheetSize sheet;  // as the material states it; recorded on every sheet
  std::string materialId;
  double width = 0, height = 0;     // full sheet, for scores and usage
  double margin = 0;                // held at 0 or more
  double usableW = 0, usableH = 0;  // 0 when the sheet's numbers cannot be laid out on
  double spacing = 0;
  bool allowRotate = true;
  std::vector<Piece> pieces;
};

struct PlacedItem {
  int piece = 0;
  int rotation = 0;
  Vec2 shift;
  Bounds2 box;  // the placed outline's bounding box, sheet coordinates
};

struct Plan {
  std::vector<std::vector<PlacedItem>> sheets;
  std::vector<int> unplaced;  // piece indices, in the order the strategy gave up on them
};

Job makeJob(const std::vector<const Toolpath*>& paths, const MaterialInfo& material,
            const NestingOptions& options);

// The poses a strategy may use for a piece: rotation 0, then 90 unless turning is forbidden.
int poseCount(const Job& job);

// A placed item whose pose's bounding-box lower-left corner goes to (x, y).
PlacedItem placeAt(const Job& job, int piece, int pose, double x, double y);
PlacedItem placeShifted(const Job& job, int piece, int pose, Vec2 shift);

Plan planShelf(const Job& job, const std::vector<int>& order);
Plan planFreeRect(const Job& job, const std::vector<int>& order);
Plan planOutline(const Job& job, const std::vector<int>& order);

// Whether plan a beats plan b under the options' mode ("remnant" prefers low parts).
bool betterPlan(const Plan& a, const Plan& b, bool remnant);

// The turned copy of regions and polylines: (x, y) → (−y, x).
Vec2 turned(Vec2 p);
Region turnedRegion(const Region& region);

SheetLayout materialize(const Job& job, const Plan& plan);

}  // namespace varkel::nesting
