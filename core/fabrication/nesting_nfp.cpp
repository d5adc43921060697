// Outline placement by no-fit polygons: each part goes to a corner of the free space that the
// parts already on a sheet leave for it, in any of four turns, holes of placed parts included.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "fabrication/nesting_plan.h"
#include "kernel/clipper_adapter.h"
#include "kernel/region_ops.h"

namespace varkel::nesting {

namespace {

// Clearances grow a little beyond half the spacing, so that rounding to the clipper's grid and
// sharing one outline between equal parts never bring two cuts closer than the spacing.
constexpr double kGrowthMargin = 5e-4;
// The free space is looked for in a frame this much wider; positions are then held to the frame.
constexpr double kFrameSlack = 1e-4;
constexpr double kFitTolerance = 1e-9;
constexpr double kSmallestPocket = 1e-2;  // mm²
constexpr double kSliver = 2e-3;          // mm
// Edge pairs one outline sum may sweep; beyond, hulls stand in for the outlines.
constexpr size_t kMaxQuads = 40000;
// A ring with more points than this whose hull adds little is represented by its hull.
constexpr size_t kHullMinPoints = 24;
constexpr double kHullExcess = 0.1;

double cross(Vec2 o, Vec2 a, Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

Ring convexHull(std::vector<Vec2> points) {
  std::sort(points.begin(), points.end(),
            [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  points.erase(std::unique(points.begin(), points.end(),
                           [](Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }),
               points.end());
  if (points.size() < 3) return points;
  Ring hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
    hull[k++] = points[i - 1];
  }
  hull.resize(k - 1);
  return hull;
}

// The sum of two convex counter-clockwise rings, their edges merged by direction from the lowest
// vertex of each.
Ring convexSum(const Ring& a, const Ring& b) {
  auto lowest = [](const Ring& r) {
    size_t k = 0;
    for (size_t i = 1; i < r.size(); ++i) {
      if (r[i].y < r[k].y || (r[i].y == r[k].y && r[i].x < r[k].x)) k = i;
    }
    return k;
  };
  const size_t n = a.size(), m = b.size(), ia = lowest(a), ib = lowest(b);
  auto at = [](const Ring& r, size_t start, size_t i) { return r[(start + i) % r.size()]; };
  Ring out;
  out.reserve(n + m);
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    const Vec2 p = at(a, ia, i), q = at(b, ib, j);
    out.push_back({p.x + q.x, p.y + q.y});
    const Vec2 pn = at(a, ia, i + 1), qn = at(b, ib, j + 1);
    const double c = (pn.x - p.x) * (qn.y - q.y) - (pn.y - p.y) * (qn.x - q.x);
    const size_t wasI = i, wasJ = j;
    if (c >= 0 && i < n) ++i;
    if (c <= 0 && j < m) ++j;
    if (i == wasI && j == wasJ) (i < n ? i : j) += 1;
  }
  return out;
}

bool isConvex(const Ring& ring) {
  const size_t n = ring.size();
  if (n < 3) return false;
  for (size_t i = 0; i < n; ++i) {
    if (cross(ring[i], ring[(i + 1) % n], ring[(i + 2) % n]) < 0) return false;
  }
  return true;
}

Ring translated(const Ring& ring, Vec2 d) {
  Ring out;
  out.reserve(ring.size());
  for (Vec2 p : ring) out.push_back({p.x + d.x, p.y + d.y});
  return out;
}

Vec2 moveBy(Vec2 p, Vec2 d) { return {p.x + d.x, p.y + d.y}; }

Ring reversed(Ring ring) {
  std::reverse(ring.begin(), ring.end());
  return ring;
}

Bounds2 boundsOfRings(const std::vector<Ring>& rings) {
  Bounds2 b{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const Ring& r : rings) {
    for (Vec2 p : r) {
      b = {std::min(b.minX, p.x), std::min(b.minY, p.y), std::max(b.maxX, p.x),
           std::max(b.maxY, p.y)};
    }
  }
  return b;
}

// One turn of (x, y) by a multiple of 90°.
Vec2 turnedBy(int rotation, Vec2 p) {
  switch (rotation) {
    case 90:
      return {-p.y, p.x};
    case 180:
      return {-p.x, -p.y};
    case 270:
      return {p.y, -p.x};
    default:
      return p;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

NfpEngine::NfpEngine(const Job& job) : job_(job), shapes_(job.pieces.size() * 4, -1) {}

int NfpEngine::shapeOf(int piece, int pose) {
  int& slot = shapes_[static_cast<size_t>(piece) * 4 + pose];
  if (slot >= 0) return slot;
  const Pose& p = job_.pieces[piece].pose[pose];
  const Vec2 toBox{-p.bounds.minX, -p.bounds.minY};
  std::vector<Region> cut;
  for (const Region& r : job_.pieces[piece].path->cut) {
    Region moved;
    for (Vec2 q : r.outer) moved.outer.push_back(moveBy(turnedBy(p.rotation, q), toBox));
    for (const Ring& hole : r.holes) {
      Ring h;
      for (Vec2 q : hole) h.push_back(moveBy(turnedBy(p.rotation, q), toBox));
      moved.holes.push_back(std::move(h));
    }
    cut.push_back(normalizeRegion(moved));
  }
  // Equal outlines in the same place share one shape, and so their no-fit polygons: copies of a
  // part, and turns that look the same (a rectangle at 180°).
  std::vector<std::vector<std::int64_t>> key;
  for (const Region& r : cut) {
    std::vector<const Ring*> rings{&r.outer};
    for (const Ring& h : r.holes) rings.push_back(&h);
    for (const Ring* ring : rings) {
      std::vector<std::int64_t> k;
      size_t start = 0;
      for (size_t i = 1; i < ring->size(); ++i) {
        const Vec2 a = (*ring)[i], b = (*ring)[start];
        if (a.x < b.x || (a.x == b.x && a.y < b.y)) start = i;
      }
      for (size_t i = 0; i < ring->size(); ++i) {
        const Vec2 q = (*ring)[(start + i) % ring->size()];
        k.push_back(std::llround(q.x * 1e6));
        k.push_back(std::llround(q.y * 1e6));
      }
      key.push_back(std::move(k));
    }
  }
  std::sort(key.begin(), key.end());
  auto found = shapeKeys_.find(key);
  if (found != shapeKeys_.end()) return slot = found->second;

  Shape shape;
  shape.w = p.w;
  shape.h = p.h;
  for (const Region& r : cut) {
    shape.area += regionArea(r);
    for (const Region& grown : offsetRegion(r, job_.spacing / 2 + kGrowthMargin)) {
      Region kept = normalizeRegion(grown);
      const double area = std::abs(signedArea(kept.outer));
      if (kept.outer.size() > kHullMinPoints) {
        Ring hull = convexHull(kept.outer);
        if (std::abs(signedArea(hull)) <= area * (1 + kHullExcess)) kept.outer = std::move(hull);
      }
      shape.clearance.push_back(std::move(kept));
    }
  }
  slot = static_cast<int>(shapeList_.size());
  shapeKeys_.emplace(std::move(key), slot);
  shapeList_.push_back(std::move(shape));
  return slot;
}

const NfpEngine::Nfp& NfpEngine::nfp(int fixed, int moving) {
  const auto key = std::make_pair(fixed, moving);
  auto found = nfps_.find(key);
  if (found != nfps_.end()) return found->second;
  Nfp out;
  for (const Region& a : shapeList_[fixed].clearance) {
    for (const Region& b : shapeList_[moving].clearance) {
      // Positions of the moving box where its outline meets the fixed one: the Minkowski sum of
      // the fixed outline and the moving one turned half round, which is the sum of the two
      // outlines filled with one copy of each shape.
      // A half turn keeps the ring counter-clockwise.
      Ring c;
      c.reserve(b.outer.size());
      for (Vec2 q : b.outer) c.push_back({-q.x, -q.y});
      const bool convex = isConvex(a.outer) && isConvex(c);
      if (convex) {
        out.rings.push_back(convexSum(a.outer, c));
      } else if (a.outer.size() * c.size() > kMaxQuads) {
        // Too many edge pairs to sweep: the hulls hold the outlines and stay clear of each other.
        out.rings.push_back(convexSum(convexHull(a.outer), convexHull(c)));
      } else {
        std::vector<Ring> parts = clipOutlineSum(c, a.outer);
        parts.push_back(translated(a.outer, c.front()));
        parts.push_back(translated(c, a.outer.front()));
        for (Ring& r : clipBoolean(ClipOp::kUnion, parts, {})) {
          // Pockets too small to hold a position are the clipper's rounding, not free room.
          if (signedArea(r) < 0 && -signedArea(r) < kSmallestPocket) continue;
          out.rings.push_back(std::move(r));
        }
      }
      // Inside a hole the moving outline is free where it crosses no edge of the hole; those
      // positions are taken back out of the blocked area by rings turned the other way.
      const Bounds2 mb = ringBounds(b.outer);
      for (const Ring& hole : a.holes) {
        const Bounds2 hb = ringBounds(hole);
        if (mb.maxX - mb.minX >= hb.maxX - hb.minX || mb.maxY - mb.minY >= hb.maxY - hb.minY) {
          continue;  // wider or taller than the hole: nowhere inside it
        }
        if (hole.size() * c.size() > kMaxQuads) continue;  // left closed rather than swept
        const Ring inside = orientRing(hole, true);
        const std::vector<Region> fits = regionsFromPaths(clipBoolean(
            ClipOp::kDifference, {translated(inside, c.front())}, clipOutlineSum(c, inside)));
        // Rounding leaves slivers along the edges where the outline only just cannot fit; a
        // slight erosion removes them and keeps every remaining position clear of the hole.
        for (const Region& fit : fits) {
          for (const Region& kept : offsetRegion(fit, -kSliver)) {
            out.rings.push_back(reversed(kept.outer));
            for (const Ring& h : kept.holes) out.rings.push_back(reversed(h));
          }
        }
      }
    }
  }
  out.box = boundsOfRings(out.rings);
  return nfps_.emplace(key, std::move(out)).first->second;
}

std::vector<int> NfpEngine::posesOf(int piece, int wanted) const {
  std::vector<int> poses;
  const int count = job_.allowRotate ? 4 : 1;
  for (int c = 0; c < count; ++c) {
    if (wanted >= 0 && wanted < count && c != wanted) continue;
    const Pose& p = job_.pieces[piece].pose[c];
    if (p.w > job_.usableW + kFitTolerance || p.h > job_.usableH + kFitTolerance) continue;
    poses.push_back(c);
  }
  return poses;
}

bool NfpEngine::better(const Spot& a, const Spot& b, const SheetState& sheet, int rule) const {
  auto key = [&](const Spot& s) {
    const Bounds2 nb{s.at.x, s.at.y, s.at.x + s.w, s.at.y + s.h};
    if (rule == kRuleLeft) return std::make_tuple(nb.maxX, nb.maxY, 0.0);
    if (rule == kRuleLow) return std::make_tuple(nb.maxY, nb.maxX, 0.0);
    Bounds2 all = nb;
    if (!sheet.items.empty()) {
      all = {std::min(all.minX, sheet.box.minX), std::min(all.minY, sheet.box.minY),
             std::max(all.maxX, sheet.box.maxX), std::max(all.maxY, sheet.box.maxY)};
    }
    return std::make_tuple((all.maxX - all.minX) * (all.maxY - all.minY), nb.minX, nb.minY);
  };
  const auto ka = key(a), kb = key(b);
  constexpr double eps = 1e-9;
  if (std::get<0>(ka) < std::get<0>(kb) - eps) return true;
  if (std::get<0>(ka) > std::get<0>(kb) + eps) return false;
  if (std::get<1>(ka) < std::get<1>(kb) - eps) return true;
  if (std::get<1>(ka) > std::get<1>(kb) + eps) return false;
  return std::get<2>(ka) < std::get<2>(kb) - eps;
}

std::optional<NfpEngine::Spot> NfpEngine::findSpot(SheetState& sheet, int piece, int pose,
                                                   int rule) {
  const Pose& p = job_.pieces[piece].pose[pose];
  const int moving = shapeOf(piece, pose);
  if (std::find(sheet.misses.begin(), sheet.misses.end(), moving) != sheet.misses.end()) {
    return std::nullopt;
  }
  // Where the box's lower-left corner may go so that the outline stays inside the margin frame.
  const double loX = job_.margin, hiX = job_.width - job_.margin - p.w;
  const double loY = job_.margin, hiY = job_.height - job_.margin - p.h;
  if (hiX < loX - kFitTolerance || hiY < loY - kFitTolerance) return std::nullopt;
  const Bounds2 frame{loX - kFrameSlack, loY - kFrameSlack, std::max(hiX, loX) + kFrameSlack,
                      std::max(hiY, loY) + kFrameSlack};
  std::vector<Ring> blocked;
  for (const SheetItem& item : sheet.items) {
    const Nfp& n = nfp(item.shape, moving);
    if (n.box.maxX + item.at.x <= frame.minX || n.box.minX + item.at.x >= frame.maxX ||
        n.box.maxY + item.at.y <= frame.minY || n.box.minY + item.at.y >= frame.maxY) {
      continue;
    }
    for (const Ring& r : n.rings) blocked.push_back(translated(r, item.at));
  }
  const Ring frameRing{{frame.minX, frame.minY},
                       {frame.maxX, frame.minY},
                       {frame.maxX, frame.maxY},
                       {frame.minX, frame.maxY}};
  const std::vector<Ring> free = blocked.empty()
                                     ? std::vector<Ring>{frameRing}
                                     : clipBoolean(ClipOp::kDifference, {frameRing}, blocked);
  std::optional<Spot> best;
  for (const Ring& ring : free) {
    for (Vec2 q : ring) {
      Spot s;
      s.pose = pose;
      s.w = p.w;
      s.h = p.h;
      s.shape = moving;
      s.at = {std::clamp(q.x, loX, std::max(hiX, loX)), std::clamp(q.y, loY, std::max(hiY, loY))};
      if (!best || better(s, *best, sheet, rule)) best = s;
    }
  }
  if (!best) sheet.misses.push_back(moving);
  return best;
}

void NfpEngine::put(SheetState& sheet, int piece, const Spot& spot) {
  const Shape& shape = shapeList_[spot.shape];
  const Bounds2 nb{spot.at.x, spot.at.y, spot.at.x + spot.w, spot.at.y + spot.h};
  sheet.box = sheet.items.empty()
                  ? nb
                  : Bounds2{std::min(sheet.box.minX, nb.minX), std::min(sheet.box.minY, nb.minY),
                            std::max(sheet.box.maxX, nb.maxX), std::max(sheet.box.maxY, nb.maxY)};
  sheet.items.push_back({piece, spot.pose, spot.shape, spot.at});
  sheet.used += shape.area;
}

bool NfpEngine::placeOn(std::vector<SheetState>& sheets, int piece, int wanted, int rule,
                        bool mayOpen) {
  // Turns that give the same outline (a disc, a rectangle half round) are tried once.
  std::vector<int> poses, seen;
  for (int pose : posesOf(piece, wanted)) {
    const int shape = shapeOf(piece, pose);
    if (std::find(seen.begin(), seen.end(), shape) != seen.end()) continue;
    seen.push_back(shape);
    poses.push_back(pose);
  }
  if (poses.empty()) return false;
  const double area = job_.pieces[piece].area;
  const double usable = job_.usableW * job_.usableH;
  const size_t open = sheets.size();
  for (size_t si = 0; si < open + (mayOpen ? 1 : 0); ++si) {
    SheetState empty;
    SheetState& sheet = si < open ? sheets[si] : empty;
    if (sheet.used + area > usable + kFitTolerance) continue;
    std::optional<Spot> best;
    for (int pose : poses) {
      std::optional<Spot> s = findSpot(sheet, piece, pose, rule);
      if (s && (!best || better(*s, *best, sheet, rule))) best = s;
    }
    if (!best) continue;
    if (si == open) sheets.emplace_back();
    put(sheets[si], piece, *best);
    return true;
  }
  return false;
}

Plan NfpEngine::toPlan(const std::vector<SheetState>& sheets, std::vector<int> unplaced) const {
  Plan plan;
  for (const SheetState& sheet : sheets) {
    std::vector<PlacedItem> items;
    for (const SheetItem& item : sheet.items) {
      items.push_back(placeAt(job_, item.piece, item.pose, item.at.x, item.at.y));
    }
    plan.sheets.push_back(std::move(items));
  }
  plan.unplaced = std::move(unplaced);
  return plan;
}

std::optional<Plan> NfpEngine::layout(const std::vector<int>& order, const std::vector<int>& poses,
                                      int rule, const std::function<bool()>& stop) {
  std::vector<SheetState> sheets;
  std::vector<int> unplaced;
  for (int piece : order) {
    if (stop && stop()) return std::nullopt;
    const int wanted = poses.empty() ? -1 : poses[piece];
    if (!placeOn(sheets, piece, wanted, rule, true) &&
        (wanted < 0 || !placeOn(sheets, piece, -1, rule, true))) {
      unplaced.push_back(piece);
    }
  }
  // The last sheet is emptied into the gaps of the earlier ones whenever all of it fits there.
  while (sheets.size() > 1) {
    if (stop && stop()) break;
    std::vector<SheetState> trial(sheets.begin(), sheets.end() - 1);
    std::vector<SheetItem> moving = sheets.back().items;
    std::stable_sort(moving.begin(), moving.end(), [&](const SheetItem& a, const SheetItem& b) {
      return job_.pieces[a.piece].area > job_.pieces[b.piece].area;
    });
    bool all = true;
    for (const SheetItem& item : moving) {
      if (!placeOn(trial, item.piece, -1, rule, false)) {
        all = false;
        break;
      }
    }
    if (!all) break;
    sheets = std::move(trial);
  }
  return toPlan(sheets, std::move(unplaced));
}

}  // namespace varkel::nesting
