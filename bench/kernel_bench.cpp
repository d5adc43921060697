// Offsets and booleans on finger-jointed panels: the kernel's hot paths during evaluation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <initializer_list>
#include <polyclipping/clipper.hpp>
#include <utility>
#include <vector>

#include "kernel/region_ops.h"
#include "../core/fabrication/tests/panel_fixture.h"
#include "support/js_number.h"

namespace varkel::bench {
namespace {

// Reports the size of a result beside its time, so a change in speed can be told from a change in
// output. It is called after the loop and adds nothing to the measurement.
void countVertices(benchmark::State& state, const std::vector<Region>& regions) {
  size_t n = 0, holes = 0;
  for (const Region& r : regions) {
    n += vertexCount(r);
    holes += r.holes.size();
  }
  state.counters["out_vertices"] = static_cast<double>(n);
  state.counters["out_holes"] = static_cast<double>(holes);
}

namespace cl = ClipperLib;

// The integer paths the adapter hands Clipper: normalised rings, in clipping units, less the
// rounded centre of the box around every operand. Benchmarks of Clipper alone run on these, so
// the gap to the matching kernel benchmark is the kernel's own cost.
std::vector<cl::Paths> clipperPaths(std::initializer_list<const std::vector<Region>*> operands) {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  // Until the first point is seen the bounds hold no real values. That point sets all four, which
  // keeps the origin from being drawn into the box when the shapes lie away from it.
  bool any = false;
  auto cover = [&](const Ring& ring) {
    for (const Vec2& p : ring) {
      minX = any ? std::min(minX, p.x) : p.x;
      maxX = any ? std::max(maxX, p.x) : p.x;
      minY = any ? std::min(minY, p.y) : p.y;
      maxY = any ? std::max(maxY, p.y) : p.y;
      any = true;
    }
  };
  for (const std::vector<Region>* regions : operands) {
    for (const Region& r : *regions) {
      cover(r.outer);
      for (const Ring& hole : r.holes) cover(hole);
    }
  }
  auto units = [](double mm) { return static_cast<cl::cInt>(jsRound(mm * CLIP_SCALE)); };
  // One centre serves all operands, so they keep their positions relative to each other.
  // Coordinates near zero also matter for speed, as Clipper turns to slower wide arithmetic once
  // they grow large.
  const cl::cInt cx = units((minX + maxX) / 2), cy = units((minY + maxY) / 2);
  auto path = [&](const Ring& ring) {
    cl::Path out;
    // Point and centre are each rounded to whole units before subtracting, so the shift is an
    // exact integer and adds no rounding of its own.
    for (const Vec2& p : ring) out.emplace_back(units(p.x) - cx, units(p.y) - cy);
    return out;
  };
  // Holds one entry per operand, in the order given. The callers rely on that to take index 0 as
  // the subject and index 1 as the clip.
  std::vector<cl::Paths> out;
  for (const std::vector<Region>* regions : operands) {
    cl::Paths paths;
    for (const Region& r : *regions) {
      const Region n = normalizeRegion(r);
      paths.push_back(path(n.outer));
      for (const Ring& hole : n.holes) paths.push_back(path(hole));
    }
    out.push_back(std::move(paths));
  }
  return out;
}

// Under non-zero filling a hole stays empty only if its ring winds against the outer one, so the
// direction of the rings passed in matters. The solution is a flat list of rings, not grouped into
// regions.
cl::Paths clipperBoolean(cl::ClipType op, const cl::Paths& subject, const cl::Paths& clip) {
  cl::Clipper clipper;
  clipper.AddPaths(subject, cl::ptSubject, true);
  clipper.AddPaths(clip, cl::ptClip, true);
  cl::Paths solution;
  clipper.Execute(op, solution, cl::pftNonZero, cl::pftNonZero);
  return solution;
}

cl::Paths clipperOffset(const cl::Paths& paths, double deltaMm) {
  // The first argument is the miter limit: a corner whose point would reach further than twice the
  // offset is cut off. The second is the arc tolerance, which only round joins use. Lengths must
  // be in the same units as the paths, hence the factor here and on the delta.
  cl::ClipperOffset offsetter(2, 0.001 * CLIP_SCALE);
  offsetter.AddPaths(paths, cl::jtMiter, cl::etClosedPolygon);
  cl::Paths solution;
  offsetter.Execute(solution, deltaMm * CLIP_SCALE);
  return solution;
}

void BM_OffsetPanel(benchmark::State& state) {
  const Region panel = fingerPanel();
  std::vector<Region> out;
  // Assigning to `out` inside the call keeps the last result for countVertices. Replacing the
  // previous result is thus part of the time.
  for (auto _ : state) benchmark::DoNotOptimize(out = offsetRegion(panel, 0.5));
  state.counters["in_vertices"] = static_cast<double>(vertexCount(panel));
  countVertices(state, out);
}
BENCHMARK(BM_OffsetPanel)->Unit(benchmark::kMicrosecond);

void BM_OffsetPanelClipperAlone(benchmark::State& state) {
  const std::vector<Region> panel{fingerPanel()};
  // Converted once before the loop, so the timing holds Clipper's work and none of the rounding or
  // normalising. The offset of 0.5 must match BM_OffsetPanel for the two to be comparable.
  const cl::Paths paths = clipperPaths({&panel})[0];
  for (auto _ : state) benchmark::DoNotOptimize(clipperOffset(paths, 0.5));
}
BENCHMARK(BM_OffsetPanelClipperAlone)->Unit(benchmark::kMicrosecond);

void BM_KerfOffsetPanel(benchmark::State& state) {
  const Region panel = fingerPanel();
  std::vector<Region> out;
  for (auto _ : state) benchmark::DoNotOptimize(out = kerfOffset(panel, 0.15));
  countVertices(state, out);
}
BENCHMARK(BM_KerfOffsetPanel)->Unit(benchmark::kMicrosecond);

// Twenty slots of 6 by 30 in one row, 27 apart, so 21 remains between neighbours. The first starts
// at x = 30 and the last ends at 549.
std::vector<Region> panelSlots() {
  std::vector<Region> slots;
  for (int i = 0; i < 20; ++i) {
    double x = 30 + i * 27;
    slots.push_back({{{x, 150}, {x + 6, 150}, {x + 6, 180}, {x, 180}}, {}});
  }
  return slots;
}

void BM_DifferencePanelSlots(benchmark::State& state) {
  const Region panel = fingerPanel();
  const std::vector<Region> slots = panelSlots();
  std::vector<Region> out;
  // The braces build a one-panel operand on each iteration, so copying the panel is included in
  // the time.
  for (auto _ : state) benchmark::DoNotOptimize(out = difference({panel}, slots));
  countVertices(state, out);
}
BENCHMARK(BM_DifferencePanelSlots)->Unit(benchmark::kMicrosecond);

void BM_DifferencePanelSlotsClipperAlone(benchmark::State& state) {
  const std::vector<Region> panel{fingerPanel()};
  const std::vector<Region> slots = panelSlots();
  // Both operands go through one call to share a centre. Converted separately, each would be
  // shifted by its own, and the slots would no longer sit where they do on the panel.
  const std::vector<cl::Paths> paths = clipperPaths({&panel, &slots});
  for (auto _ : state) {
    benchmark::DoNotOptimize(clipperBoolean(cl::ctDifference, paths[0], paths[1]));
  }
}
BENCHMARK(BM_DifferencePanelSlotsClipperAlone)->Unit(benchmark::kMicrosecond);

// Ten columns 590 apart and ten rows 395 apart, the row coming from integer division: panel 37
// goes to (4130, 1185).
std::vector<Region> hundredPanels() {
  std::vector<Region> panels;
  for (int i = 0; i < 100; ++i) panels.push_back(fingerPanel((i % 10) * 590.0, (i / 10) * 395.0));
  return panels;
}

void BM_UnionHundredPanels(benchmark::State& state) {
  const std::vector<Region> panels = hundredPanels();
  // An empty second operand returns the first unmerged, so the panels go in on both sides.
  const std::vector<Region> first(panels.begin(), panels.begin() + 1);
  // The remaining 99 panels. Together with `first` they cover each panel exactly once.
  const std::vector<Region> rest(panels.begin() + 1, panels.end());
  std::vector<Region> out;
  for (auto _ : state) benchmark::DoNotOptimize(out = union_(first, rest));
  countVertices(state, out);
}
BENCHMARK(BM_UnionHundredPanels)->Unit(benchmark::kMillisecond);

void BM_UnionHundredPanelsClipperAlone(benchmark::State& state) {
  const std::vector<Region> panels = hundredPanels();
  const std::vector<Region> first(panels.begin(), panels.begin() + 1);
  const std::vector<Region> rest(panels.begin() + 1, panels.end());
  // Split as in BM_UnionHundredPanels, one panel against 99, so that Clipper gets the same
  // division into subject and clip.
  const std::vector<cl::Paths> paths = clipperPaths({&first, &rest});
  for (auto _ : state) benchmark::DoNotOptimize(clipperBoolean(cl::ctUnion, paths[0], paths[1]));
}
BENCHMARK(BM_UnionHundredPanelsClipperAlone)->Unit(benchmark::kMillisecond);

// Folding panels into a running union one at a time, as a naive joiner would: compare its cost
// per panel with the single call above (it grows with the size of the running result).
void BM_UnionTwentyPanelsOneByOne(benchmark::State& state) {
  const std::vector<Region> panels = hundredPanels();
  std::vector<Region> out;
  for (auto _ : state) {
    // Starts again from a single panel on each iteration, and 19 unions then bring it to twenty.
    // The copy into `out` afterwards is timed too.
    std::vector<Region> acc = {panels[0]};
    for (size_t i = 1; i < 20; ++i) acc = union_(acc, {panels[i]});
    benchmark::DoNotOptimize(out = acc);
  }
  countVertices(state, out);
}
BENCHMARK(BM_UnionTwentyPanelsOneByOne)->Unit(benchmark::kMillisecond);

void BM_OffsetHundredPanels(benchmark::State& state) {
  const std::vector<Region> panels = hundredPanels();
  for (auto _ : state) {
    // One iteration offsets all hundred panels, so the reported time divided by 100 is the cost
    // per panel.
    for (const Region& p : panels) benchmark::DoNotOptimize(offsetRegion(p, 0.15));
  }
}
BENCHMARK(BM_OffsetHundredPanels)->Unit(benchmark::kMillisecond);

void BM_OffsetHundredPanelsClipperAlone(benchmark::State& state) {
  const std::vector<Region> panels = hundredPanels();
  std::vector<cl::Paths> paths;
  for (const Region& p : panels) {
    const std::vector<Region> one{p};
    // Each panel is converted by its own call and so is centred on itself. A single call with all
    // the panels would merge them into one set of paths and make the offset a different job.
    paths.push_back(clipperPaths({&one})[0]);
  }
  for (auto _ : state) {
    for (const cl::Paths& p : paths) benchmark::DoNotOptimize(clipperOffset(p, 0.15));
  }
}
BENCHMARK(BM_OffsetHundredPanelsClipperAlone)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varkel::bench

// Supplies main, which runs the benchmarks that the BENCHMARK lines registered during static
// initialisation.
BENCHMARK_MAIN();
