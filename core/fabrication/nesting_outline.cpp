// The outline layout for small jobs: positions from what is already placed, overlap tested on the
// real outlines grown by half the spacing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "fabrication/nesting_plan.h"
#include "kernel/region_ops.h"
#include "support/js_number.h"

namespace varkel::nesting {

namespace {

// Places pieces one by one in the given order and leaves each where it lands. For a piece,
// candidate shifts come from the edges and corners of what already lies on each sheet, are scored
// by bounding boxes alone and are sorted; the costly outline test then runs from the lowest score
// up until one position passes. Accepting a position adds the piece's box, grown outline and
// reference coordinates to its sheet, and the next piece draws its candidates from these.
constexpr double kFitTolerance = 1e-9;
// Shifts are found by subtracting an edge and applied by adding it back, so an edge meant to lie
// on the margin can miss it by a rounding error; this slack keeps such positions.
constexpr double kFrameTolerance = 1e-7;
// Grown outlines of neighbours exactly one spacing apart share a border, and rounding can turn
// that into a sliver; smaller areas than this do not count as overlap.
constexpr double kOverlapArea = 1e-6;
// Applied to the references and again to the shifts, so one pose on one sheet yields at most 16 ×
// 16 = 256 positions.
constexpr size_t kMaxCoordinates = 16;

// Sorted, without duplicates, and sampled evenly down to 16 values (ends always kept).
std::vector<double> reduced(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  const size_t n = values.size();
  if (n <= kMaxCoordinates) return values;
  std::vector<double> out;
  out.reserve(kMaxCoordinates);
  for (size_t k = 0; k < kMaxCoordinates; ++k) {
    // With more than 16 values the step exceeds 1, so no index repeats. For 17 values, k = 7 gives
    // 7.47 and k = 8 gives 8.53, which round to 7 and 9: index 8 is the one left out.
    const double at = jsRound(static_cast<double>(k) * static_cast<double>(n - 1) /
                              static_cast<double>(kMaxCoordinates - 1));
    out.push_back(values[static_cast<size_t>(at)]);
  }
  return out;
}

// A piece in one orientation at the flat origin: what placing it needs, computed once.
struct Shape {
  bool ready = false;
  std::vector<Region> clearance;  // the cut regions grown by half the spacing
  Bounds2 clearanceBox;
  std::vector<double> refX, refY;  // reference coordinates it adds to a sheet
};

// The grown outline of one placed piece in sheet coordinates; its box lets clearOfOthers skip far
// pieces without polygon work.
struct Zone {
  std::vector<Region> regions;
  Bounds2 box;
};

struct Sheet {
  std::vector<PlacedItem> items;
  std::vector<Zone> zones;
  std::vector<double> refX, refY;  // raw; reduced when positions are drawn from them
  Bounds2 box;                     // around every placed outline
};

struct Position {
  double score = 0;
  // Equal to the number of open sheets when the position would open a new one.
  int sheet = 0;
  int pose = 0;
  Vec2 shift;
};

Bounds2 boxOfRings(const std::vector<Region>& regions) {
  // The inverted infinite box lets the first region set all four sides. With no regions it stays
  // inverted, and boxesOverlap is then false for it.
  Bounds2 box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const Region& r : regions) {
    const Bounds2 b = ringBounds(r.outer);
    box = {std::min(box.minX, b.minX), std::min(box.minY, b.minY), std::max(box.maxX, b.maxX),
           std::max(box.maxY, b.maxY)};
  }
  return box;
}

void addReferences(const Ring& ring, std::vector<double>& xs, std::vector<double>& ys) {
  if (ring.empty()) return;
  const Bounds2 b = ringBounds(ring);
  xs.insert(xs.end(), {b.minX, b.maxX});
  ys.insert(ys.end(), {b.minY, b.maxY});
  const size_t n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 prev = ring[(i + n - 1) % n], at = ring[i], next = ring[(i + 1) % n];
    // On a counter-clockwise ring a right turn marks a notch where another part may nest. In the L
    // (0,0) (4,0) (4,2) (2,2) (2,4) (0,4), the corner (2,2) has steps (−2,0) and (0,2), cross
    // product −4, so 2 joins both lists.
    if (cross2(sub2(at, prev), sub2(next, at)) < 0) {
      xs.push_back(at.x);
      ys.push_back(at.y);
    }
  }
}

Shape makeShape(const Job& job, const Piece& piece, int pose) {
  Shape shape;
  shape.ready = true;
  // One test is enough because planOutline draws poses from poseCount, which offers rotation 0 and
  // then 90.
  const bool turn = piece.pose[pose].rotation == 90;
  for (const Region& cut : piece.path->cut) {
    const Region r = turn ? turnedRegion(cut) : cut;
    addReferences(r.outer, shape.refX, shape.refY);
    for (const Ring& hole : r.holes) addReferences(hole, shape.refX, shape.refY);
    // Each of two neighbours contributes half the gap: with spacing 4 both grow by 2, and their
    // grown outlines touch when the parts are 4 apart.
    for (Region& grown : offsetRegion(r, job.spacing / 2)) {
      shape.clearance.push_back(std::move(grown));
    }
  }
  shape.clearanceBox = boxOfRings(shape.clearance);
  return shape;
}

Bounds2 moved(const Bounds2& b, Vec2 d) {
  return {b.minX + d.x, b.minY + d.y, b.maxX + d.x, b.maxY + d.y};
}

// Strict: boxes that only touch cannot hold an intersection with any area.
bool boxesOverlap(const Bounds2& a, const Bounds2& b) {
  return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

// Shifts that put the box's low edge on the margin, and either edge on or one spacing beside
// each reference coordinate.
std::vector<double> shiftsAlong(double lo, double hi, double margin,
                                const std::vector<double>& refs, double s) {
  // On a new sheet there are no references, so this is the single shift and the piece goes into
  // the low corner.
  std::vector<double> shifts{margin - lo};
  for (double e : reduced(refs)) {
    // For an edge span 0 to 10, reference 50 and spacing 4 the shifts are 50, 40, 54 and 36: low
    // edge on 50, high edge on 50, low edge at 54, high edge at 46.
    shifts.insert(shifts.end(), {e - lo, e - hi, e + s - lo, e - s - hi});
  }
  return reduced(std::move(shifts));
}

bool clearOfOthers(const Sheet& sheet, const Shape& shape, Vec2 shift) {
  const Bounds2 box = moved(shape.clearanceBox, shift);
  std::vector<Region> near;
  for (const Zone& zone : sheet.zones) {
    if (!boxesOverlap(box, zone.box)) continue;
    near.insert(near.end(), zone.regions.begin(), zone.regions.end());
  }
  if (near.empty()) return true;
  std::vector<Region> mine;
  mine.reserve(shape.clearance.size());
  for (const Region& r : shape.clearance) mine.push_back(translateRegion(r, shift.x, shift.y));
  // Regions carry their holes, so a piece lying wholly within another's hole shares no area with
  // it and passes, although their boxes overlap.
  for (const Region& common : intersection(mine, near)) {
    if (regionArea(common) > kOverlapArea) return false;
  }
  return true;
}

void place(const Job& job, Sheet& sheet, const Shape& shape, int piece, int pose, Vec2 shift) {
  const PlacedItem item = placeShifted(job, piece, pose, shift);
  // The first item replaces the box instead of extending it, since an empty sheet has no extent to
  // merge with.
  sheet.box = sheet.items.empty() ? item.box
                                  : Bounds2{std::min(sheet.box.minX, item.box.minX),
                                            std::min(sheet.box.minY, item.box.minY),
                                            std::max(sheet.box.maxX, item.box.maxX),
                                            std::max(sheet.box.maxY, item.box.maxY)};
  sheet.items.push_back(item);
  Zone zone;
  for (const Region& r : shape.clearance) {
    zone.regions.push_back(translateRegion(r, shift.x, shift.y));
  }
  // Region copies, box and references must all take the same shift as the item, or later overlap
  // tests and candidates would refer to a place where the piece is not.
  zone.box = moved(shape.clearanceBox, shift);
  sheet.zones.push_back(std::move(zone));
  for (double x : shape.refX) sheet.refX.push_back(x + shift.x);
  for (double y : shape.refY) sheet.refY.push_back(y + shift.y);
}

}  // namespace

Plan planOutline(const Job& job, const std::vector<int>& order) {
  const double s = job.spacing;
  const double sheetArea = job.width * job.height;
  std::vector<Sheet> sheets;
  // Two slots per piece, indexed piece * 2 + pose, so piece 3 turned uses slot 7. Offering more
  // than two poses here would run into the next piece's slots.
  std::vector<Shape> shapes(job.pieces.size() * 2);
  Plan plan;
  for (int piece : order) {
    // Every position in search order with its score; the lowest score wins and, among equal
    // scores, the first found, so the stable order of a sort is the order of the search.
    std::vector<Position> positions;
    // The index one past the last open sheet stands for a new sheet, so opening one competes in
    // the same scoring.
    for (size_t si = 0; si <= sheets.size(); ++si) {
      const bool fresh = si == sheets.size();
      for (int c = 0; c < poseCount(job); ++c) {
        const Pose& p = job.pieces[piece].pose[c];
        if (p.w > job.usableW + kFitTolerance || p.h > job.usableH + kFitTolerance) continue;
        // A new sheet has no entry in sheets to refer to; the static empty list outlives the
        // references bound to it.
        static const std::vector<double> kNone;
        const std::vector<double>& refX = fresh ? kNone : sheets[si].refX;
        const std::vector<double>& refY = fresh ? kNone : sheets[si].refY;
        const Bounds2& b = p.bounds;
        const std::vector<double> ys = shiftsAlong(b.minY, b.maxY, job.margin, refY, s);
        for (double dx : shiftsAlong(b.minX, b.maxX, job.margin, refX, s)) {
          if (b.minX + dx < job.margin - kFrameTolerance ||
              b.maxX + dx > job.width - job.margin + kFrameTolerance) {
            continue;
          }
          for (double dy : ys) {
            if (b.minY + dy < job.margin - kFrameTolerance ||
                b.maxY + dy > job.height - job.margin + kFrameTolerance) {
              continue;
            }
            Bounds2 all = moved(b, {dx, dy});
            if (!fresh) {
              const Bounds2& had = sheets[si].box;
              all = {std::min(all.minX, had.minX), std::min(all.minY, had.minY),
                     std::max(all.maxX, had.maxX), std::max(all.maxY, had.maxY)};
            }
            // The sheet index times the full sheet area outweighs the box term, so earlier sheets
            // are tried first. On 1000 × 500 sheets, a 400 × 300 box on sheet 0 scores about
            // 120000 and a 100 × 100 box on sheet 1 about 510000. The small last term prefers the
            // lower of two boxes of equal area.
            const double score = static_cast<double>(si) * sheetArea +
                                 (all.maxX - all.minX) * (all.maxY - all.minY) + 1e-6 * all.maxY;
            positions.push_back({score, static_cast<int>(si), c, {dx, dy}});
          }
        }
      }
    }
    std::stable_sort(positions.begin(), positions.end(),
                     [](const Position& a, const Position& b) { return a.score < b.score; });
    bool placed = false;
    for (const Position& at : positions) {
      Shape& shape = shapes[static_cast<size_t>(piece) * 2 + at.pose];
      // Outlines are offset when the first candidate of a pose is reached, then reused for its
      // other positions.
      if (!shape.ready) shape = makeShape(job, job.pieces[piece], at.pose);
      const bool fresh = at.sheet == static_cast<int>(sheets.size());
      if (!fresh && !clearOfOthers(sheets[at.sheet], shape, at.shift)) continue;
      // The new sheet must exist before sheets[at.sheet] is used below. It is empty, so its
      // position needed no overlap test.
      if (fresh) sheets.emplace_back();
      place(job, sheets[at.sheet], shape, piece, at.pose, at.shift);
      placed = true;
      break;
    }
    // A position on a new sheet is accepted untested, so a piece ends here when no pose gave any
    // position inside the frame.
    if (!placed) plan.unplaced.push_back(piece);
  }
  for (Sheet& sheet : sheets) plan.sheets.push_back(std::move(sheet.items));
  return plan;
}

}  // namespace varkel::nesting
