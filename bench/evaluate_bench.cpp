// Evaluating a 100-shape model from cold, again after an edit of one node, and writing the view
// result the page reads; the default box from cold.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "evaluate/evaluation.h"
#include "kernel/geometry_json.h"
#include "model/materials.h"
#include "model/tree_ops.h"
#include "session/result_json.h"

namespace varkel::bench {
namespace {

// A w by h polygon with four round holes in a row at mid height and filleted corners. Hole centres
// divide the width into fifths: plate(120, 90) puts them at x = 24, 48, 72 and 96, y = 45.
Json plate(double w, double h) {
  Json holes = Json::array();
  for (int i = 0; i < 4; ++i) {
    Ring hole;
    // Counting down makes the hole's points run clockwise with y up. k = 16 is the full turn and k
    // = 0 is left out, so the ring has 16 distinct points and no repeated closing one.
    for (int k = 16; k > 0; --k) {
      double a = 2 * std::numbers::pi * k / 16;
      hole.push_back({w * (i + 1) / 5 + 3 * std::cos(a), h / 2 + 3 * std::sin(a)});
    }
    holes.push_back(toJson(hole));
  }
  return Json{{"kind", "polygon"},
              {"outer", toJson(rectRing(w, h))},
              {"holes", holes},
              {"corner", Json{{"kind", "fillet"}, {"size", 3}}}};
}

// Every node gets the same kind. The radius key is written only when positive, so with the default
// 0 the nodes carry no such key at all.
Json sketchNodes(const std::vector<Vec2>& points, const char* kind, double radius = 0) {
  Json nodes = Json::array();
  for (Vec2 p : points) {
    Json n{{"at", toJson(p)}, {"kind", kind}};
    if (radius > 0) n["radius"] = radius;
    nodes.push_back(n);
  }
  return nodes;
}

// A rounded-corner outline with a smooth cut-out and an added tab.
Json sketch(double size) {
  Json main{{"nodes", sketchNodes({{0, 0}, {size, 0}, {size, size}, {0, size}}, "corner", 4)},
            {"closed", true}};
  // For size 100 the cut-out is a triangle on (33.3, 33.3), (66.7, 33.3) and (50, 66.7), well
  // inside the square.
  Json cut{{"nodes",
            sketchNodes({{size / 3, size / 3}, {2 * size / 3, size / 3}, {size / 2, 2 * size / 3}},
                        "smooth")},
           {"closed", true}};
  // The tab starts 5 inside the right side and ends 15 beyond it: for size 100 it spans x from 95
  // to 115. The overlap makes the two outlines share an area and not merely an edge.
  Json add{{"nodes", sketchNodes({{size - 5, 10}, {size + 15, 10}, {size + 15, 30}, {size - 5, 30}},
                                 "corner")},
           {"closed", true}};
  return Json{{"kind", "sketch"},
              {"sketch", main},
              {"ops", Json::array({Json{{"sketch", cut}, {"op", "cut"}},
                                   Json{{"sketch", add}, {"op", "add"}}})},
              {"corner", Json{{"kind", "chamfer"}, {"size", 1}}}};
}

// A document together with the id of the node that timeEdits changes. The builder fills in the id
// while it creates the nodes.
struct Model {
  Document doc;
  std::string edited;
};

// Lays the shapes on a 10 by 10 grid with a pitch of 130. The tests run in order, so of the 100
// indices 10 become voids, 30 sketches and 60 plates. The pitch leaves room between neighbours, as
// a plate is 120 wide and a sketch reaches 115 with its tab.
Model hundredShapes() {
  Model m{newDocument(materialPreset("ply-3"), defaultFit(), "Banco"), {}};
  for (int i = 0; i < 100; ++i) {
    Frame at = makeFrame({(i % 10) * 130.0, (i / 10) * 130.0, 0}, {1, 0, 0}, {0, 0, 1});
    NodePtr node;
    // The last index of each row puts its void in the column before it, over the shape just added,
    // and starts it at z = -1, below that shape's plane. Index 9 lands at x = 1040, where shape 8
    // already lies, so the last column stays empty.
    if (i % 10 == 9) {
      node = makeShapeNode(
                 "Hueco", Json{{"kind", "polygon"}, {"outer", toJson(rectRing(20, 20, 40, 40))}},
                 makeFrame({((i - 1) % 10) * 130.0, (i / 10) * 130.0, -1}, {1, 0, 0}, {0, 0, 1}))
                 ->with("role", "void");
    } else if (i % 3 == 0) {
      node = makeShapeNode("Boceto", sketch(100), at);
    } else {
      node = makeShapeNode("Placa", plate(120, 90), at);
    }
    // 42 is a multiple of 3, so the edited node starts as a sketch, at column 2 of row 4. The
    // first edit in BM_EvaluateAfterOneEdit replaces that source with a plate.
    if (i == 42) m.edited = node->id();
    // addChild hands back a new document, so the result has to be stored for the next turn to
    // build on it.
    m.doc = addChild(m.doc, m.doc->rootId(), node);
  }
  return m;
}

void BM_EvaluateCold(benchmark::State& state) {
  Model m = hundredShapes();
  size_t parts = 0;
  for (auto _ : state) {
    // Built inside the loop so that each iteration begins with an empty cache. Making and
    // destroying the cache is therefore part of the measured time.
    EvaluationCache cache;
    EvaluateOptions options;
    options.cache = &cache;
    parts = evaluateDocument(m.doc, options).parts.size();
  }
  state.counters["parts"] = static_cast<double>(parts);
}
BENCHMARK(BM_EvaluateCold)->Unit(benchmark::kMillisecond);

// Re-evaluates after each edit of one node, the edit made outside the timing, and returns what
// `counts` reads of the cache over the last evaluation.
template <class Edit, class Counts>
std::pair<double, double> timeEdits(benchmark::State& state, const Model& m, Edit edit,
                                    Counts counts) {
  EvaluationCache cache;
  EvaluateOptions options;
  options.cache = &cache;
  // Fills the cache before the loop, so that even the first timed evaluation follows a single edit
  // and not a cold start.
  evaluateDocument(m.doc, options);
  Document doc = m.doc;
  // This first reading fixes the type of `before`; the loop replaces it on every turn.
  auto before = counts(cache);
  for (auto _ : state) {
    state.PauseTiming();
    // Edits pile up on `doc`, so each evaluation differs from the one before it by this node
    // alone.
    doc = updateNode(doc, m.edited, edit);
    // Read after the edit and just before the evaluation, so the difference taken at the end
    // covers the last evaluation and not the whole run.
    before = counts(cache);
    state.ResumeTiming();
    benchmark::DoNotOptimize(evaluateDocument(doc, options));
  }
  auto after = counts(cache);
  return {static_cast<double>(after.first - before.first),
          static_cast<double>(after.second - before.second)};
}

void BM_EvaluateAfterOneEdit(benchmark::State& state) {
  int width = 120;
  auto [hits, rebuilt] = timeEdits(
      state, hundredShapes(),
      [&](const NodePtr& n) { return n->with("source", plate(++width % 50 + 100, 90)); },
      [](const EvaluationCache& c) {
        return std::pair{c.hits, c.misses};
      });
  state.counters["hits_per_eval"] = hits;
  state.counters["rebuilt_per_eval"] = rebuilt;
}
BENCHMARK(BM_EvaluateAfterOneEdit)->Unit(benchmark::kMillisecond);

// 30 boxes and, beside each, loose plates that meet: a base with a wall standing on its edge
// (jointed by itself) and a plate standing across the base (slotted), every joint found anew.
Json loosePlate(double w, double h) {
  return Json{{"kind", "polygon"}, {"outer", toJson(rectRing(w, h))}};
}

// Thirty groups of four nodes on a grid of 6 columns by 5 rows, 400 by 300 apart, which keeps the
// plates of one group away from the next.
Model boxesAndPlates() {
  Model m{newDocument(materialPreset("ply-3"), defaultFit(), "Taller"), {}};
  m.doc = m.doc->withField("autoFinger", true);
  for (int i = 0; i < 30; ++i) {
    const double x = (i % 6) * 400.0, y = (i / 6) * 300.0;
    m.doc = addChild(m.doc, m.doc->rootId(),
                     makeShapeNode("Caja", Json{{"kind", "box"}, {"params", Json::object()}},
                                   makeFrame({x, y, 0}, {1, 0, 0}, {0, 0, 1})));
    NodePtr base = makeShapeNode("Base", loosePlate(120, 80),
                                 makeFrame({x + 220, y, 0}, {1, 0, 0}, {0, 0, 1}));
    // Its first axis runs along y and its normal along x, so the plate stands upright on the
    // base's edge at x + 220. Its 80 width matches the base's 80 depth.
    NodePtr wall = makeShapeNode("Pared", loosePlate(80, 60),
                                 makeFrame({x + 220, y, 0}, {0, 1, 0}, {1, 0, 0}));
    // Stands halfway along the base, which spans x + 220 to x + 340. It runs from y + 10 to y +
    // 70, inside the base's depth, and from z = -10 to 30, so it passes through the base.
    NodePtr across = makeShapeNode("Cruce", loosePlate(60, 40),
                                   makeFrame({x + 280, y + 10, -10}, {0, 1, 0}, {1, 0, 0}));
    if (i == 17) m.edited = across->id();
    for (const NodePtr& n : {base, wall, across}) m.doc = addChild(m.doc, m.doc->rootId(), n);
  }
  return m;
}

void BM_BoxesAndPlatesCold(benchmark::State& state) {
  Model m = boxesAndPlates();
  size_t parts = 0, crossings = 0;
  for (auto _ : state) {
    EvaluationCache cache;
    EvaluateOptions options;
    options.cache = &cache;
    // The assembly is kept in a variable because two of its sizes are read, where BM_EvaluateCold
    // needs only one.
    Assembly a = evaluateDocument(m.doc, options);
    parts = a.parts.size();
    crossings = a.crossings.size();
  }
  state.counters["parts"] = static_cast<double>(parts);
  state.counters["crossings"] = static_cast<double>(crossings);
}
BENCHMARK(BM_BoxesAndPlatesCold)->Unit(benchmark::kMillisecond);

void BM_BoxesAndPlatesAfterOneEdit(benchmark::State& state) {
  int height = 40;
  auto [hits, misses] = timeEdits(
      state, boxesAndPlates(),
      [&](const NodePtr& n) { return n->with("source", loosePlate(60, ++height % 10 + 40)); },
      [](const EvaluationCache& c) {
        // These are the joint cache's own counters, separate from the hits and misses that
        // BM_EvaluateAfterOneEdit reads.
        return std::pair{c.joints.hits, c.joints.misses};
      });
  state.counters["joint_hits_per_eval"] = hits;
  state.counters["joint_misses_per_eval"] = misses;
}
BENCHMARK(BM_BoxesAndPlatesAfterOneEdit)->Unit(benchmark::kMillisecond);

// The catalogue's default box (fixed lid, 3 mm, clearance 0.1): six finger-jointed panels.
void BM_EvaluateDefaultBoxCold(benchmark::State& state) {
  Document doc = newDocument(materialPreset("ply-3"), defaultFit(), "Caja");
  doc = addChild(doc, doc->rootId(),
                 makeShapeNode("Caja", Json{{"kind", "box"}, {"params", Json::object()}}));
  size_t parts = 0;
  for (auto _ : state) {
    EvaluationCache cache;
    EvaluateOptions options;
    options.cache = &cache;
    parts = evaluateDocument(doc, options).parts.size();
  }
  state.counters["parts"] = static_cast<double>(parts);
}
BENCHMARK(BM_EvaluateDefaultBoxCold)->Unit(benchmark::kMillisecond);

// A rename gives a new document record whose nodes are all cached: what is left is the assembly.
void BM_ViewAfterRename(benchmark::State& state) {
  Model m = hundredShapes();
  ViewEvaluator view;
  // Evaluated once before the loop, so the timed calls find the nodes already known to this
  // evaluator.
  view.evaluateForView(m.doc, {}, false);
  Document doc = m.doc;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The counter makes every name new, so no iteration sees the document record of the one
    // before.
    doc = doc->withField("name", "Banco " + std::to_string(++n));
    state.ResumeTiming();
    benchmark::DoNotOptimize(view.evaluateForView(doc, {}, false));
  }
}
BENCHMARK(BM_ViewAfterRename)->Unit(benchmark::kMillisecond);

// The text the page receives for one view result: every part with its content hashes.
void BM_ViewResultText(benchmark::State& state) {
  Model m = hundredShapes();
  ViewEvaluator view;
  // The result is made once, outside the loop, which leaves only the writing of the text to be
  // timed.
  ViewResultPtr result = view.evaluateForView(m.doc, {}, false);
  size_t bytes = 0;
  for (auto _ : state) bytes = viewResultText(*result, false).size();
  state.counters["kbytes"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_ViewResultText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varkel::bench

BENCHMARK_MAIN();
