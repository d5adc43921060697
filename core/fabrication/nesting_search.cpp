// The outline search: layouts by no-fit polygons under several orders and rules, then random
// changes of part order and turns kept while they do not lose ground, within a time budget.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "fabrication/nesting_plan.h"

namespace varkel::nesting {

namespace {

// Tries in a row without a better layout after which the search gives up.
constexpr int kPatience = 40;
// Outlines above these sizes are not searched.
constexpr int kMaxPieceVertices = 4000;
constexpr int kMaxJobVertices = 200000;
// Seconds between two progress reports.
constexpr double kReportEvery = 0.1;

struct Genome {
  std::vector<int> order;
  std::vector<int> poses;  // per piece: −1 for any turn, or the one pose to use
  int rule = 0;
};

// What the search steers by: fewer unplaced parts, fewer sheets, then less on the last sheet, so
// that a layout whose last sheet is nearly empty counts as nearly one sheet shorter.
std::tuple<size_t, size_t, double> pressure(const Job& job, const Plan& plan) {
  double last = 0;
  if (!plan.sheets.empty()) {
    for (const PlacedItem& item : plan.sheets.back()) last += job.pieces[item.piece].area;
  }
  return {plan.unplaced.size(), plan.sheets.size(), last};
}

std::vector<int> orderBy(const Job& job, double (*key)(const Piece&)) {
  std::vector<int> order(job.pieces.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return key(job.pieces[a]) > key(job.pieces[b]); });
  return order;
}

// No layout can use fewer sheets than the placed area needs.
size_t sheetBound(const Job& job, const Plan& plan) {
  double area = 0;
  for (const std::vector<PlacedItem>& sheet : plan.sheets) {
    for (const PlacedItem& item : sheet) area += job.pieces[item.piece].area;
  }
  const double usable = job.usableW * job.usableH;
  return usable > 0 ? static_cast<size_t>(std::ceil(area / usable - 1e-9)) : 0;
}

Genome mutated(const Genome& g, const Job& job, std::mt19937& rng) {
  Genome out = g;
  const int n = static_cast<int>(out.order.size());
  auto pick = [&](int bound) { return static_cast<int>(rng() % static_cast<unsigned>(bound)); };
  const int kind = pick(10);
  if (kind < 5 && n > 1) {
    std::swap(out.order[pick(n)], out.order[pick(n)]);
  } else if (kind < 8 && n > 1) {
    const int from = pick(n), to = pick(n);
    const int piece = out.order[from];
    out.order.erase(out.order.begin() + from);
    out.order.insert(out.order.begin() + to, piece);
  } else if (kind < 9 && job.allowRotate && n > 0) {
    out.poses[pick(n)] = pick(5) - 1;
  } else {
    out.rule = pick(NfpEngine::kRules);
  }
  return out;
}

}  // namespace

Plan improveWithOutlines(const Job& job, Plan best, const SearchSettings& settings) {
  if (job.pieces.empty() || job.usableW <= 0 || job.usableH <= 0) return best;
  // One outline with a huge number of points would hold a single step of the search far beyond
  // any budget; such jobs keep the box layouts.
  int total = 0;
  for (const Piece& piece : job.pieces) {
    if (piece.vertices > kMaxPieceVertices) return best;
    total += piece.vertices;
  }
  if (total > kMaxJobVertices) return best;
  NfpEngine engine(job);
  bool cancelled = false;
  double lastReport = settings.start;
  auto report = [&](double now) {
    if (!settings.progress || cancelled) return;
    NestingProgress p;
    const double span = settings.deadline - settings.start;
    p.fraction = span > 0 ? std::clamp((now - settings.start) / span, 0.0, 1.0) : 1;
    p.sheets = static_cast<int>(best.sheets.size());
    p.unplaced = static_cast<int>(best.unplaced.size());
    if (!settings.progress(p)) cancelled = true;
  };
  const std::function<bool()> stop = [&]() {
    if (cancelled) return true;
    const double now = settings.clock();
    if (now >= settings.deadline) return true;
    if (now - lastReport >= kReportEvery) {
      lastReport = now;
      report(now);
    }
    return cancelled;
  };
  auto consider = [&](const Plan& plan) {
    if (betterPlan(plan, best, settings.remnant)) best = plan;
  };

  // Largest outlines first, so rings and frames are down before the parts that fit inside them.
  std::vector<std::vector<int>> orders = {
      orderBy(job, [](const Piece& p) { return p.area; }),
      orderBy(job, [](const Piece& p) { return std::max(p.pose[0].w, p.pose[0].h); }),
  };
  if (!settings.search) orders.resize(1);
  Genome current;
  std::optional<Plan> currentPlan;
  for (const std::vector<int>& order : orders) {
    for (int rule = 0; rule < NfpEngine::kRules; ++rule) {
      std::optional<Plan> plan = engine.layout(order, {}, rule, stop);
      if (!plan) {
        report(settings.clock());
        return best;
      }
      consider(*plan);
      if (!currentPlan || pressure(job, *plan) < pressure(job, *currentPlan)) {
        current = Genome{order, std::vector<int>(job.pieces.size(), -1), rule};
        currentPlan = std::move(plan);
      }
    }
  }
  if (settings.search && currentPlan) {
    std::mt19937 rng(20261216);
    auto bestPressure = pressure(job, *currentPlan);
    int idle = 0;
    while (idle < kPatience &&
           !(best.unplaced.empty() && best.sheets.size() <= sheetBound(job, best))) {
      const Genome next = mutated(current, job, rng);
      std::optional<Plan> plan = engine.layout(next.order, next.poses, next.rule, stop);
      if (!plan) break;
      consider(*plan);
      const auto p = pressure(job, *plan);
      if (p <= pressure(job, *currentPlan)) {
        current = next;
        currentPlan = std::move(plan);
      }
      if (p < bestPressure) {
        bestPressure = p;
        idle = 0;
      } else {
        ++idle;
      }
    }
  }
  report(settings.clock());
  return best;
}

}  // namespace varkel::nesting
