// Tests for nesting: placement invariants on generated jobs, the layout strategies and the search.
#include "fabrication/nesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "nesting_sets.h"
#include "fabrication/nesting_plan.h"
#include "fabrication/toolpath.h"
#include "kernel/region_ops.h"
#include "support/errors.h"

namespace varkel {
namespace {

// ---------------------------------------------------------------------------------------------
// Fixtures

MaterialInfo material(const std::string& id, double kerf, SheetSize sheet = {600, 400, 5}) {
  // Fields not set here, thickness among them, keep their defaults, so these materials suit jobs
  // that depend on id, kerf and sheet alone.
  MaterialInfo m;
  m.id = id;
  m.kerf = kerf;
  m.sheet = sheet;
  return m;
}

// Each call makes a new FlatPart, and the tests rely on that: expectSoundLayout counts parts by
// address, so two parts with the same id and outline are still two parts. Open cuts and engraving
// stay as FlatPart leaves them.
FlatPartPtr part(const std::string& id, Region nominal, const std::string& materialId = "m") {
  auto p = std::make_shared<FlatPart>();
  p->id = id;
  p->materialId = materialId;
  p->nominal = std::move(nominal);
  return p;
}

FlatPartPtr rectPart(const std::string& id, double w, double h,
                     const std::string& materialId = "m") {
  return part(id, makeRegion(rectRing(w, h)), materialId);
}

// An absent mode or allowRotate is passed on as an empty optional, which is not the same as a
// chosen value: the checks below treat an explicit false as forbidding turns and an empty optional
// as allowing them.
NestingOptions options(double gap, std::optional<std::string> mode = std::nullopt,
                       std::optional<bool> allowRotate = std::nullopt) {
  NestingOptions o;
  o.gap = gap;
  o.mode = std::move(mode);
  o.allowRotate = allowRotate;
  return o;
}

// A toolpath built the way compensation builds it, for calling the strategies directly.
Toolpath toolpathOf(const FlatPartPtr& p, double kerf) {
  Toolpath t;
  t.part = p;
  t.cut = kerfOffset(p->nominal, kerf);
  t.openCuts = p->openCuts;
  t.engrave = p->engrave;
  // The bounds come from the outer ring of the first region, so the part must keep at least one
  // region after the offset, and it must be one connected piece for the box to cover it all. The
  // strategies called directly work from this box.
  t.bounds = ringBounds(t.cut.front().outer);
  return t;
}

// Keeps the order of the parts. Tests that call a strategy directly depend on it when they read
// items[0] as the first part given.
std::vector<Toolpath> toolpathsOf(const std::vector<FlatPartPtr>& parts, double kerf) {
  std::vector<Toolpath> out;
  for (const FlatPartPtr& p : parts) out.push_back(toolpathOf(p, kerf));
  return out;
}

// Names the parts p0, p1 and so on in list order and gives them material "m", so a test can
// compare a result with parts[i] and a trace shows which size was meant.
std::vector<FlatPartPtr> rectParts(const std::vector<std::pair<double, double>>& sizes) {
  std::vector<FlatPartPtr> out;
  for (size_t i = 0; i < sizes.size(); ++i) {
    out.push_back(rectPart("p" + std::to_string(i), sizes[i].first, sizes[i].second));
  }
  return out;
}

// With ccw false the index runs down from n, which keeps the starting point and reverses the
// winding, as holes need. For n = 4 the angles are 0, 90, 180, 270 degrees one way and 360, 270,
// 180, 90 the other. The vertices lie on the circle, so the polygon stays inside it.
Ring circleRing(double cx, double cy, double r, int n, bool ccw = true) {
  Ring ring;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * (ccw ? k : n - k) / n;
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return ring;
}

// Panels, frames with windows, L-shapes, discs, diamonds and slotted plates, some carrying open
// cuts and engraving, so that every mapping and every spacing rule meets odd outlines.
std::vector<FlatPartPtr> generatedParts(std::mt19937& rng, int count, double scale,
                                        const std::string& materialId = "m") {
  // Sizes start at 15% of the scale so that no part degenerates: a scale of 200 gives sides from
  // 30 to 200. The standard does not fix the numbers this distribution yields, so another standard
  // library may produce other jobs from the same seed.
  std::uniform_real_distribution<double> size(0.15 * scale, scale);
  std::vector<FlatPartPtr> parts;
  for (int i = 0; i < count; ++i) {
    const double w = size(rng), h = size(rng);
    Region r;
    // The shape is drawn from the same generator, after w and h. Adding, dropping or reordering a
    // draw changes this part and whatever is generated after it, including later jobs that share
    // the generator.
    switch (rng() % 6) {
      case 0:
        r = makeRegion(rectRing(w, h));
        break;
      case 1:
        // The window is half the panel each way and starts a quarter in, so it is centred: a 100
        // wide panel has its window from 25 to 75. orientRing with false gives the hole the
        // winding opposite to the outer ring.
        r = makeRegion(rectRing(w, h), {orientRing(rectRing(w / 2, h / 2, w / 4, h / 4), false)});
        break;
      case 2:
        r = makeRegion({{0, 0}, {w, 0}, {w, h / 3}, {w / 3, h / 3}, {w / 3, h}, {0, h}});
        break;
      case 3:
        r = makeRegion(circleRing(w / 2, w / 2, w / 2, 20),
                       {circleRing(w / 2, w / 2, w / 6, 12, false)});
        break;
      case 4:
        r = makeRegion({{w / 2, 0}, {w, h / 2}, {w / 2, h}, {0, h / 2}});
        break;
      default:
        // The slot is 3 mm high whatever the part's size. Compensation narrows a hole by the full
        // kerf, so it must stay well above the kerfs used with these parts: at 0.25 it is still
        // 2.75 mm high.
        r = makeRegion(rectRing(w, h), {orientRing(rectRing(w * 0.6, 3, w * 0.2, h / 2), false)});
        break;
    }
    auto p = std::make_shared<FlatPart>();
    p->id = "g" + std::to_string(i);
    p->materialId = materialId;
    p->nominal = r;
    // The steps of 3 and 4 mix the combinations: part 0 carries both an open cut and engraving,
    // part 3 just the cut, part 4 just the engraving, parts 1 and 2 neither, and part 12 both
    // again.
    if (i % 3 == 0) p->openCuts = {{{w * 0.3, h * 0.2}, {w * 0.3, h * 0.25}}};
    if (i % 4 == 0) p->engrave = {{{w * 0.1, h * 0.1}, {w * 0.2, h * 0.15}, {w * 0.25, h * 0.1}}};
    parts.push_back(p);
  }
  return parts;
}

// ---------------------------------------------------------------------------------------------
// Measures

Bounds2 boxOf(const std::vector<Region>& regions) {
  // Starts as an inside-out box so that the first ring replaces all four limits. An empty list
  // returns it unchanged, with infinite limits, so callers need at least one region. Holes lie
  // inside their outer ring and cannot widen the box.
  Bounds2 b{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const Region& r : regions) {
    const Bounds2 rb = ringBounds(r.outer);
    b = {std::min(b.minX, rb.minX), std::min(b.minY, rb.minY), std::max(b.maxX, rb.maxX),
         std::max(b.maxY, rb.maxY)};
  }
  return b;
}

// Two segments that do not cross are closest at an endpoint of one of them, so four endpoint
// checks are enough. Crossing has to be tested first: the diagonals of a 10 × 10 square meet in
// the middle, yet each endpoint is about 7.07 from the other diagonal.
double segmentDistance(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  if (segmentIntersection(a, b, c, d, 0)) return 0;
  return std::min({closestOnSegment(a, c, d).d, closestOnSegment(b, c, d).d,
                   closestOnSegment(c, a, b).d, closestOnSegment(d, a, b).d});
}

// The pointers refer into the regions passed in, so those must outlive the result and must not be
// resized while it is used.
std::vector<const Ring*> ringsOf(const std::vector<Region>& regions) {
  std::vector<const Ring*> rings;
  for (const Region& r : regions) {
    rings.push_back(&r.outer);
    for (const Ring& h : r.holes) rings.push_back(&h);
  }
  return rings;
}

// The shortest distance between the outlines (outer rings and holes) of two placed parts.
double outlineDistance(const std::vector<Region>& a, const std::vector<Region>& b) {
  // Compares each edge of one part with each edge of the other, the modulo closing a ring from its
  // last point to its first. The cost grows with the product of the edge counts. The result stays
  // infinite if either side has no edges.
  double best = INFINITY;
  for (const Ring* ra : ringsOf(a)) {
    for (const Ring* rb : ringsOf(b)) {
      for (size_t i = 0; i < ra->size(); ++i) {
        const Vec2 p = (*ra)[i], q = (*ra)[(i + 1) % ra->size()];
        for (size_t j = 0; j < rb->size(); ++j) {
          best = std::min(best, segmentDistance(p, q, (*rb)[j], (*rb)[(j + 1) % rb->size()]));
        }
      }
    }
  }
  return best;
}

// The gap on an axis is 0 when the boxes overlap or touch there. Boxes 3 apart in x and 4 apart in
// y are 5 apart. As an outline lies within its box, this never exceeds the distance between the
// outlines.
double boxGap(const Bounds2& a, const Bounds2& b) {
  const double dx = std::max({0.0, a.minX - b.maxX, b.minX - a.maxX});
  const double dy = std::max({0.0, a.minY - b.maxY, b.minY - a.maxY});
  return std::hypot(dx, dy);
}

double areaOf(const std::vector<Region>& regions) {
  double a = 0;
  for (const Region& r : regions) a += regionArea(r);
  return a;
}

// Points are compared index by index, so a ring that starts at another vertex or runs the other
// way fails even if it draws the same shape. The size assertion returns from this helper alone;
// the caller goes on with its remaining checks.
void expectSamePoints(const std::vector<Vec2>& expected, const std::vector<Vec2>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(expected[i].x, actual[i].x, 1e-9);
    EXPECT_NEAR(expected[i].y, actual[i].y, 1e-9);
  }
}

std::vector<Vec2> mapped(const std::vector<Vec2>& points, int rotation, Vec2 shift) {
  std::vector<Vec2> out;
  for (Vec2 p : points) {
    // The rotation matrix of the angle, rounded to the exact entries of a quarter turn.
    const double a = rotation * std::numbers::pi / 180;
    // cos of 90 degrees comes out near 6e-17 rather than 0, and rounding removes that. At 90
    // degrees c = 0 and s = 1, so (x, y) becomes (−y, x) before the shift. The rounding makes the
    // function valid for multiples of 90 degrees and nothing else.
    const double c = std::round(std::cos(a)), s = std::round(std::sin(a));
    out.push_back({c * p.x - s * p.y + shift.x, s * p.x + c * p.y + shift.y});
  }
  return out;
}

// Everything a sheet layout promises, checked against the parts and materials it was made from.
void expectSoundLayout(const SheetLayout& layout, const std::vector<FlatPartPtr>& parts,
                       const std::vector<MaterialInfo>& materials, const NestingOptions& opts) {
  // Counted by address, not by id, because generatedParts reuses the ids g0, g1 and so on each
  // time it is called.
  std::map<const FlatPart*, int> seen;
  for (const SheetRecord& sheet : layout.sheets) {
    for (const Placement& item : sheet.items) ++seen[item.part.get()];
  }
  for (const FlatPartPtr& p : layout.unplaced) ++seen[p.get()];
  for (const FlatPartPtr& p : parts) {
    SCOPED_TRACE(p->id);
    // The lookup inserts a zero for a part the layout lost, so a missing part fails here with 0
    // and one placed twice, or both placed and unplaced, with 2. The caller must not list the same
    // part twice.
    EXPECT_EQ(seen[p.get()], 1) << "placed or unplaced exactly once";
  }
  // This has to follow the loop above, which gives each expected part an entry. The map can then
  // be larger than the list just when the layout holds a part that was not given.
  EXPECT_EQ(seen.size(), parts.size()) << "nothing but the given parts";

  std::map<std::string, const MaterialInfo*> byId;
  // emplace keeps the first material of a repeated id. The map stores pointers into the caller's
  // vector, which outlives this call.
  for (const MaterialInfo& m : materials) byId.emplace(m.id, &m);

  double placedArea = 0, sheetArea = 0;
  for (size_t si = 0; si < layout.sheets.size(); ++si) {
    const SheetRecord& sheet = layout.sheets[si];
    SCOPED_TRACE("sheet " + std::to_string(si));
    // The index runs through the whole layout and does not restart with each material.
    EXPECT_EQ(sheet.index, static_cast<int>(si));
    ASSERT_TRUE(byId.count(sheet.materialId));
    const MaterialInfo& m = *byId[sheet.materialId];
    EXPECT_EQ(sheet.sheet.width, m.sheet.width);
    EXPECT_EQ(sheet.sheet.height, m.sheet.height);
    EXPECT_FALSE(sheet.items.empty());
    // The expected distance comes from nestingSpacing itself, so a wrong spacing rule would not
    // show here. NestSpacingTest checks that rule against fixed numbers.
    const double s = nestingSpacing(m, opts);
    const SheetSize& sz = m.sheet;
    sheetArea += sz.width * sz.height;
    for (const Placement& item : sheet.items) {
      SCOPED_TRACE(item.part->id);
      EXPECT_EQ(item.part->materialId, sheet.materialId);
      ASSERT_TRUE(item.rotation == 0 || item.rotation == 90 || item.rotation == 180 ||
                  item.rotation == 270);
      // Comparing an optional with false is true just for a stored false. An empty optional skips
      // this check, as turning is then allowed.
      if (opts.allowRotate == false) {
        EXPECT_EQ(item.rotation, 0);
      }
      // R(p) + shift reproduces the placed geometry from the compensated part.
      const Toolpath t = compensatePart(item.part, m);
      // The part is compensated again here and compared with the placed copy region by region and
      // hole by hole. That needs compensatePart to return the same rings in the same order each
      // time it is given the same part.
      ASSERT_EQ(t.cut.size(), item.cut.size());
      for (size_t k = 0; k < t.cut.size(); ++k) {
        expectSamePoints(mapped(t.cut[k].outer, item.rotation, item.shift), item.cut[k].outer);
        ASSERT_EQ(t.cut[k].holes.size(), item.cut[k].holes.size());
        for (size_t h = 0; h < t.cut[k].holes.size(); ++h) {
          expectSamePoints(mapped(t.cut[k].holes[h], item.rotation, item.shift),
                           item.cut[k].holes[h]);
        }
      }
      ASSERT_EQ(t.openCuts.size(), item.openCuts.size());
      for (size_t k = 0; k < t.openCuts.size(); ++k) {
        expectSamePoints(mapped(t.openCuts[k], item.rotation, item.shift), item.openCuts[k]);
      }
      ASSERT_EQ(t.engrave.size(), item.engrave.size());
      for (size_t k = 0; k < t.engrave.size(); ++k) {
        expectSamePoints(mapped(t.engrave[k], item.rotation, item.shift), item.engrave[k]);
      }
      const Bounds2 b = boxOf(item.cut);
      // The recorded x and y are the low corner of the placed cut outline, kerf included, and not
      // the shift. The two differ for a turned part, whose box lies on the other side of the
      // origin before it is shifted.
      EXPECT_NEAR(item.x, b.minX, 1e-9);
      EXPECT_NEAR(item.y, b.minY, 1e-9);
      // Inside the margin frame.
      EXPECT_GE(b.minX, sz.margin - 1e-7);
      EXPECT_GE(b.minY, sz.margin - 1e-7);
      EXPECT_LE(b.maxX, sz.width - sz.margin + 1e-7);
      EXPECT_LE(b.maxY, sz.height - sz.margin + 1e-7);
      placedArea += areaOf(item.cut);
    }
    // Every pair apart by the spacing: no shared area, and no two outlines closer than s.
    for (size_t i = 0; i < sheet.items.size(); ++i) {
      for (size_t j = i + 1; j < sheet.items.size(); ++j) {
        const Placement& a = sheet.items[i];
        const Placement& b = sheet.items[j];
        if (boxGap(boxOf(a.cut), boxOf(b.cut)) >= s) continue;
        SCOPED_TRACE(a.part->id + " / " + b.part->id);
        // The distance between outlines cannot show one part lying wholly within the solid of
        // another, since their edges may be far apart. The shared area catches that, and it stays
        // zero for a part sitting in a window.
        EXPECT_LE(areaOf(intersection(a.cut, b.cut)), 1e-6);
        EXPECT_GE(outlineDistance(a.cut, b.cut), s - 1e-6);
      }
    }
  }
  // Usage is the compensated area of the placed parts over the full area of the opened sheets,
  // margins included. A layout without sheets has a usage of 0, which avoids dividing by zero.
  EXPECT_NEAR(layout.usage, sheetArea > 0 ? placedArea / sheetArea : 0, 1e-9);
  EXPECT_NEAR(layout.usage, layoutUsage(layout), 1e-9);

  // A part is left out only when it cannot be placed at all.
  for (const FlatPartPtr& p : layout.unplaced) {
    SCOPED_TRACE(p->id);
    // A part whose material was not offered has nowhere to go, so leaving it out is right at any
    // size.
    if (!byId.count(p->materialId)) continue;
    const MaterialInfo& m = *byId[p->materialId];
    const Bounds2 b = compensatePart(p, m).bounds;
    const SheetArea usable = usableSheetArea(m.sheet);
    const double w = b.maxX - b.minX, h = b.maxY - b.minY;
    // The part's compensated box is compared with the sheet less its margins, both ways round
    // unless turning is forbidden. A 380.15 × 589.15 box on 590 × 390 fails upright, as 589.15 >
    // 390, and passes turned, so leaving it out would be an error unless allowRotate is false.
    const bool fits = (w <= usable.width && h <= usable.height) ||
                      (opts.allowRotate != false && h <= usable.width && w <= usable.height);
    EXPECT_FALSE(fits);
  }
}

// Totals for comparing two layouts. boxArea adds up the area of the box around the parts of each
// sheet, and top adds up the highest y reached on each sheet, counted from the sheet's edge. One
// 300 × 300 part resting at y = 5 gives 90000 and 305.
struct Measure {
  size_t sheets = 0, unplaced = 0;
  double boxArea = 0, top = 0;
};

Measure measure(const SheetLayout& layout) {
  Measure m{layout.sheets.size(), layout.unplaced.size(), 0, 0};
  for (const SheetRecord& sheet : layout.sheets) {
    std::vector<Region> all;
    for (const Placement& item : sheet.items)
      all.insert(all.end(), item.cut.begin(), item.cut.end());
    // A sheet without parts would give an infinite box and spoil the sums. expectSoundLayout
    // checks that layouts contain no such sheet.
    const Bounds2 b = boxOf(all);
    m.boxArea += (b.maxX - b.minX) * (b.maxY - b.minY);
    m.top += b.maxY;
  }
  return m;
}

// ---------------------------------------------------------------------------------------------
// Invariants on generated jobs

TEST(NestInvariantsTest, GeneratedJobsAreSoundInEveryModeAndStrategy) {
  struct Case {
    int parts;
    double scale;
    double kerf;
    double gap;
    std::optional<std::string> mode;
    std::optional<bool> rotate;
    SheetSize sheet;
  };
  const std::vector<Case> cases = {
      {6, 200, 0.15, 4, std::nullopt, std::nullopt, {600, 400, 5}},
      {12, 160, 0.2, 0, "quick", true, {600, 400, 5}},
      {14, 120, 0, 0, "maximum", std::nullopt, {300, 200, 10}},
      {10, 150, 0.25, 2, "remnant", false, {600, 400, 5}},
      {30, 140, 0.15, 4, "maximum", std::nullopt, {600, 400, 5}},
      {40, 90, 0.1, 3, std::nullopt, false, {450, 300, 0}},
      {24, 250, 0.18, 6, "remnant", true, {600, 400, 5}},
  };
  // One generator runs through all the cases, so inserting a case or changing its part count gives
  // the cases after it different parts.
  std::mt19937 rng(20240611);
  for (size_t c = 0; c < cases.size(); ++c) {
    const Case& k = cases[c];
    SCOPED_TRACE("case " + std::to_string(c));
    const std::vector<FlatPartPtr> parts = generatedParts(rng, k.parts, k.scale);
    const MaterialInfo m = material("m", k.kerf, k.sheet);
    const NestingOptions opts = options(k.gap, k.mode, k.rotate);
    {
      SCOPED_TRACE("nestParts");
      expectSoundLayout(nestParts(parts, {m}, opts), parts, {m}, opts);
    }
    std::vector<Toolpath> paths;
    for (const FlatPartPtr& p : parts) paths.push_back(compensatePart(p, m));
    {
      SCOPED_TRACE("shelfLayout");
      const SheetLayout shelf = shelfLayout(paths, m, opts);
      // The shelf never turns a part, whatever the options allow.
      for (const SheetRecord& s : shelf.sheets) {
        for (const Placement& item : s.items) EXPECT_EQ(item.rotation, 0);
      }
      // The shelf is checked as if turning were forbidden. Otherwise a part that fits just when
      // turned, and that the shelf therefore leaves out, would be reported as wrongly unplaced.
      expectSoundLayout(shelf, parts, {m}, options(k.gap, k.mode, false));
    }
    {
      SCOPED_TRACE("freeRectLayout");
      expectSoundLayout(freeRectLayout(paths, m, opts), parts, {m}, opts);
    }
    // Of the cases above, those with 6, 12, 14 and 10 parts get here.
    // TheChosenLayoutIsNeverWorseThanTheCandidatesItAlwaysTries uses the same limit of 16 for the
    // outline pass.
    if (k.parts <= 16) {
      SCOPED_TRACE("outlineLayout");
      expectSoundLayout(outlineLayout(paths, m, opts), parts, {m}, opts);
    }
  }
}

TEST(NestInvariantsTest, SeveralMaterialsAndForeignPartsAreEachAccountedOnce) {
  std::mt19937 rng(99);
  const MaterialInfo ply = material("ply", 0.15);
  const MaterialInfo acr = material("acr", 0.25, {300, 200, 10});
  std::vector<FlatPartPtr> parts = generatedParts(rng, 9, 180, "ply");
  // These parts repeat the ids g0 to g6 of the first batch, so the accounting works just because
  // it goes by address.
  for (const FlatPartPtr& p : generatedParts(rng, 7, 120, "acr")) parts.push_back(p);
  // 700 is longer than both sides of the 590 × 390 usable area, so this part must end up unplaced,
  // as must the next one, whose material is not offered. The two are left out for different
  // reasons.
  parts.push_back(rectPart("huge", 700, 100, "ply"));
  parts.push_back(rectPart("foreign", 50, 50, "mdf"));
  std::shuffle(parts.begin(), parts.end(), rng);
  const NestingOptions opts = options(4);
  expectSoundLayout(nestParts(parts, {ply, acr}, opts), parts, {ply, acr}, opts);
}

// ---------------------------------------------------------------------------------------------
// Spacing, sizes and rotation

TEST(NestSpacingTest, OutlinesKeepTheGapButNeverLessThanTheKerf) {
  struct Case {
    double gap, kerf, expected;
  };
  for (const Case& c : std::vector<Case>{{0, 0.15, 0.15}, {4, 0.15, 4}, {0, 0, 0}, {2, 3, 3}}) {
    SCOPED_TRACE("gap " + std::to_string(c.gap) + " kerf " + std::to_string(c.kerf));
    const MaterialInfo m = material("m", c.kerf);
    // The spacing is the larger of gap and kerf: a gap of 0 with a kerf of 0.15 gives 0.15, and a
    // gap of 2 with a kerf of 3 gives 3. The distance is measured between compensated outlines, so
    // the kerf has already widened each part.
    EXPECT_DOUBLE_EQ(nestingSpacing(m, options(c.gap)), c.expected);
    const std::vector<FlatPartPtr> parts = rectParts({{100, 100}, {100, 100}});
    const SheetLayout layout = nestParts(parts, {m}, options(c.gap));
    ASSERT_EQ(layout.sheets.size(), 1u);
    ASSERT_EQ(layout.sheets[0].items.size(), 2u);
    // Two small squares end up side by side, exactly one spacing apart.
    EXPECT_NEAR(outlineDistance(layout.sheets[0].items[0].cut, layout.sheets[0].items[1].cut),
                c.expected, 1e-6);
  }
}

TEST(NestSpacingTest, OptionsOutsideTheirRangeAreHeldToIt) {
  const MaterialInfo m = material("m", 0.15);
  // The gap is held to 0 to 30 first and then raised to the kerf if it is smaller: 50 gives 30,
  // while −3 counts as 0 and ends at 0.15. NaN must end at the kerf as well, which a plain min and
  // max does not guarantee, since comparisons with NaN are false.
  EXPECT_DOUBLE_EQ(nestingSpacing(m, options(50)), 30);
  EXPECT_DOUBLE_EQ(nestingSpacing(m, options(-3)), 0.15);
  EXPECT_DOUBLE_EQ(nestingSpacing(m, options(std::numeric_limits<double>::quiet_NaN())), 0.15);
  EXPECT_DOUBLE_EQ(nestingSpacing(m, options(1e300)), 30);
  // A huge gap from a caller must not carry the clearance offsets out of reach.
  const std::vector<FlatPartPtr> parts = rectParts({{100, 100}, {50, 50}});
  const NestingOptions opts = options(1e12, "maximum");
  SheetLayout layout;
  ASSERT_NO_THROW(layout = nestParts(parts, {m}, opts));
  expectSoundLayout(layout, parts, {m}, opts);
}

TEST(NestSizeTest, PartsTooLargeAreUnplacedAndTallOnesAreTurned) {
  const MaterialInfo plain = material("m", 0);
  const MaterialInfo kerfed = material("m", 0.15);
  {
    SCOPED_TRACE("700 x 100 on a 590 x 390 usable area");
    const std::vector<FlatPartPtr> parts = {rectPart("long", 700, 100)};
    const SheetLayout layout = nestParts(parts, {plain}, options(4));
    EXPECT_TRUE(layout.sheets.empty());
    ASSERT_EQ(layout.unplaced.size(), 1u);
    EXPECT_EQ(layout.unplaced[0], parts[0]);
    EXPECT_EQ(layout.usage, 0);
  }
  // With the kerf the part measures 380.15 × 589.15. Upright it is too tall for 390, and turned it
  // fits 590 with 0.85 to spare. Both blocks below use it, the second to show that forbidding
  // rotation is enough to leave it out.
  const std::vector<FlatPartPtr> tall = {rectPart("tall", 380, 589)};
  {
    SCOPED_TRACE("380.15 x 589.15 fits only turned");
    const SheetLayout layout = nestParts(tall, {kerfed}, options(4));
    ASSERT_EQ(layout.sheets.size(), 1u);
    ASSERT_EQ(layout.sheets[0].items.size(), 1u);
    const Placement& item = layout.sheets[0].items[0];
    EXPECT_EQ(item.rotation, 90);
    const Bounds2 b = boxOf(item.cut);
    EXPECT_NEAR(b.maxX - b.minX, 589.15, 1e-6);
    EXPECT_NEAR(b.maxY - b.minY, 380.15, 1e-6);
    expectSoundLayout(layout, tall, {kerfed}, options(4));
  }
  {
    SCOPED_TRACE("rotations forbidden");
    const SheetLayout layout = nestParts(tall, {kerfed}, options(4, "maximum", false));
    EXPECT_TRUE(layout.sheets.empty());
    EXPECT_EQ(layout.unplaced.size(), 1u);
  }
}

TEST(NestStrategyTest, TwoPanelsShareOneSheetOnlyWhenOneMayTurn) {
  const MaterialInfo m = material("m", 0);
  // Unturned, the two need 300 + 4 + 300 = 604 side by side or 200 + 4 + 200 = 404 stacked, both
  // too much for 590 × 390. With the second turned the width is 300 + 4 + 200 = 504 and the height
  // 300, which fits.
  const std::vector<FlatPartPtr> parts = rectParts({{300, 200}, {300, 200}});
  const std::vector<Toolpath> paths = toolpathsOf(parts, 0);
  const NestingOptions opts = options(4);

  EXPECT_EQ(shelfLayout(paths, m, opts).sheets.size(), 2u);

  const SheetLayout free = freeRectLayout(paths, m, opts);
  ASSERT_EQ(free.sheets.size(), 1u);
  ASSERT_EQ(free.sheets[0].items.size(), 2u);
  const Placement& first = free.sheets[0].items[0];
  const Placement& second = free.sheets[0].items[1];
  EXPECT_EQ(first.rotation, 0);
  EXPECT_DOUBLE_EQ(first.x, 5);
  EXPECT_DOUBLE_EQ(first.y, 5);
  EXPECT_EQ(second.rotation, 90);
  EXPECT_DOUBLE_EQ(second.x, 5 + 300 + 4);  // right of the first, one spacing away
  EXPECT_DOUBLE_EQ(second.y, 5);
  EXPECT_DOUBLE_EQ(second.shift.x, 309 + 200);  // (x, y) → (−y, x) puts the box at −200 .. 0
  EXPECT_DOUBLE_EQ(second.shift.y, 5);

  const SheetLayout best = nestParts(parts, {m}, opts);
  EXPECT_EQ(best.sheets.size(), 1u);
  expectSoundLayout(best, parts, {m}, opts);

  const NestingOptions fixed = options(4, std::nullopt, false);
  EXPECT_EQ(freeRectLayout(paths, m, fixed).sheets.size(), 2u);
  EXPECT_EQ(nestParts(parts, {m}, fixed).sheets.size(), 2u);
}

// After a 300 × 200 panel the free space is a 290 × 394 column and a 594 × 190 band. A 280 × 100
// part leaves the shorter side in the column (6 mm) though the band would waste less area.
TEST(NestStrategyTest, FreeRectanglesPreferTheShortestLeftoverSide) {
  // Sizes here carry one spacing: the sheet counts as 594 × 394 and the parts as 304 × 204 and 284
  // × 104. That leaves the column 594 − 304 = 290 wide and the band 394 − 204 = 190 high. The
  // second part has 290 − 284 = 6 to spare in the column and 190 − 104 = 86 in the band.
  const MaterialInfo m = material("m", 0);
  const SheetLayout layout =
      freeRectLayout(toolpathsOf(rectParts({{300, 200}, {280, 100}}), 0), m, options(4));
  ASSERT_EQ(layout.sheets.size(), 1u);
  ASSERT_EQ(layout.sheets[0].items.size(), 2u);
  const Placement& second = layout.sheets[0].items[1];
  EXPECT_EQ(second.rotation, 0);
  EXPECT_DOUBLE_EQ(second.x, 309);
  EXPECT_DOUBLE_EQ(second.y, 5);
}

TEST(NestStrategyTest, ShelfRowsAdvanceBySpacingAndOpenSheetsWhenFull) {
  const MaterialInfo m = material("m", 0);
  // Rows of 190 wide parts: three to a shelf (3·190 + 2·4 = 578 ≤ 590), two shelves a sheet.
  std::vector<std::pair<double, double>> sizes(7, {190, 150});
  // A fourth part in the row would start at 587 and pass the limit of 595. The second shelf starts
  // at 5 + 150 + 4 = 159 and a third would start at 313 and end at 463, past 395. So the first
  // sheet takes six parts and the seventh opens another.
  const SheetLayout layout = shelfLayout(toolpathsOf(rectParts(sizes), 0), m, options(4));
  ASSERT_EQ(layout.sheets.size(), 2u);
  ASSERT_EQ(layout.sheets[0].items.size(), 6u);
  const double xs[] = {5, 199, 393, 5, 199, 393};
  const double ys[] = {5, 5, 5, 159, 159, 159};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(layout.sheets[0].items[i].x, xs[i]);
    EXPECT_DOUBLE_EQ(layout.sheets[0].items[i].y, ys[i]);
  }
  EXPECT_DOUBLE_EQ(layout.sheets[1].items[0].x, 5);
  EXPECT_DOUBLE_EQ(layout.sheets[1].items[0].y, 5);
}

TEST(NestStrategyTest, OutlineLayoutPutsASmallPartInsideAFrame) {
  const MaterialInfo m = material("m", 0);
  const Region frame =
      makeRegion(rectRing(300, 300), {orientRing(rectRing(250, 250, 25, 25), false)});
  const std::vector<FlatPartPtr> parts = {part("marco", frame), rectPart("tapa", 100, 100)};
  const NestingOptions opts = options(4);
  const SheetLayout layout = outlineLayout(toolpathsOf(parts, 0), m, opts);
  ASSERT_EQ(layout.sheets.size(), 1u);
  ASSERT_EQ(layout.sheets[0].items.size(), 2u);
  // Item 0 is taken to be the frame, which holds while the strategy places parts in the order
  // given. The bounds below are the window's edges, 25 in from the frame, moved in by the spacing
  // of 4.
  const Bounds2 outer = boxOf(layout.sheets[0].items[0].cut);
  const Bounds2 inner = boxOf(layout.sheets[0].items[1].cut);
  EXPECT_GE(inner.minX, outer.minX + 25 + 4 - 1e-6);
  EXPECT_GE(inner.minY, outer.minY + 25 + 4 - 1e-6);
  EXPECT_LE(inner.maxX, outer.maxX - 25 - 4 + 1e-6);
  EXPECT_LE(inner.maxY, outer.maxY - 25 - 4 + 1e-6);
  expectSoundLayout(layout, parts, {m}, opts);
  // Nothing boxed can do that: the search keeps the outline layout's smaller footprint.
  const SheetLayout best = nestParts(parts, {m}, opts);
  // Side by side, the boxes would cover 404 × 300 = 121200 against 90000 with the small part
  // inside. The exact comparison is possible because the kerf is 0 and the frame keeps its nominal
  // size.
  EXPECT_DOUBLE_EQ(measure(best).boxArea, 300 * 300);
}

// A window one spacing wider on each side than the part fits it exactly; a millimetre less and
// the part has to go outside.
TEST(NestStrategyTest, OutlineLayoutKeepsTheSpacingInsideAWindow) {
  const MaterialInfo m = material("m", 0);
  // Turning is forbidden so that the width decides. The 100 × 50 part needs 4 + 100 + 4 = 108
  // across, but turned it would need just 58 × 108 and would fit in both windows, which are 200
  // high.
  const NestingOptions opts = options(4, std::nullopt, false);
  for (double window : {108.0, 107.0}) {
    SCOPED_TRACE(window);
    const Region frame =
        makeRegion(rectRing(300, 300), {orientRing(rectRing(window, 200, 50, 50), false)});
    const std::vector<FlatPartPtr> parts = {part("marco", frame), rectPart("pieza", 100, 50)};
    const SheetLayout layout = outlineLayout(toolpathsOf(parts, 0), m, opts);
    ASSERT_EQ(layout.sheets.size(), 1u);
    ASSERT_EQ(layout.sheets[0].items.size(), 2u);
    const Bounds2 outer = boxOf(layout.sheets[0].items[0].cut);
    const Bounds2 inner = boxOf(layout.sheets[0].items[1].cut);
    // Comparing the high corners is enough because the frame sits in the low corner of the sheet,
    // where a part left outside must go beyond it to the right or above. expectSoundLayout checks
    // the distance to the window's edges.
    const bool inside = inner.maxX < outer.maxX && inner.maxY < outer.maxY;
    EXPECT_EQ(inside, window == 108.0);
    expectSoundLayout(layout, parts, {m}, opts);
  }
}

TEST(NestRotateTest, TurnsEverythingAQuarterAboutTheOrigin) {
  auto p = std::make_shared<FlatPart>();
  p->id = "p";
  p->materialId = "m";
  p->nominal = makeRegion(rectRing(40, 10, 5, 2), {orientRing(rectRing(4, 2, 10, 5), false)});
  p->openCuts = {{{6, 3}, {20, 3}}};
  p->engrave = {{{7, 4}, {8, 9}, {12, 4}}};
  const Toolpath t = toolpathOf(p, 0);
  // The panel covers x from 5 to 45 and y from 2 to 12. A quarter turn sends (x, y) to (−y, x), so
  // the box becomes −12 to −2 by 5 to 45. It goes negative because the turn is about the origin
  // and nothing moves the part back.
  const Toolpath r = rotateToolpath(t);
  EXPECT_EQ(r.part, p);
  expectSamePoints(mapped(t.cut[0].outer, 90, {0, 0}), r.cut[0].outer);
  expectSamePoints(mapped(t.cut[0].holes[0], 90, {0, 0}), r.cut[0].holes[0]);
  expectSamePoints(mapped(t.openCuts[0], 90, {0, 0}), r.openCuts[0]);
  expectSamePoints(mapped(t.engrave[0], 90, {0, 0}), r.engrave[0]);
  EXPECT_DOUBLE_EQ(r.bounds.minX, -12);
  EXPECT_DOUBLE_EQ(r.bounds.minY, 5);
  EXPECT_DOUBLE_EQ(r.bounds.maxX, -2);
  EXPECT_DOUBLE_EQ(r.bounds.maxY, 45);
  // A turn keeps the winding, unlike a mirror or a swap of x and y. Outer rings must stay positive
  // and holes negative after it.
  EXPECT_GT(signedArea(r.cut[0].outer), 0);
  EXPECT_LT(signedArea(r.cut[0].holes[0]), 0);
  // r has already been turned once, so three more turns make a full circle and must give back the
  // original points, in the same order.
  const Toolpath full = rotateToolpath(rotateToolpath(rotateToolpath(r)));
  expectSamePoints(t.cut[0].outer, full.cut[0].outer);
  expectSamePoints(t.engrave[0], full.engrave[0]);
}

// ---------------------------------------------------------------------------------------------
// The search: how many orders each mode tries, and what "better" means

// Jobs where trying more part orders finds fewer sheets.
TEST(NestSearchTest, EachModeTriesItsNumberOfOrders) {
  const MaterialInfo m = material("m", 0);
  {
    SCOPED_TRACE("the second or third order beats the first");
    const std::vector<FlatPartPtr> parts =
        rectParts({{180, 200}, {220, 250}, {420, 30}, {230, 160}});
    // The sheet counts pin how far each mode searches: quick must miss the better order and the
    // default must reach it. The sizes were found to separate the modes, so a change to the sort
    // orders or to tie-breaking can make this test fail without any layout being unsound.
    EXPECT_EQ(nestParts(parts, {m}, options(4, "quick")).sheets.size(), 2u);
    EXPECT_EQ(nestParts(parts, {m}, options(4)).sheets.size(), 1u);
    EXPECT_EQ(nestParts(parts, {m}, options(4, "maximum")).sheets.size(), 1u);
  }
  {
    SCOPED_TRACE("only the last three orders find one sheet");
    const std::vector<FlatPartPtr> parts = rectParts({{210, 190}, {390, 280}, {280, 170}});
    EXPECT_EQ(nestParts(parts, {m}, options(4, "quick")).sheets.size(), 2u);
    // Here the default has to miss the one-sheet layout that maximum and remnant find. Giving the
    // default more orders, or a stronger search on small jobs, changes this expected count.
    EXPECT_EQ(nestParts(parts, {m}, options(4)).sheets.size(), 2u);
    EXPECT_EQ(nestParts(parts, {m}, options(4, "maximum")).sheets.size(), 1u);
    EXPECT_EQ(nestParts(parts, {m}, options(4, "remnant")).sheets.size(), 1u);
  }
}

TEST(NestSearchTest, AboveFourHundredPartsWithoutAModeOneOrderIsTried) {
  const MaterialInfo m = material("m", 0, {2000, 1500, 5});
  std::mt19937 rng(5);
  // 401 is the first count above the limit of 400. Without a mode such a job must give the same
  // layout as quick, part for part.
  const std::vector<FlatPartPtr> parts = generatedParts(rng, 401, 60);
  const SheetLayout plain = nestParts(parts, {m}, options(2));
  const SheetLayout quick = nestParts(parts, {m}, options(2, "quick"));
  ASSERT_EQ(plain.sheets.size(), quick.sheets.size());
  for (size_t s = 0; s < plain.sheets.size(); ++s) {
    ASSERT_EQ(plain.sheets[s].items.size(), quick.sheets[s].items.size());
    for (size_t i = 0; i < plain.sheets[s].items.size(); ++i) {
      EXPECT_EQ(plain.sheets[s].items[i].part, quick.sheets[s].items[i].part);
      // The shifts are compared exactly, with no tolerance, since both runs are expected to do the
      // same arithmetic in the same order.
      EXPECT_EQ(plain.sheets[s].items[i].shift, quick.sheets[s].items[i].shift);
    }
  }
  expectSoundLayout(plain, parts, {m}, options(2));
}

TEST(NestSearchTest, RemnantPrefersLowPartsOverASmallFootprint) {
  const MaterialInfo m = material("m", 0);
  const std::vector<FlatPartPtr> parts = rectParts({{210, 190}, {150, 30}, {250, 50}, {70, 30}});
  const Measure compact = measure(nestParts(parts, {m}, options(4, "maximum")));
  const Measure low = measure(nestParts(parts, {m}, options(4, "remnant")));
  // The sums in Measure can be compared just when both layouts use the same number of sheets and
  // leave out the same number of parts, so that is settled first.
  ASSERT_EQ(compact.sheets, low.sheets);
  ASSERT_EQ(compact.unplaced, low.unplaced);
  // Remnant must stay lower and pay for it with a larger total box, while maximum does the
  // reverse. The slack of 1e-6 means a tie or a rounding difference does not count as a
  // preference.
  EXPECT_LT(low.top, compact.top - 1e-6);
  EXPECT_GT(low.boxArea, compact.boxArea + 1e-6);
}

// The search always holds the shelf baseline (tallest first), the free-rectangle pass by area
// and, for small jobs, the outline pass by area: its answer never leaves more parts or uses more
// sheets than any of them.
TEST(NestSearchTest, TheChosenLayoutIsNeverWorseThanTheCandidatesItAlwaysTries) {
  std::mt19937 rng(31);
  const MaterialInfo m = material("m", 0.2, {400, 300, 5});
  // Takes the paths by value, so the caller's list keeps its order for the next key. It sorts from
  // the largest key down, and the stable sort leaves equal keys in the order they came.
  auto byKey = [](std::vector<Toolpath> paths, auto key) {
    std::stable_sort(paths.begin(), paths.end(),
                     [&](const Toolpath& a, const Toolpath& b) { return key(a) > key(b); });
    return paths;
  };
  auto height = [](const Toolpath& t) { return t.bounds.maxY - t.bounds.minY; };
  auto area = [](const Toolpath& t) {
    return (t.bounds.maxX - t.bounds.minX) * (t.bounds.maxY - t.bounds.minY);
  };
  for (int round = 0; round < 4; ++round) {
    for (const char* mode : {"quick", "maximum", "remnant"}) {
      SCOPED_TRACE(std::string(mode) + " round " + std::to_string(round));
      const std::vector<FlatPartPtr> parts = generatedParts(rng, round % 2 ? 12 : 20, 220);
      const NestingOptions opts = options(3, std::string(mode));
      std::vector<Toolpath> paths;
      for (const FlatPartPtr& p : parts) paths.push_back(compensatePart(p, m));
      const Measure best = measure(nestParts(parts, {m}, opts));
      std::vector<SheetLayout> tried = {shelfLayout(byKey(paths, height), m, opts),
                                        freeRectLayout(byKey(paths, area), m, opts)};
      if (parts.size() <= 16) tried.push_back(outlineLayout(byKey(paths, area), m, opts));
      for (const SheetLayout& other : tried) {
        const Measure o = measure(other);
        EXPECT_LE(best.unplaced, o.unplaced);
        // Fewer unplaced parts come before fewer sheets. A layout that places one part more may
        // open an extra sheet for it, so the sheet counts are compared just when both leave out
        // the same number.
        if (best.unplaced == o.unplaced) {
          EXPECT_LE(best.sheets, o.sheets);
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Outline placement, the search and its control

// A clock that moves on by a fixed step each time it is read, so that budgets run out after a
// known amount of work and results do not depend on the machine.
struct StepClock {
  double now = 0, step;
  explicit StepClock(double s) : step(s) {}
  NestingControl control(std::function<bool(const NestingProgress&)> progress = {}) {
    NestingControl c;
    // Reading the clock is what moves it: with a step of 0.01, a budget of 1 lasts about 100 reads
    // on any machine. The lambda holds a pointer to this object, so the StepClock must outlive the
    // control it hands out and must not be moved meanwhile.
    c.clock = [this] { return now += step; };
    c.progress = std::move(progress);
    return c;
  }
};

TEST(NestMappingTest, EveryQuarterTurnPutsThePartWhereItsPlacementSays) {
  auto p = std::make_shared<FlatPart>();
  p->id = "p";
  p->materialId = "m";
  p->nominal = makeRegion({{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 40}, {0, 40}},
                          {orientRing(rectRing(6, 6, 5, 5), false)});
  p->openCuts = {{{30, 5}, {50, 5}}};
  p->engrave = {{{2, 30}, {10, 35}}};
  const MaterialInfo m = material("m", 0.2);
  const Toolpath t = compensatePart(p, m);
  const nesting::Job job = nesting::makeJob({&t}, m, options(4));
  // A pose counts quarter turns, so pose 1 is 90 degrees. Odd poses swap the sides of the box: the
  // L is 60.2 × 40.2 with its kerf, and 40.2 wide at 90 and 270 degrees.
  for (int pose = 0; pose < 4; ++pose) {
    SCOPED_TRACE(90 * pose);
    nesting::Plan plan;
    plan.sheets.push_back({nesting::placeAt(job, 0, pose, 100, 50)});
    const SheetLayout layout = nesting::materialize(job, plan);
    const Placement& item = layout.sheets.at(0).items.at(0);
    EXPECT_EQ(item.rotation, 90 * pose);
    EXPECT_DOUBLE_EQ(item.x, 100);
    EXPECT_DOUBLE_EQ(item.y, 50);
    const Bounds2 b = boxOf(item.cut);
    EXPECT_NEAR(b.minX, 100, 1e-9);
    EXPECT_NEAR(b.minY, 50, 1e-9);
    const bool across = pose % 2 == 1;
    EXPECT_NEAR(b.maxX - b.minX, (across ? 40.2 : 60.2), 1e-6);
    // The one mapping, the rotation matrix and the placed geometry agree.
    for (const Vec2& q : t.cut[0].outer) {
      // placedPoint, the matrix in mapped and the rings from materialize are three separate routes
      // to the same points. Checking them against each other shows a wrong sign or shift in any
      // one of them.
      const Vec2 a = placedPoint(item.rotation, item.shift, q);
      const Vec2 e = mapped({q}, item.rotation, item.shift)[0];
      EXPECT_NEAR(a.x, e.x, 1e-12);
      EXPECT_NEAR(a.y, e.y, 1e-12);
    }
    expectSamePoints(mapped(t.cut[0].outer, item.rotation, item.shift), item.cut[0].outer);
    expectSamePoints(mapped(t.cut[0].holes[0], item.rotation, item.shift), item.cut[0].holes[0]);
    expectSamePoints(mapped(t.openCuts[0], item.rotation, item.shift), item.openCuts[0]);
    expectSamePoints(mapped(t.engrave[0], item.rotation, item.shift), item.engrave[0]);
  }
}

// Rings whose holes are the only room left for small squares: placed by outlines, each square
// goes into a hole; packed by boxes, the squares need a sheet of their own.
TEST(NestOutlineSearchTest, TheHolesOfRingsTakeSmallerParts) {
  // The usable side is 190 − 10 = 180, just the diameter of a ring, so each sheet holds one ring
  // and nine is the least possible. Packed by boxes, the nine squares fill a tenth sheet, three
  // across taking 3·40 + 2·4 = 128.
  const MaterialInfo m = material("m", 0, {190, 190, 5});
  std::vector<FlatPartPtr> parts;
  for (int i = 0; i < 9; ++i) {
    parts.push_back(
        part("anillo" + std::to_string(i),
             makeRegion(circleRing(90, 90, 90, 48), {circleRing(90, 90, 60, 40, false)})));
  }
  for (int i = 0; i < 9; ++i) parts.push_back(rectPart("taco" + std::to_string(i), 40, 40));
  EXPECT_EQ(nestParts(parts, {m}, options(4, "quick")).sheets.size(), 10u);
  for (std::optional<std::string> mode :
       {std::optional<std::string>(), std::optional<std::string>("maximum")}) {
    SCOPED_TRACE(mode.value_or("default"));
    StepClock clock(1e-3);
    const NestingControl control = clock.control();
    const SheetLayout layout = nestParts(parts, {m}, options(4, mode), nullptr, &control);
    ASSERT_EQ(layout.sheets.size(), 9u);
    expectSoundLayout(layout, parts, {m}, options(4, mode));
    for (const SheetRecord& sheet : layout.sheets) {
      std::vector<Vec2> centres;
      for (const Placement& item : sheet.items) {
        if (item.part->id.rfind("anillo", 0) != 0) continue;
        const Bounds2 ring = boxOf(item.cut);
        // A ring's box is centred on the ring in each of the four rotations, so the centre can be
        // read from the placed box without undoing the placement.
        centres.push_back({(ring.minX + ring.maxX) / 2, (ring.minY + ring.maxY) / 2});
      }
      for (const Placement& item : sheet.items) {
        if (item.part->id.rfind("taco", 0) != 0) continue;
        SCOPED_TRACE(item.part->id);
        const Bounds2 square = boxOf(item.cut);
        bool inside = false;
        for (Vec2 c : centres) {
          double far = 0;
          for (Vec2 corner : {Vec2{square.minX, square.minY}, Vec2{square.maxX, square.maxY},
                              Vec2{square.minX, square.maxY}, Vec2{square.maxX, square.minY}}) {
            far = std::max(far, std::hypot(corner.x - c.x, corner.y - c.y));
          }
          // The hole has a radius of 60 and the spacing takes 4, so a square is inside if its
          // farthest corner is within 56 of the centre. A centred 40 mm square reaches about 28.3.
          // Two squares may share a hole, so the test does not ask for one in each.
          inside = inside || far <= 60 - 4 + 1e-6;
        }
        EXPECT_TRUE(inside);
      }
    }
  }
}

// The mixed jobs of the benchmark: on every layout outlines keep apart and inside the frame, the
// search never does worse than "quick" or the default mode, and on the two mixed jobs "maximum"
// needs no more than 3 and 6 sheets, what a good outline nester reaches on them.
TEST(NestOutlineSearchTest, BenchmarkSetsAreSoundAndTheSearchNeverLosesGround) {
  for (const bench::NestingSet& set : bench::nestingSets()) {
    if (set.parts.size() > 100) continue;  // the large set is left to the benchmark
    SCOPED_TRACE(set.name);
    std::map<std::string, size_t> sheets;
    for (const char* mode : {"quick", "", "maximum"}) {
      SCOPED_TRACE(mode);
      NestingOptions opts = options(4);
      // The empty string stands for the default mode: opts.mode then stays unset, while "" still
      // serves as the key in the sheets map.
      if (mode[0]) opts.mode = mode;
      // The stepped clock makes the comparison of modes repeatable. With real time, a slow machine
      // could cut the search short and change the sheet counts.
      StepClock clock(5e-2);
      const NestingControl control = clock.control();
      const SheetLayout layout = nestParts(set.parts, {set.material}, opts, nullptr, &control);
      expectSoundLayout(layout, set.parts, {set.material}, opts);
      EXPECT_TRUE(layout.unplaced.empty());
      sheets[mode] = layout.sheets.size();
    }
    EXPECT_LE(sheets[""], sheets["quick"]);
    EXPECT_LE(sheets["maximum"], sheets[""]);
    if (set.name == "mixed30") EXPECT_LE(sheets["maximum"], 3u);
    if (set.name == "mixed60_small") EXPECT_LE(sheets["maximum"], 6u);
  }
}

TEST(NestOutlineSearchTest, ProgressIsReportedAndStoppingKeepsTheBestSoFar) {
  // Takes the set by its position: index 1 is mixed60_small, with 60 parts on 300 × 200 sheets.
  // Reordering nestingSets changes which job this test runs.
  const bench::NestingSet set = bench::nestingSets()[1];
  NestingOptions opts = options(4, "maximum");
  opts.budget = 1;
  const SheetLayout quick = nestParts(set.parts, {set.material}, options(4, "quick"));
  {
    SCOPED_TRACE("reports run from the start to the end of the budget");
    std::vector<double> seen;
    StepClock clock(1e-2);
    const NestingControl control = clock.control([&](const NestingProgress& p) {
      seen.push_back(p.fraction);
      // A report must come with a layout that already has sheets, so a caller who stops at the
      // first one still gets a usable result. Returning true lets the search go on, and false ends
      // it.
      EXPECT_GT(p.sheets, 0);
      return true;
    });
    nestParts(set.parts, {set.material}, opts, nullptr, &control);
    ASSERT_GE(seen.size(), 2u);
    // The fractions may repeat but never go back, and they stay between 0 and 1, as a progress bar
    // needs.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(seen.front(), 0);
    EXPECT_LE(seen.back(), 1);
  }
  {
    SCOPED_TRACE("stopped at the first report");
    int calls = 0;
    StepClock clock(1e-3);
    const NestingControl control = clock.control([&](const NestingProgress&) {
      ++calls;
      return false;
    });
    const SheetLayout stopped = nestParts(set.parts, {set.material}, opts, nullptr, &control);
    // Once the callback has answered false it must not be called again. The layout returned is
    // still complete and sound, and needs no more sheets than quick.
    EXPECT_EQ(calls, 1);
    expectSoundLayout(stopped, set.parts, {set.material}, opts);
    EXPECT_LE(stopped.sheets.size(), quick.sheets.size());
  }
  {
    SCOPED_TRACE("no budget: the part's own candidates only");
    NestingOptions none = opts;
    // With a budget of 0 there is no timed search, so no stepped clock is passed for this run.
    none.budget = 0;
    const SheetLayout plain = nestParts(set.parts, {set.material}, none);
    expectSoundLayout(plain, set.parts, {set.material}, none);
  }
}

// ---------------------------------------------------------------------------------------------
// Materials, empty jobs and failures

TEST(NestMaterialsTest, SheetIndicesContinueAcrossMaterials) {
  const MaterialInfo ply = material("ply", 0.15);
  const MaterialInfo acr = material("acr", 0.25, {300, 200, 10});
  std::vector<FlatPartPtr> parts;
  // On the 280 × 180 usable area a 250 × 150 part takes a sheet to itself, as does a 500 × 300
  // part on 590 × 390. That gives three sheets of acr and two of ply. The acr parts come first in
  // the list to show that the order of the materials decides the order of the sheets.
  for (int i = 0; i < 3; ++i) parts.push_back(rectPart("a" + std::to_string(i), 250, 150, "acr"));
  for (int i = 0; i < 2; ++i) parts.push_back(rectPart("p" + std::to_string(i), 500, 300, "ply"));
  parts.push_back(rectPart("x", 10, 10, "mdf"));
  parts.push_back(rectPart("big", 400, 400, "acr"));
  const NestingOptions opts = options(4);
  const SheetLayout layout = nestParts(parts, {ply, acr}, opts);
  const SheetLayout plyOnly = nestMaterial({parts[3], parts[4]}, ply, opts);
  const SheetLayout acrOnly = nestMaterial({parts[0], parts[1], parts[2], parts[6]}, acr, opts);
  ASSERT_EQ(plyOnly.sheets.size(), 2u);
  ASSERT_EQ(acrOnly.sheets.size(), 3u);
  ASSERT_EQ(layout.sheets.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(layout.sheets[i].index, i);
  // The main material first, then the second, whose first sheet follows the first's count.
  EXPECT_EQ(layout.sheets[1].materialId, "ply");
  EXPECT_EQ(layout.sheets[2].materialId, "acr");
  EXPECT_EQ(acrOnly.sheets[0].index, 0);
  // Foreign parts first, then what each material could not place.
  ASSERT_EQ(layout.unplaced.size(), 2u);
  EXPECT_EQ(layout.unplaced[0], parts[5]);
  EXPECT_EQ(layout.unplaced[1], parts[6]);
  // The joint usage is weighted by sheet area, 480000 for ply and 180000 for acr. A plain average
  // of the two usages would be wrong, as the sheets differ in size and number.
  const double plyArea = 600 * 400 * 2, acrArea = 300 * 200 * 3;
  EXPECT_NEAR(layout.usage,
              (plyOnly.usage * plyArea + acrOnly.usage * acrArea) / (plyArea + acrArea), 1e-12);
  expectSoundLayout(layout, parts, {ply, acr}, opts);
}

TEST(NestMaterialsTest, NoPartsOrNoMaterialsGiveNoSheets) {
  const MaterialInfo m = material("m", 0.15);
  const std::vector<FlatPartPtr> none;
  for (const SheetLayout& layout :
       {nestParts(none, {m}, options(4)), nestParts(none, {}, options(4)),
        nestMaterial(none, m, options(4, "maximum"))}) {
    EXPECT_TRUE(layout.sheets.empty());
    EXPECT_TRUE(layout.unplaced.empty());
    // The usage must be a plain 0 here, not the NaN that dividing 0 by 0 would give.
    EXPECT_EQ(layout.usage, 0);
  }
  const std::vector<FlatPartPtr> parts = rectParts({{10, 10}, {20, 20}});
  const SheetLayout orphan = nestParts(parts, {}, options(4));
  EXPECT_TRUE(orphan.sheets.empty());
  ASSERT_EQ(orphan.unplaced.size(), 2u);
  EXPECT_EQ(orphan.unplaced[0], parts[0]);
  EXPECT_EQ(orphan.usage, 0);
}

TEST(NestMaterialsTest, ARepeatedMaterialDoesNotPlaceItsPartsTwice) {
  const MaterialInfo m = material("m", 0.15);
  const std::vector<FlatPartPtr> parts = rectParts({{100, 80}, {60, 60}});
  // Going through the material list without noticing the repeated id would lay the same parts out
  // twice. expectSoundLayout would then count each of them as 2.
  const SheetLayout layout = nestParts(parts, {m, m}, options(4));
  EXPECT_EQ(layout.sheets.size(), 1u);
  expectSoundLayout(layout, parts, {m}, options(4));
}

TEST(NestMaterialsTest, UnplacedPartsKeepTheCallersOrder) {
  const MaterialInfo m = material("m", 0);
  const std::vector<FlatPartPtr> parts =
      rectParts({{620, 10}, {50, 50}, {10, 700}, {900, 900}, {30, 30}});
  // Maximum sorts the parts in several ways while it searches, so the unplaced list must follow
  // the input and not the order of the winning attempt. Parts 0, 2 and 3 each have a side over 590
  // and fit neither way round.
  const SheetLayout layout = nestMaterial(parts, m, options(4, "maximum"));
  ASSERT_EQ(layout.unplaced.size(), 3u);
  EXPECT_EQ(layout.unplaced[0], parts[0]);
  EXPECT_EQ(layout.unplaced[1], parts[2]);
  EXPECT_EQ(layout.unplaced[2], parts[3]);
}

TEST(NestMaterialsTest, ACompensationFailureStopsTheWholeJob) {
  const MaterialInfo m = material("m", 0.3);
  // A 0.2 mm slot closes under a 0.3 mm beam.
  const Region slotted =
      makeRegion(rectRing(50, 50), {orientRing(rectRing(20, 0.2, 10, 20), false)});
  // The first part is sound and could be placed alone. The error must still end the job, because a
  // layout without the slotted part would look complete.
  const std::vector<FlatPartPtr> parts = {rectPart("ok", 40, 40), part("slot", slotted)};
  EXPECT_THROW(nestParts(parts, {m}, options(4)), ToolpathError);
  EXPECT_THROW(nestMaterial(parts, m, options(4)), ToolpathError);
}

TEST(NestMaterialsTest, SheetsThatCannotBeLaidOutPlaceNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The 1e300 sides are finite but their product overflows. The two negative sides multiply to a
  // positive area, so a test on the area alone would let them through. The margin of 300 leaves a
  // width of 600 − 600 = 0 and a negative height.
  const std::vector<SheetSize> sheets = {{nan, 400, 5},     {600, inf, 5},   {600, 400, nan},
                                         {1e300, 1e300, 5}, {-600, -400, 5}, {600, 400, 300}};
  const std::vector<FlatPartPtr> parts = rectParts({{100, 100}, {20, 30}});
  for (size_t i = 0; i < sheets.size(); ++i) {
    SCOPED_TRACE(i);
    const MaterialInfo m = material("m", 0.15, sheets[i]);
    SheetLayout layout;
    ASSERT_NO_THROW(layout = nestParts(parts, {m}, options(4, "maximum")));
    EXPECT_TRUE(layout.sheets.empty());
    EXPECT_EQ(layout.unplaced.size(), 2u);
    EXPECT_EQ(layout.usage, 0);
  }
}

TEST(NestMaterialsTest, ANegativeMarginKeepsPartsOnTheSheet) {
  // Taken literally, a margin of −20 would widen the sheet to 240 × 140, and the two parts stacked
  // are exactly 100 + 40 = 140 high. Two sheets therefore show that the margin counts as 0, where
  // the first part fills its sheet.
  const MaterialInfo m = material("m", 0, {200, 100, -20});
  const std::vector<FlatPartPtr> parts = rectParts({{200, 100}, {150, 40}});
  const SheetLayout layout = nestParts(parts, {m}, options(0, "maximum"));
  ASSERT_EQ(layout.sheets.size(), 2u);
  for (const SheetRecord& sheet : layout.sheets) {
    // The sheet's own edges are checked directly, since expectSoundLayout works from the stored
    // margin and would accept a part hanging 20 over the edge.
    const Bounds2 b = boxOf(sheet.items[0].cut);
    EXPECT_GE(b.minX, -1e-9);
    EXPECT_GE(b.minY, -1e-9);
    EXPECT_LE(b.maxX, 200 + 1e-9);
    EXPECT_LE(b.maxY, 100 + 1e-9);
  }
}

// ---------------------------------------------------------------------------------------------
// Options stored in the document

TEST(NestOptionsTest, ReadsTheDocumentsOptionsLeniently) {
  struct Case {
    std::string name;
    std::optional<Json> stored;
    std::optional<std::string> mode;
    std::optional<bool> rotate;
    double gap;
  };
  // Each field is read on its own: an unknown mode is dropped while allowRotate beside it is kept.
  // A missing or mistyped gap becomes 4, and a number outside the range is held to it, so 45 gives
  // 30 and −2 gives 0.
  const std::vector<Case> cases = {
      {"absent", std::nullopt, std::nullopt, std::nullopt, 4},
      {"complete", Json{{"mode", "remnant"}, {"allowRotate", false}, {"gap", 2.5}}, "remnant",
       false, 2.5},
      {"gap only", Json{{"gap", 0}}, std::nullopt, std::nullopt, 0},
      {"unknown mode", Json{{"mode", "fast"}, {"allowRotate", true}}, std::nullopt, true, 4},
      {"wrong types", Json{{"mode", 3}, {"allowRotate", "no"}, {"gap", "7"}}, std::nullopt,
       std::nullopt, 4},
      {"gap too large", Json{{"gap", 45}}, std::nullopt, std::nullopt, 30},
      {"gap negative", Json{{"gap", -2}}, std::nullopt, std::nullopt, 0},
      {"not an object", Json::array({1, 2}), std::nullopt, std::nullopt, 4},
  };
  const Document base = DocumentData::fromJson(Json{{"id", "doc1"}, {"rootId", "raiz"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The absent case leaves the field out of the document altogether, which is not the same as
    // storing an empty or null value.
    const Document doc = c.stored ? base->withField("nestingOptions", *c.stored) : base;
    const NestingOptions o = nestingOptionsOf(doc);
    EXPECT_EQ(o.mode, c.mode);
    EXPECT_EQ(o.allowRotate, c.rotate);
    EXPECT_DOUBLE_EQ(o.gap, c.gap);
  }
}

}  // namespace
}  // namespace varkel
