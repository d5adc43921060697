// Nesting every benchmark set in every mode: sheets, the area bound, usage and time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "fabrication/nesting.h"
#include "fabrication/toolpath.h"
#include "kernel/region_ops.h"
#include "../core/fabrication/tests/nesting_sets.h"

namespace varkel::bench {
namespace {

// `mode` indexes the table directly and has to stay within 0 to 3, the range main registers. An
// entry without text leaves the mode as NestingOptions sets it.
NestingOptions modeOptions(int mode) {
  NestingOptions o;
  const char* names[] = {"quick", "", "maximum", "remnant"};
  if (names[mode][0] != '\0') o.mode = names[mode];
  return o;
}

// ⌈Σ compensated part area ÷ usable sheet area⌉: no layout can use fewer sheets.
double areaBound(const std::vector<FlatPartPtr>& parts, const MaterialInfo& m) {
  // Counts area alone and ignores how the shapes fit together, so a good layout may still need
  // more. Parts filling 2.1 usable sheets give a bound of 3.
  double area = 0;
  for (const FlatPartPtr& p : parts) {
    for (const Region& r : compensatePart(p, m).cut) area += regionArea(r);
  }
  const SheetArea usable = usableSheetArea(m.sheet);
  return std::ceil(area / (usable.width * usable.height));
}

void runSet(benchmark::State& state, const NestingSet& set) {
  const NestingOptions o = modeOptions(static_cast<int>(state.range(0)));
  // Declared outside the loop because the counters below describe the last layout made.
  SheetLayout layout;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    layout = nestParts(set.parts, {set.material}, o);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(layout);
  }
  // Counted after the loop, on the compensated outlines, so this second compensation does not
  // enter the time.
  double vertices = 0;
  for (const FlatPartPtr& p : set.parts) {
    for (const Region& r : compensatePart(p, set.material).cut) {
      vertices += static_cast<double>(r.outer.size());
      for (const Ring& hole : r.holes) vertices += static_cast<double>(hole.size());
    }
  }
  state.counters["parts"] = static_cast<double>(set.parts.size());
  state.counters["vertices"] = vertices;
  state.counters["sheets"] = static_cast<double>(layout.sheets.size());
  state.counters["unplaced"] = static_cast<double>(layout.unplaced.size());
  state.counters["usage_pct"] = layout.usage * 100;
  state.counters["bound"] = areaBound(set.parts, set.material);
  // The mean per iteration: two iterations taking 3 seconds together give 1500.
  state.counters["ms"] = seconds * 1000 / static_cast<double>(state.iterations());
  // Indexed by the same argument as the table in modeOptions, so both must keep the same order.
  const char* labels[] = {"quick", "default", "maximum", "remnant"};
  state.SetLabel(labels[state.range(0)]);
}

// Built on the first call and kept until the program ends, so references to its elements stay
// valid.
const std::vector<NestingSet>& sets() {
  static const std::vector<NestingSet> all = nestingSets();
  return all;
}

}  // namespace
}  // namespace varkel::bench

int main(int argc, char** argv) {
  using varkel::bench::sets;
  for (const varkel::bench::NestingSet& set : sets()) {
    // Each set is registered with the arguments 0 to 3, one per mode, and runs once for each. The
    // lambda holds a reference to the set, which is sound because sets() keeps its vector alive
    // while the benchmarks run.
    benchmark::RegisterBenchmark(
        ("Nest/" + set.name).c_str(),
        [&set](benchmark::State& state) { varkel::bench::runSet(state, set); })
        ->DenseRange(0, 3)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  // Registration comes first, since only benchmarks known by the time of the run can be selected
  // by the command line's filter.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
