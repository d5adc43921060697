// Nesting box panels and odd shapes in every mode: sheets, usage, the area bound and time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "fabrication/nesting.h"
#include "fabrication/toolpath.h"
#include "kernel/region_ops.h"
#include "panel_fixture.h"

namespace varkel::bench {
namespace {

// A w × h panel whose sides carry fingers about 12 mm long, 3 mm deep.
Region fingeredPanel(double w, double h) {
  const int along = std::max(3, static_cast<int>(w / 12) | 1);
  const int across = std::max(3, static_cast<int>(h / 12) | 1);
  Region r;
  fingeredSide(r.outer, {0, 0}, {w, 0}, along, 3);
  fingeredSide(r.outer, {w, 0}, {w, h}, across, 3);
  fingeredSide(r.outer, {w, h}, {0, h}, along, 3);
  fingeredSide(r.outer, {0, h}, {0, 0}, across, 3);
  return r;
}

Ring circle(double cx, double cy, double radius, int segments, bool ccw) {
  Ring ring;
  for (int k = 0; k < segments; ++k) {
    const double a = 2 * std::numbers::pi * (ccw ? k : segments - k) / segments;
    ring.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  return ring;
}

FlatPartPtr partOf(const std::string& id, Region nominal) {
  auto p = std::make_shared<FlatPart>();
  p->id = id;
  p->label = id;
  p->materialId = "ply-3";
  p->nominal = std::move(nominal);
  return p;
}

// The six panels of a closed box: front and back, two sides, top and bottom.
void addBox(std::vector<FlatPartPtr>& parts, double w, double d, double h) {
  const std::string box = "caja" + std::to_string(parts.size() / 6);
  parts.push_back(partOf(box + "/frente", fingeredPanel(w, h)));
  parts.push_back(partOf(box + "/fondo", fingeredPanel(w, h)));
  parts.push_back(partOf(box + "/lat-izq", fingeredPanel(d, h)));
  parts.push_back(partOf(box + "/lat-der", fingeredPanel(d, h)));
  parts.push_back(partOf(box + "/tapa", fingeredPanel(w, d)));
  parts.push_back(partOf(box + "/base", fingeredPanel(w, d)));
}

std::vector<FlatPartPtr> boxes(int count) {
  std::vector<FlatPartPtr> parts;
  for (int i = 0; i < count; ++i) {
    addBox(parts, 120 + 23 * (i % 5), 80 + 17 * (i % 4), 60 + 29 * (i % 3));
  }
  return parts;
}

// Plates with round holes and slots, discs, toothed wheels, brackets and open frames.
std::vector<FlatPartPtr> oddShapes() {
  std::vector<FlatPartPtr> parts;
  for (int i = 0; i < 4; ++i) {
    Region plate = makeRegion(rectRing(180 + 20 * i, 120));
    for (int k = 0; k < 4; ++k) plate.holes.push_back(circle(30 + 40 * k, 40, 8, 24, false));
    plate.holes.push_back(orientRing(rectRing(100, 4, 30, 85), false));
    parts.push_back(partOf("placa" + std::to_string(i), plate));
  }
  for (int i = 0; i < 4; ++i) {
    const double r = 40 + 15 * i;
    parts.push_back(partOf("disco" + std::to_string(i),
                           makeRegion(circle(r, r, r, 48, true), {circle(r, r, 4, 16, false)})));
  }
  for (int i = 0; i < 3; ++i) {
    Ring gear;
    const int teeth = 16 + 6 * i;
    const double r = 50 + 20 * i;
    for (int k = 0; k < teeth * 2; ++k) {
      const double a = std::numbers::pi * k / teeth;
      const double rr = k % 2 ? r : r + 8;
      gear.push_back({r + 8 + rr * std::cos(a), r + 8 + rr * std::sin(a)});
    }
    parts.push_back(partOf("rueda" + std::to_string(i),
                           makeRegion(gear, {circle(r + 8, r + 8, 5, 16, false)})));
  }
  for (int i = 0; i < 4; ++i) {
    const double a = 90 + 20 * i, t = 25;
    parts.push_back(partOf("escuadra" + std::to_string(i),
                           makeRegion({{0, 0}, {a, 0}, {a, t}, {t, t}, {t, a}, {0, a}})));
  }
  for (int i = 0; i < 2; ++i) {
    const double w = 260 - 40 * i, h = 200 - 30 * i;
    parts.push_back(
        partOf("marco" + std::to_string(i),
               makeRegion(rectRing(w, h), {orientRing(rectRing(w - 50, h - 50, 25, 25), false)})));
  }
  for (int i = 0; i < 3; ++i) {
    parts.push_back(partOf("tapa" + std::to_string(i), fingeredPanel(90 + 10 * i, 60 + 5 * i)));
  }
  return parts;
}

// A small job the outline layout takes on: frames with windows that smaller parts can use.
std::vector<FlatPartPtr> fewOddShapes() {
  std::vector<FlatPartPtr> parts;
  for (int i = 0; i < 2; ++i) {
    const double w = 280 - 30 * i, h = 250 - 20 * i;
    parts.push_back(
        partOf("ventana" + std::to_string(i),
               makeRegion(rectRing(w, h), {orientRing(rectRing(w - 40, h - 40, 20, 20), false)})));
  }
  for (int i = 0; i < 4; ++i) {
    const double a = 70 + 15 * i, t = 20;
    parts.push_back(partOf("escuadra" + std::to_string(i),
                           makeRegion({{0, 0}, {a, 0}, {a, t}, {t, t}, {t, a}, {0, a}})));
  }
  for (int i = 0; i < 4; ++i) {
    parts.push_back(partOf(
        "listón" + std::to_string(i),
        makeRegion(rectRing(150 - 10 * i, 30), {orientRing(rectRing(60, 4, 20, 13), false)})));
  }
  for (int i = 0; i < 2; ++i) {
    parts.push_back(partOf("cartela" + std::to_string(i),
                           makeRegion({{0, 0}, {120.0 - 20 * i, 0}, {0, 90.0 - 10 * i}})));
  }
  for (int i = 0; i < 2; ++i) {
    parts.push_back(
        partOf("arandela" + std::to_string(i),
               makeRegion(circle(40, 40, 40 - 5 * i, 16, true), {circle(40, 40, 10, 8, false)})));
  }
  return parts;
}

MaterialInfo plywood() {
  MaterialInfo m;
  m.id = "ply-3";
  m.kerf = 0.15;
  m.thickness = 3;
  return m;
}

NestingOptions modeOptions(int mode) {
  NestingOptions o;
  const char* names[] = {"quick", "", "maximum", "remnant"};
  if (names[mode][0] != '\0') o.mode = names[mode];
  return o;
}

// ⌈Σ area of the compensated parts grown by half the spacing ÷ usable sheet area⌉.
double areaBound(const std::vector<FlatPartPtr>& parts, const MaterialInfo& m,
                 const NestingOptions& o) {
  const double half = nestingSpacing(m, o) / 2;
  double area = 0;
  for (const FlatPartPtr& p : parts) {
    for (const Region& r : compensatePart(p, m).cut) {
      for (const Region& grown : offsetRegion(r, half)) area += regionArea(grown);
    }
  }
  const SheetArea usable = usableSheetArea(m.sheet);
  return std::ceil(area / (usable.width * usable.height));
}

void runJob(benchmark::State& state, const std::vector<FlatPartPtr>& parts) {
  const MaterialInfo m = plywood();
  const NestingOptions o = modeOptions(static_cast<int>(state.range(0)));
  SheetLayout layout;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    layout = nestParts(parts, {m}, o);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(layout);
  }
  double vertices = 0;
  for (const FlatPartPtr& p : parts) {
    for (const Region& r : compensatePart(p, m).cut) {
      vertices += static_cast<double>(r.outer.size());
      for (const Ring& hole : r.holes) vertices += static_cast<double>(hole.size());
    }
  }
  state.counters["parts"] = static_cast<double>(parts.size());
  state.counters["vertices"] = vertices;
  state.counters["sheets"] = static_cast<double>(layout.sheets.size());
  state.counters["unplaced"] = static_cast<double>(layout.unplaced.size());
  state.counters["usage_pct"] = layout.usage * 100;
  state.counters["bound"] = areaBound(parts, m, o);
  state.counters["ms"] = seconds * 1000 / static_cast<double>(state.iterations());
  const char* labels[] = {"quick", "default", "maximum", "remnant"};
  state.SetLabel(labels[state.range(0)]);
}

void BM_NestOneBox(benchmark::State& state) { runJob(state, boxes(1)); }
void BM_NestFourBoxes(benchmark::State& state) { runJob(state, boxes(4)); }
void BM_NestTenBoxes(benchmark::State& state) { runJob(state, boxes(10)); }
void BM_NestOddShapes(benchmark::State& state) { runJob(state, oddShapes()); }
void BM_NestFewOddShapes(benchmark::State& state) { runJob(state, fewOddShapes()); }

BENCHMARK(BM_NestOneBox)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestFourBoxes)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestTenBoxes)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestOddShapes)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestFewOddShapes)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varkel::bench

BENCHMARK_MAIN();
