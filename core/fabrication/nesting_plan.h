// Internal to nesting: a job prepared for the layout strategies, and the plans they return.
//
// Strategies work on lightweight plans (which piece, which turn, which shift) so that losing
// candidates never copy geometry; only the chosen plan becomes a SheetLayout.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fabrication/fabrication_types.h"
#include "kernel/geometry.h"
#include "model/materials.h"

namespace varkel::nesting {

// One toolpath in one orientation, described by its bounding box.
struct Pose {
  int rotation = 0;  // 0, 90, 180 or 270
  Bounds2 bounds;
  double w = 0, h = 0;
};

struct Piece {
  const Toolpath* path = nullptr;
  Pose pose[4];      // rotations 0, 90, 180 and 270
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

// The poses the box strategies and the small-job outline layout may use for a piece: rotation 0,
// then 90 unless turning is forbidden.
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

// Outline placement by no-fit polygons. Shapes (a piece in one turn, grown by half the spacing,
// its box's lower-left corner at the origin) and the no-fit polygons between them are kept for
// the engine's life, so that every layout of one job after the first is mostly a lookup.
class NfpEngine {
 public:
  // How a sheet chooses among the corners of its free space.
  static constexpr int kRuleBox = 0;   // smallest box around everything on the sheet
  static constexpr int kRuleLeft = 1;  // leftmost, then lowest
  static constexpr int kRuleLow = 2;   // lowest, then leftmost
  static constexpr int kRules = 3;

  explicit NfpEngine(const Job& job);

  // Places the pieces in order, each on the first sheet with room (every turn the options allow,
  // or only poses[piece] when given and not −1), then empties the last sheet into the earlier
  // ones while all of it fits there. Nothing when stop() answers true on the way.
  std::optional<Plan> layout(const std::vector<int>& order, const std::vector<int>& poses, int rule,
                             const std::function<bool()>& stop);

 private:
  struct Shape {
    std::vector<Region> clearance;  // box coordinates
    double w = 0, h = 0, area = 0;
  };
  struct Nfp {
    std::vector<Ring> rings;  // blocked positions (positive), free holes turned the other way
    Bounds2 box;
  };
  struct SheetItem {
    int piece = 0, pose = 0, shape = 0;
    Vec2 at;  // the box's lower-left corner
  };
  struct SheetState {
    std::vector<SheetItem> items;
    Bounds2 box;
    double used = 0;
    std::vector<int> misses;  // shapes found not to fit; a sheet only fills up
  };
  struct Spot {
    int pose = 0, shape = 0;
    double w = 0, h = 0;
    Vec2 at;
  };

  int shapeOf(int piece, int pose);
  const Nfp& nfp(int fixed, int moving);
  std::vector<int> posesOf(int piece, int wanted) const;
  bool better(const Spot& a, const Spot& b, const SheetState& sheet, int rule) const;
  std::optional<Spot> findSpot(SheetState& sheet, int piece, int pose, int rule);
  void put(SheetState& sheet, int piece, const Spot& spot);
  bool placeOn(std::vector<SheetState>& sheets, int piece, int wanted, int rule, bool mayOpen);
  Plan toPlan(const std::vector<SheetState>& sheets, std::vector<int> unplaced) const;

  const Job& job_;
  std::vector<int> shapes_;  // per piece and pose, −1 until made
  std::vector<Shape> shapeList_;
  std::map<std::vector<std::vector<std::int64_t>>, int> shapeKeys_;
  std::map<std::pair<int, int>, Nfp> nfps_;
};

SheetLayout materialize(const Job& job, const Plan& plan);

// How far an outline search may go and whom it tells.
struct SearchSettings {
  bool remnant = false;  // "better" as in mode "remnant"
  bool search = false;   // after the first outline layouts, random changes of order and turns
  std::function<double()> clock;  // seconds
  double start = 0, deadline = 0;
  std::function<bool(const NestingProgress&)> progress;  // false stops the search
};

// The best of the given plan and outline layouts by no-fit polygons under several orders and
// placement rules, with a search over orders and turns when asked, until the deadline, until the
// progress report says stop, or until further tries stop paying.
Plan improveWithOutlines(const Job& job, Plan best, const SearchSettings& settings);

}  // namespace varkel::nesting
