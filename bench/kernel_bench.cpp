// Offsets and booleans on finger-jointed panels: the kernel's hot paths during evaluation.
#include <benchmark/benchmark.h>

#include "kernel/region_ops.h"
#include "panel_fixture.h"

namespace varkel::bench {
namespace {

void countVertices(benchmark::State& state, const std::vector<Region>& regions) {
  size_t n = 0, holes = 0;
  for (const Region& r : regions) {
    n += vertexCount(r);
    holes += r.holes.size();
  }
  state.counters["out_vertices"] = static_cast<double>(n);
  state.counters["out_holes"] = static_cast<double>(holes);
}

void BM_OffsetPanel(benchmark::State& state) {
  const Region panel = fingerPanel();
  std::vector<Region> out;
  for (auto _ : state) benchmark::DoNotOptimize(out = offsetRegion(panel, 0.5));
  state.counters["in_vertices"] = static_cast<double>(vertexCount(panel));
  countVertices(state, out);
}
BENCHMARK(BM_OffsetPanel)->Unit(benchmark::kMicrosecond);

void BM_KerfOffsetPanel(benchmark::State& state) {
  const Region panel = fingerPanel();
  std::vector<Region> out;
  for (auto _ : state) benchmark::DoNotOptimize(out = kerfOffset(panel, 0.15));
  countVertices(state, out);
}
BENCHMARK(BM_KerfOffsetPanel)->Unit(benchmark::kMicrosecond);

void BM_DifferencePanelSlots(benchmark::State& state) {
  const Region panel = fingerPanel();
  std::vector<Region> slots;
  for (int i = 0; i < 20; ++i) {
    double x = 30 + i * 27;
    slots.push_back({{{x, 150}, {x + 6, 150}, {x + 6, 180}, {x, 180}}, {}});
  }
  std::vector<Region> out;
  for (auto _ : state) benchmark::DoNotOptimize(out = difference({panel}, slots));
  countVertices(state, out);
}
BENCHMARK(BM_DifferencePanelSlots)->Unit(benchmark::kMicrosecond);

std::vector<Region> hundredPanels() {
  std::vector<Region> panels;
  for (int i = 0; i < 100; ++i) panels.push_back(fingerPanel((i % 10) * 590.0, (i / 10) * 395.0));
  return panels;
}

void BM_UnionHundredPanels(benchmark::State& state) {
  const std::vector<Region> panels = hundredPanels();
  // An empty second operand returns the first unmerged, so the panels go in on both sides.
  const std::vector<Region> first(panels.begin(), panels.begin() + 1);
  const std::vector<Region> rest(panels.begin() + 1, panels.end());
  std::vector<Region> out;
  for (auto _ : state) benchmark::DoNotOptimize(out = union_(first, rest));
  countVertices(state, out);
}
BENCHMARK(BM_UnionHundredPanels)->Unit(benchmark::kMillisecond);

// Folding panels into a running union one at a time, as a naive joiner would: compare its cost
// per panel with the single call above (it grows with the size of the running result).
void BM_UnionTwentyPanelsOneByOne(benchmark::State& state) {
  const std::vector<Region> panels = hundredPanels();
  std::vector<Region> out;
  for (auto _ : state) {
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
    for (const Region& p : panels) benchmark::DoNotOptimize(offsetRegion(p, 0.15));
  }
}
BENCHMARK(BM_OffsetHundredPanels)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varkel::bench

BENCHMARK_MAIN();
