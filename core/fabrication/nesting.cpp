// Nesting: options, the search over layout strategies, and the sheet layouts it returns.
#include "fabrication/nesting.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <unordered_set>
#include <utility>

#include "fabrication/nesting_plan.h"
#include "fabrication/toolpath.h"

namespace varkel {

namespace nesting {

namespace {

// Upper limit in millimetres, applied both when stored options are read and again in
// nestingSpacing, since options can also be built without passing through the document.
constexpr double kMaxGap = 30;
// Sheets beyond this would put outlines where the region operations refuse to work.
constexpr double kMaxSheetMm = 1e8;

// Rejects only NaN, infinite or huge values. Zero and negative sizes pass, and makeJob then turns
// them into a usable area of 0.
bool sheetUsable(const SheetSize& s) {
  for (double v : {s.width, s.height, s.margin}) {
    if (!std::isfinite(v) || std::abs(v) > kMaxSheetMm) return false;
  }
  return true;
}

// A quarter turn maps (x, y) to (-y, x), so the new left edge comes from the old top edge: a box
// from (0, 0) to (100, 40) becomes (-40, 0) to (0, 100).
Bounds2 turnedBounds(const Bounds2& b) { return {-b.maxY, b.minX, -b.minY, b.maxX}; }

// The box of a part turned by a multiple of 90°, from the box it has unturned.
Bounds2 boundsTurnedBy(int rotation, const Bounds2& b) {
  // Each case must agree with the same case of placedPoint; otherwise the box used for packing
  // would no longer surround the outline that materialize writes.
  switch (rotation) {
    case 90:
      return turnedBounds(b);
    case 180:
      return {-b.maxX, -b.maxY, -b.minX, -b.minY};
    case 270:
      return {b.minY, -b.maxX, b.maxY, -b.minX};
    default:
      return b;
  }
}

// The turned box keeps its own corner as well as its size, because placeAt needs that corner to
// work out the shift.
Pose poseOf(int rotation, const Bounds2& b) {
  return Pose{rotation, b, b.maxX - b.minX, b.maxY - b.minY};
}

// Goes through placedPoint, so the geometry is turned about the flat origin first and shifted
// second, as anywhere else a placement is applied.
std::vector<Vec2> movedPoints(const std::vector<Vec2>& points, int rotation, Vec2 shift) {
  std::vector<Vec2> out;
  out.reserve(points.size());
  for (Vec2 p : points) out.push_back(placedPoint(rotation, shift, p));
  return out;
}

std::vector<Polyline> movedLines(const std::vector<Polyline>& lines, int rotation, Vec2 shift) {
  std::vector<Polyline> out;
  out.reserve(lines.size());
  for (const Polyline& line : lines) out.push_back(movedPoints(line, rotation, shift));
  return out;
}

// Quarter turns and shifts do not mirror, so outer rings and holes keep their winding direction.
std::vector<Region> movedRegions(const std::vector<Region>& regions, int rotation, Vec2 shift) {
  std::vector<Region> out;
  out.reserve(regions.size());
  for (const Region& r : regions) {
    Region moved;
    moved.outer = movedPoints(r.outer, rotation, shift);
    for (const Ring& hole : r.holes) moved.holes.push_back(movedPoints(hole, rotation, shift));
    out.push_back(std::move(moved));
  }
  return out;
}

// The figures betterPlan compares. The counts come before the areas, since a tighter box is worth
// nothing if it costs a sheet or a part.
struct PlanMeasure {
  size_t unplaced = 0;
  size_t sheets = 0;
  double boxArea = 0;  // Σ over sheets of the box around everything placed on it
  double topSum = 0;   // Σ over sheets of the highest placed y
};

PlanMeasure measure(const Plan& plan) {
  PlanMeasure m{plan.unplaced.size(), plan.sheets.size(), 0, 0};
  for (const std::vector<PlacedItem>& items : plan.sheets) {
    // An empty sheet still counts in the number of sheets but has no box; front() on it would be
    // undefined.
    if (items.empty()) continue;
    // Starts from the first item rather than a zero box, which would pull the sheet's corner into
    // the area.
    Bounds2 all = items.front().box;
    for (const PlacedItem& item : items) {
      all.minX = std::min(all.minX, item.box.minX);
      all.minY = std::min(all.minY, item.box.minY);
      all.maxX = std::max(all.maxX, item.box.maxX);
      all.maxY = std::max(all.maxY, item.box.maxY);
    }
    m.boxArea += (all.maxX - all.minX) * (all.maxY - all.minY);
    // Measured from y = 0, so the lower margin is included. A small sum means the parts sit low
    // and leave a strip free above them.
    m.topSum += all.maxY;
  }
  return m;
}

}  // namespace

Vec2 turned(Vec2 p) { return {-p.y, p.x}; }

Region turnedRegion(const Region& region) { return movedRegions({region}, 90, {0, 0}).front(); }

// The job borrows the toolpaths: each piece stores a raw pointer, so they must outlive the job and
// stay where they are. A piece's index is its position in the given list, and plans refer to parts
// by that index. An unusable sheet leaves the size fields at their defaults.
Job makeJob(const std::vector<const Toolpath*>& paths, const MaterialInfo& material,
            const NestingOptions& options) {
  Job job;
  job.sheet = material.sheet;
  job.materialId = material.id;
  job.spacing = nestingSpacing(material, options);
  job.allowRotate = options.allowRotate.value_or(true);
  if (sheetUsable(material.sheet)) {
    job.width = material.sheet.width;
    job.height = material.sheet.height;
    // A negative margin would let parts run off the sheet; the frame is then the sheet's edge.
    job.margin = std::max(0.0, material.sheet.margin);
    // A 1000 mm width with a 10 mm margin leaves 980; with a 600 mm margin the difference is -200
    // and is held at 0.
    job.usableW = std::max(0.0, job.width - 2 * job.margin);
    job.usableH = std::max(0.0, job.height - 2 * job.margin);
  }
  job.pieces.reserve(paths.size());
  for (const Toolpath* path : paths) {
    Piece piece;
    piece.path = path;
    // Pose k is the turn by 90·k degrees. The four poses are filled in even when turning is not
    // allowed; the choice is restricted later through allowRotate.
    for (int k = 0; k < 4; ++k)
      piece.pose[k] = poseOf(90 * k, boundsTurnedBy(90 * k, path->bounds));
    for (const Region& r : path->cut) {
      // Area feeds the usage figure, while the vertex count, holes included, decides in
      // nestMaterialUntil whether a direct outline layout is tried.
      piece.area += regionArea(r);
      piece.vertices += static_cast<int>(r.outer.size());
      for (const Ring& hole : r.holes) piece.vertices += static_cast<int>(hole.size());
    }
    job.pieces.push_back(piece);
  }
  return job;
}

// A half turn leaves a box's width and height unchanged, so for packing boxes only poses 0 and 1
// differ.
int poseCount(const Job& job) { return job.allowRotate ? 2 : 1; }

// The shift applies to the already turned part, so the box on the sheet is the turned box moved by
// the same amount.
PlacedItem placeShifted(const Job& job, int piece, int pose, Vec2 shift) {
  const Pose& p = job.pieces[piece].pose[pose];
  PlacedItem item;
  item.piece = piece;
  item.rotation = p.rotation;
  item.shift = shift;
  item.box = {p.bounds.minX + shift.x, p.bounds.minY + shift.y, p.bounds.maxX + shift.x,
              p.bounds.maxY + shift.y};
  return item;
}

// Takes the wanted lower-left corner of the box. If the turned box starts at x = -40 and should
// land at x = 10, the shift is 50.
PlacedItem placeAt(const Job& job, int piece, int pose, double x, double y) {
  const Pose& p = job.pieces[piece].pose[pose];
  return placeShifted(job, piece, pose, {x - p.bounds.minX, y - p.bounds.minY});
}

// True only when a is strictly better. A difference within 1e-6 counts as a tie, so the plan
// already held stays and rounding noise does not replace it.
bool betterPlan(const Plan& a, const Plan& b, bool remnant) {
  const PlanMeasure ma = measure(a);
  const PlanMeasure mb = measure(b);
  // Remnant mode changes only the last criterion: with equal unplaced and sheet counts, the lower
  // stack wins instead of the smaller box.
  if (remnant && ma.unplaced == mb.unplaced && ma.sheets == mb.sheets) {
    return ma.topSum < mb.topSum - 1e-6;
  }
  if (ma.unplaced != mb.unplaced) return ma.unplaced < mb.unplaced;
  if (ma.sheets != mb.sheets) return ma.sheets < mb.sheets;
  return ma.boxArea < mb.boxArea - 1e-6;
}

// Turns indices back into geometry. The pieces' toolpaths are read here, so they must still exist,
// and the plan's order of sheets, items and unplaced parts is carried over.
SheetLayout materialize(const Job& job, const Plan& plan) {
  SheetLayout layout;
  double placedArea = 0;
  for (const std::vector<PlacedItem>& items : plan.sheets) {
    SheetRecord record;
    // Read before the record is added, so the first sheet gets index 0.
    record.index = static_cast<int>(layout.sheets.size());
    record.sheet = job.sheet;
    record.materialId = job.materialId;
    record.items.reserve(items.size());
    for (const PlacedItem& item : items) {
      const Piece& piece = job.pieces[item.piece];
      Placement placement;
      placement.part = piece.path->part;
      placement.cut = movedRegions(piece.path->cut, item.rotation, item.shift);
      placement.openCuts = movedLines(piece.path->openCuts, item.rotation, item.shift);
      placement.engrave = movedLines(piece.path->engrave, item.rotation, item.shift);
      placement.x = item.box.minX;
      placement.y = item.box.minY;
      placement.rotation = item.rotation;
      placement.shift = item.shift;
      record.items.push_back(std::move(placement));
      placedArea += piece.area;
    }
    layout.sheets.push_back(std::move(record));
  }
  for (int piece : plan.unplaced) layout.unplaced.push_back(job.pieces[piece].path->part);
  const double sheetsArea = static_cast<double>(layout.sheets.size()) * job.width * job.height;
  // Without sheets, or with a sheet of zero area, the usage is 0 rather than a division by zero.
  layout.usage = sheetsArea > 0 ? placedArea / sheetsArea : 0;
  return layout;
}

}  // namespace nesting

namespace {

using nesting::Job;
using nesting::Plan;

// The pointers are valid only while the vector is neither resized nor destroyed.
std::vector<const Toolpath*> pointersTo(const std::vector<Toolpath>& toolpaths) {
  std::vector<const Toolpath*> out;
  out.reserve(toolpaths.size());
  for (const Toolpath& t : toolpaths) out.push_back(&t);
  return out;
}

std::vector<int> inputOrder(const Job& job) {
  std::vector<int> order(job.pieces.size());
  std::iota(order.begin(), order.end(), 0);
  return order;
}

// Largest key first; ties keep the input order.
std::vector<int> sortedBy(const Job& job, const std::function<double(double, double)>& key) {
  // Keys are computed once per piece from its unturned box, so the comparator only looks them up
  // and the order does not depend on whether turning is allowed.
  std::vector<double> keys;
  keys.reserve(job.pieces.size());
  for (const nesting::Piece& p : job.pieces) keys.push_back(key(p.pose[0].w, p.pose[0].h));
  std::vector<int> order = inputOrder(job);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] > keys[b]; });
  return order;
}

using Strategy = Plan (*)(const Job&, const std::vector<int>&);

// Runs a single strategy with no sorting, comparison or time budget. The layout is materialized
// before returning, while the borrowed toolpaths are still there.
SheetLayout runInInputOrder(Strategy strategy, const std::vector<Toolpath>& toolpaths,
                            const MaterialInfo& material, const NestingOptions& options) {
  const Job job = nesting::makeJob(pointersTo(toolpaths), material, options);
  return nesting::materialize(job, strategy(job, inputOrder(job)));
}

// How many free-rectangle orders a mode tries; above 400 parts the search is cut short.
int orderCount(const NestingOptions& options, size_t parts) {
  const std::string mode = options.mode.value_or("");
  const bool many = parts > 400;
  if (mode == "quick") return 1;
  // The result is the number of leading entries used from the keys list in nestMaterialUntil, so
  // it must not exceed that list's length. With 3, the orders are box area, height and longer
  // side.
  if (mode == "maximum" || mode == "remnant") return many ? 3 : 6;
  return many ? 1 : 3;
}

// Both limits must hold before an outline layout is tried outside the time budget; the vertex
// limit is for the whole job, not for one part.
constexpr size_t kOutlineMaxParts = 16;
constexpr int kOutlineMaxVertices = 500;

}  // namespace

NestingOptions nestingOptionsOf(const Document& doc) {
  NestingOptions options;
  const Json* stored = doc->field("nestingOptions");
  if (!stored || !stored->is_object()) return options;
  if (const Json* mode = member(*stored, "mode"); mode && mode->is_string()) {
    const std::string m = mode->get<std::string>();
    // An unknown mode is ignored and leaves the option unset, which later means up to three box
    // orders and a one-second budget.
    if (m == "quick" || m == "maximum" || m == "remnant") options.mode = m;
  }
  if (const Json* rotate = member(*stored, "allowRotate"); rotate && rotate->is_boolean()) {
    options.allowRotate = rotate->get<bool>();
  }
  if (const Json* gap = member(*stored, "gap"); gap && gap->is_number()) {
    const double g = gap->get<double>();
    // A stored gap of 45 becomes 30 and -2 becomes 0, while a non-finite number leaves the default
    // in place.
    if (std::isfinite(g)) options.gap = std::clamp(g, 0.0, nesting::kMaxGap);
  }
  return options;
}

double nestingSpacing(const MaterialInfo& material, const NestingOptions& options) {
  // Held to the range the options allow, so a clearance offset always stays in reach of the
  // region operations.
  const double gap =
      std::isfinite(options.gap) ? std::clamp(options.gap, 0.0, nesting::kMaxGap) : 0;
  // A missing or meaningless kerf counts as 0. With a kerf of 0.2, a gap of 4 gives 4, but a gap
  // of 0 gives 0.2.
  const double kerf = std::isfinite(material.kerf) && material.kerf > 0 ? material.kerf : 0;
  return std::max(gap, kerf);
}

// Turns by swapping and negating coordinates, so the turn itself adds no rounding. With rotation
// 90 and shift (5, 0), the point (10, 3) becomes (-3, 10) and lands at (2, 10). Values other than
// 90, 180 and 270 leave the point unturned.
Vec2 placedPoint(int rotation, Vec2 shift, Vec2 p) {
  Vec2 q = p;
  switch (rotation) {
    case 90:
      q = {-p.y, p.x};
      break;
    case 180:
      q = {-p.x, -p.y};
      break;
    case 270:
      q = {p.y, -p.x};
      break;
    default:
      break;
  }
  return {q.x + shift.x, q.y + shift.y};
}

Toolpath rotateToolpath(const Toolpath& toolpath) {
  Toolpath out;
  out.part = toolpath.part;
  for (const Region& r : toolpath.cut) out.cut.push_back(nesting::turnedRegion(r));
  out.openCuts = nesting::movedLines(toolpath.openCuts, 90, {0, 0});
  out.engrave = nesting::movedLines(toolpath.engrave, 90, {0, 0});
  // Without cut regions there is no outer ring to measure, so the existing box is turned instead.
  out.bounds =
      out.cut.empty() ? nesting::turnedBounds(toolpath.bounds) : ringBounds(out.cut.front().outer);
  return out;
}

SheetLayout shelfLayout(const std::vector<Toolpath>& toolpaths, const MaterialInfo& material,
                        const NestingOptions& options) {
  return runInInputOrder(nesting::planShelf, toolpaths, material, options);
}

SheetLayout freeRectLayout(const std::vector<Toolpath>& toolpaths, const MaterialInfo& material,
                           const NestingOptions& options) {
  return runInInputOrder(nesting::planFreeRect, toolpaths, material, options);
}

SheetLayout outlineLayout(const std::vector<Toolpath>& toolpaths, const MaterialInfo& material,
                          const NestingOptions& options) {
  return runInInputOrder(nesting::planOutline, toolpaths, material, options);
}

namespace {

// The part's candidates above, then outline layouts within the budget left to this material.
SheetLayout nestMaterialUntil(const std::vector<FlatPartPtr>& parts, const MaterialInfo& material,
                              const NestingOptions& options, KerfMemo* kerfs,
                              const NestingControl* control, const std::function<double()>& clock,
                              double start, double deadline) {
  std::vector<Toolpath> toolpaths;
  toolpaths.reserve(parts.size());
  for (const FlatPartPtr& part : parts) toolpaths.push_back(compensatePart(part, material, kerfs));
  // From here on the toolpaths vector must not change, because the job points at its elements.
  const Job job = nesting::makeJob(pointersTo(toolpaths), material, options);
  const bool remnant = options.mode.value_or("") == "remnant";

  // The shelf plan, tallest parts first, gives the later candidates something to beat, so there is
  // a plan even when none of them improves on it.
  Plan best = nesting::planShelf(job, sortedBy(job, [](double, double h) { return h; }));
  // The order of these keys matters: smaller counts from orderCount use only the first ones.
  const std::function<double(double, double)> keys[] = {
      [](double w, double h) { return w * h; },           // box area
      [](double, double h) { return h; },                 // height
      [](double w, double h) { return std::max(w, h); },  // longer side
      [](double w, double) { return w; },                 // width
      [](double w, double h) { return std::min(w, h); },  // shorter side
      [](double w, double h) { return -w * h; },          // smallest box first
  };
  const int tries = orderCount(options, parts.size());
  for (int k = 0; k < tries; ++k) {
    Plan candidate = nesting::planFreeRect(job, sortedBy(job, keys[k]));
    if (nesting::betterPlan(candidate, best, remnant)) best = std::move(candidate);
  }
  int vertices = 0;
  for (const nesting::Piece& p : job.pieces) vertices += p.vertices;
  if (parts.size() <= kOutlineMaxParts && vertices <= kOutlineMaxVertices) {
    Plan candidate = nesting::planOutline(job, sortedBy(job, keys[0]));
    if (nesting::betterPlan(candidate, best, remnant)) best = std::move(candidate);
  }
  // A budget of zero makes the deadline equal to the start, which skips the outline search just as
  // "quick" does.
  const std::string mode = options.mode.value_or("");
  // Without a mode the layout is redone on every change of the model: above 400 parts it stays
  // with the box packers.
  if (mode != "quick" && !(mode.empty() && parts.size() > 400) && deadline > start) {
    nesting::SearchSettings settings;
    settings.remnant = remnant;
    // The search over orders and turns is asked for only in these two modes; otherwise
    // improveWithOutlines runs with this flag off.
    settings.search = mode == "maximum" || mode == "remnant";
    settings.clock = clock;
    // Start and deadline are absolute readings of the same clock that is handed over, not
    // durations.
    settings.start = start;
    settings.deadline = deadline;
    if (control) settings.progress = control->progress;
    best = nesting::improveWithOutlines(job, std::move(best), settings);
  }
  // Whichever strategy won, parts left over are reported in the order the caller gave them.
  std::sort(best.unplaced.begin(), best.unplaced.end());
  return nesting::materialize(job, best);
}

// Seconds the outline search may take under the options: the given budget, or the mode's own.
double budgetOf(const NestingOptions& options) {
  const std::string mode = options.mode.value_or("");
  if (mode == "quick") return 0;
  // A given budget overrides the mode's own except in "quick". A negative one becomes 0, and a
  // non-finite one falls through to the default below.
  if (options.budget && std::isfinite(*options.budget)) return std::max(0.0, *options.budget);
  return mode.empty() ? 1 : 10;
}

// The steady clock is the fallback because it does not jump when the system time is adjusted; only
// differences between its readings matter.
std::function<double()> clockOf(const NestingControl* control) {
  if (control && control->clock) return control->clock;
  return [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
}

}  // namespace

SheetLayout nestMaterial(const std::vector<FlatPartPtr>& parts, const MaterialInfo& material,
                         const NestingOptions& options, KerfMemo* kerfs,
                         const NestingControl* control) {
  const std::function<double()> clock = clockOf(control);
  // Read before the parts are compensated, so compensation and the box passes use up part of the
  // budget too.
  const double start = clock();
  return nestMaterialUntil(parts, material, options, kerfs, control, clock, start,
                           start + budgetOf(options));
}

SheetLayout nestParts(const std::vector<FlatPartPtr>& parts,
                      const std::vector<MaterialInfo>& materials, const NestingOptions& options,
                      KerfMemo* kerfs, const NestingControl* control) {
  SheetLayout out;
  const std::function<double()> clock = clockOf(control);
  // One budget covers the materials together, rather than one budget for each.
  const double deadline = clock() + budgetOf(options);
  std::unordered_set<std::string> known;
  for (const MaterialInfo& m : materials) known.insert(m.id);
  for (const FlatPartPtr& part : parts) {
    // Parts with an unknown material come first in the unplaced list, ahead of those that did not
    // fit. Bought parts are neither placed nor reported.
    if (!known.count(part->materialId) && !isBoughtPart(*part)) out.unplaced.push_back(part);
  }
  double weighted = 0, total = 0;
  // Each material in turn gets an equal share of the time still left.
  std::vector<std::pair<const MaterialInfo*, std::vector<FlatPartPtr>>> jobs;
  // The jobs are collected before any nesting, so that materials without parts of their own take
  // no share of the time.
  std::unordered_set<std::string> done;
  for (const MaterialInfo& material : materials) {
    // A repeated id would nest the same parts twice; its first record is the one used.
    if (!done.insert(material.id).second) continue;
    std::vector<FlatPartPtr> own;
    for (const FlatPartPtr& part : parts) {
      if (part->materialId == material.id && !isBoughtPart(*part)) own.push_back(part);
    }
    if (!own.empty()) jobs.emplace_back(&material, std::move(own));
  }
  for (size_t j = 0; j < jobs.size(); ++j) {
    const MaterialInfo& material = *jobs[j].first;
    const std::vector<FlatPartPtr>& own = jobs[j].second;
    const double now = clock();
    // Time a material leaves unused passes on to the next ones. With 9 s left and three jobs the
    // first may take 3 s; if it needs only 1 s, the second gets 8 / 2 = 4 s. Once the deadline has
    // passed, the share is 0 and only the box strategies and the small-job outline pass run.
    const double share = std::max(0.0, deadline - now) / static_cast<double>(jobs.size() - j);
    SheetLayout layout =
        nestMaterialUntil(own, material, options, kerfs, control, clock, now, now + share);
    const double sheetArea = material.sheet.width * material.sheet.height;
    const double count = static_cast<double>(layout.sheets.size());
    // Multiplying a usage by its sheets' area gives back the placed area, so large sheets weigh
    // more. Two sheets of 1,000,000 mm² at 0.5 and one of 500,000 mm² at 0.8 give 1,400,000 /
    // 2,500,000 = 0.56, not the plain average.
    weighted += layout.usage * sheetArea * count;
    total += sheetArea * count;
    for (SheetRecord& sheet : layout.sheets) {
      // Each material's layout numbers its sheets from 0; they are renumbered here to run on
      // across materials.
      sheet.index = static_cast<int>(out.sheets.size());
      out.sheets.push_back(std::move(sheet));
    }
    for (FlatPartPtr& part : layout.unplaced) out.unplaced.push_back(std::move(part));
  }
  out.usage = total > 0 ? weighted / total : 0;
  return out;
}

// Measures the placed regions themselves instead of relying on the stored usage, and takes each
// sheet's size from its own record, so sheets of different sizes can be mixed. Open cuts and
// engraving add nothing.
double layoutUsage(const SheetLayout& layout) {
  double placed = 0, sheets = 0;
  for (const SheetRecord& sheet : layout.sheets) {
    sheets += sheet.sheet.width * sheet.sheet.height;
    for (const Placement& item : sheet.items) {
      for (const Region& r : item.cut) placed += regionArea(r);
    }
  }
  return sheets > 0 ? placed / sheets : 0;
}

}  // namespace varkel
