// Crossing layout: the intersection line of two mid-planes, each plate's chord along it, and the
// slots each mode cuts.
#include "joinery/crossings.h"

#include <algorithm>
#include <cmath>

#include "joinery/finger_joints.h"
#include "kernel/frame.h"
#include "model/part_paths.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// One plate seen along the intersection line, in its own plane.
struct PlateOnLine {
  Vec2 p;         // the line's point
  Vec2 c;         // the line's unit direction
  double s0 = 0;  // its longest chord along the line
  double s1 = 0;
  double lowest = 0;  // the outline's extent along the line
  double highest = 0;
  const Region* region = nullptr;
};

// Projects the world line into the part's plane and measures it by s, the distance from `point`
// along `dir`. The line lies in both mid-planes, so projecting keeps its scale and the s values of
// the two plates can be compared directly. Gives nothing when the line stands upright on the plate
// or misses its material.
std::optional<PlateOnLine> onLine(const FlatPart& part, Vec3 point, Vec3 dir) {
  PlateOnLine plate;
  const LocalPoint local = worldToFrame(part.frame, point);
  plate.p = {local.x, local.y};
  const Vec2 c{dot3(dir, part.frame.u), dot3(dir, part.frame.v)};
  if (length2(c) < 1e-6) return std::nullopt;
  plate.c = normalize2(c);
  plate.region = &part.nominal;
  std::vector<Interval> chords = lineChords(part.nominal, plate.p, plate.c);
  if (chords.empty()) return std::nullopt;
  // A notch or hole splits the line into several chords; only the longest one takes part in the
  // layout.
  const Interval longest = *std::max_element(
      chords.begin(), chords.end(),
      [](const Interval& x, const Interval& y) { return x.second - x.first < y.second - y.first; });
  plate.s0 = longest.first;
  plate.s1 = longest.second;
  // Taken over every outline vertex, also those off the line, so that a half-lap slot can run past
  // the whole outline and not just past the chord.
  plate.lowest = INFINITY;
  plate.highest = -INFINITY;
  for (Vec2 q : part.nominal.outer) {
    const double s = dot2(sub2(q, plate.p), plate.c);
    plate.lowest = std::min(plate.lowest, s);
    plate.highest = std::max(plate.highest, s);
  }
  return plate;
}

// The rectangle p + c·s ± (width/2)·perpendicular, s from `from` to `to`, counter-clockwise.
Ring slotRing(const PlateOnLine& plate, double from, double to, double width) {
  // `from` must be below `to`, or the ring turns clockwise.
  const Vec2 across = scale2(perp2(plate.c), width / 2);
  auto at = [&](double s, double side) {
    return add2(add2(plate.p, scale2(plate.c, s)), scale2(across, side));
  };
  return {at(from, -1), at(to, -1), at(to, 1), at(from, 1)};
}

// The points at O a little beyond the slot's sides, both in the plate: the slot leaves material.
bool roomAround(const PlateOnLine& plate, double at, double width) {
  const Vec2 centre = add2(plate.p, scale2(plate.c, at));
  // For a slot 4 wide the two probes stand 3 from its centre line, 1 beyond each side.
  const Vec2 off = scale2(perp2(plate.c), width / 2 + 1);
  return insideRegion(*plate.region, add2(centre, off)) &&
         insideRegion(*plate.region, sub2(centre, off));
}

}  // namespace

std::optional<CrossLayout> crossLayout(const FlatPart& a, const FlatPart& b,
                                       const CrossOptions& options, const Box3* boxA,
                                       const Box3* boxB) {
  const Box3 ba = boxA ? *boxA : partBox(a);
  const Box3 bb = boxB ? *boxB : partBox(b);
  if (!boxesMeet(ba, bb)) return std::nullopt;
  const double cosine = dot3(a.frame.n, b.frame.n);
  // Must come before the line is computed: parallel normals have no cross product to normalise. At
  // the limit of 0.999 the sine, which is also det below, is still about 0.045.
  if (std::fabs(cosine) > kParallelLimit) return std::nullopt;

  // Where the two mid-planes meet: direction na × nb, and the point of the line nearest the
  // world origin (the third plane c·x = 0 fixes it).
  const Vec3 na = a.frame.n, nb = b.frame.n;
  const Vec3 c = normalize3(cross3(na, nb));
  // The frame's origin lies on one face of the plate, so its mid-plane is half a thickness further
  // along the normal.
  const double da = dot3(na, a.frame.origin) + a.thickness / 2;
  const double db = dot3(nb, b.frame.origin) + b.thickness / 2;
  const double det = dot3(na, cross3(nb, c));
  const Vec3 p = scale3(add3(scale3(cross3(nb, c), da), scale3(cross3(c, na), db)), 1 / det);

  std::optional<PlateOnLine> pa = onLine(a, p, c);
  std::optional<PlateOnLine> pb = onLine(b, p, c);
  if (!pa || !pb) return std::nullopt;
  // The stretch both plates cover: chords 0..100 and 40..140 give T = 40 and E = 100, a common
  // length of 60.
  const double T = std::max(pa->s0, pb->s0), E = std::min(pa->s1, pb->s1);
  if (E - T < kMinCrossLength) return std::nullopt;
  const double theta = std::acos(std::clamp(cosine, -1.0, 1.0));
  // With T = 40, E = 100 and meet 0.5 the slots meet at 70. The clamp keeps the meeting point off
  // the ends, so meet 0 gives 43.
  const double O = T + (E - T) * std::clamp(options.meet, 0.05, 0.95);
  // The clearance is the total play: it is added once to each width, half on either side.
  const double k = options.clearance;
  const double widthA = crossSlotWidth(a.thickness, b.thickness, theta) + k;
  const double widthB = crossSlotWidth(b.thickness, a.thickness, theta) + k;

  CrossLayout out{a.id, b.id, E - T, theta, std::nullopt, std::nullopt};
  const std::string& mode = options.mode;
  if (mode == "free") return out;
  if (mode == "carve") {
    const bool toB = options.owner == "b";
    const PlateOnLine& r = toB ? *pb : *pa;
    // An imprint that reaches the end of the receiver's chord runs on past it, so no sliver is
    // left at the edge; elsewhere it stops half a clearance beyond the other plate. Without an
    // owner the cut goes to a.
    const double from = std::fabs(T - r.s0) <= 1e-6 ? r.s0 - SLOT_OVERRUN : T - k / 2;
    const double to = std::fabs(E - r.s1) <= 1e-6 ? r.s1 + SLOT_OVERRUN : E + k / 2;
    (toB ? out.slotB : out.slotA) = slotRing(r, from, to, toB ? widthB : widthA);
    return out;
  }
  // Free and carve have returned by now, so neither needs this room. The remaining modes test both
  // plates, even when only one is cut.
  if (!roomAround(*pa, O, widthA) || !roomAround(*pb, O, widthB)) return std::nullopt;

  if (mode == "tenon") {
    // How far the receiver's chord extends beyond the common stretch, at its tighter end. Chords
    // 0..100 and 20..80 give a margin of 20 for the first plate and 0 for the second, so only the
    // first can hold a closed mortise.
    auto margin = [&](const PlateOnLine& q) { return std::min(T - q.s0, q.s1 - E); };
    bool bFirst = options.owner == "b" || (options.owner != "a" && margin(*pb) > margin(*pa));
    // The owner is a preference here: if its margin is below 1, the other plate is tried before
    // giving up.
    for (bool toB : {bFirst, !bFirst}) {
      const PlateOnLine& r = toB ? *pb : *pa;
      if (margin(r) < 1) continue;
      (toB ? out.slotB : out.slotA) = slotRing(r, T - k / 2, E + k / 2, toB ? widthB : widthA);
      return out;
    }
    return std::nullopt;
  }
  // Picks the ends to cut from: when true a is cut from its low end and b from its high end,
  // otherwise the reverse. Slot and lap modes share it.
  const bool P = T - pa->s0 <= pb->s1 - E;
  if (mode == "slot") {
    const bool toB = options.owner == "b" || (options.owner != "a" && !P);
    const PlateOnLine& r = toB ? *pb : *pa;
    const bool fromOwnStart = toB != P;
    const double from = fromOwnStart ? r.s0 - SLOT_OVERRUN : T;
    const double to = fromOwnStart ? E : r.s1 + SLOT_OVERRUN;
    // The slot takes the whole common stretch, so the material beyond its closed end is all that
    // holds the plate together there; less than 1 refuses the layout.
    const double left = fromOwnStart ? r.s1 - E : T - r.s0;
    if (left < 1) return std::nullopt;
    (toB ? out.slotB : out.slotA) = slotRing(r, from, to, toB ? widthB : widthA);
    return out;
  }
  // A half-lap: each plate is slotted from its own outline to the meeting point, from opposite
  // sides, so the two slots meet at O with the clearance between their ends.
  if (P) {
    // With O = 70 and a clearance of 0.2 this slot ends at 70.1 and b's begins at 69.9.
    out.slotA = slotRing(*pa, std::min(pa->s0, pa->lowest) - SLOT_OVERRUN, O + k / 2, widthA);
    out.slotB = slotRing(*pb, O - k / 2, std::max(pb->s1, pb->highest) + SLOT_OVERRUN, widthB);
  } else {
    out.slotA = slotRing(*pa, O - k / 2, std::max(pa->s1, pa->highest) + SLOT_OVERRUN, widthA);
    out.slotB = slotRing(*pb, std::min(pb->s0, pb->lowest) - SLOT_OVERRUN, O + k / 2, widthB);
  }
  return out;
}

namespace {

// An exact comparison, point by point in order: the same shape started at another vertex counts as
// changed and only costs a new layout.
bool sameRegion(const Region& x, const Region& y) {
  return x.outer == y.outer && x.holes == y.holes;
}

}  // namespace

bool samePlacedOutline(const FlatPartPtr& before, const FlatPartPtr& now) {
  if (before == now) return true;
  return before->thickness == now->thickness && framesIdentical(before->frame, now->frame) &&
         sameRegion(before->nominal, now->nominal);
}

std::vector<CrossLayout> autoCrossings(const std::vector<FlatPartPtr>& parts,
                                       const AutoCrossOptions& options, CrossingCache* cache) {
  const std::vector<Box3> boxes = partBoxes(parts, options.boxes);
  std::vector<std::string> nodes;
  nodes.reserve(parts.size());
  for (const FlatPartPtr& p : parts) nodes.push_back(nodePartOf(p->id));
  const std::vector<std::string> paths = declaredCheckPaths(parts, options.declared);
  const CrossOptions cross{options.clearance, options.mode, options.meet, options.owner};
  // Every option that crossLayout reads must be in here, or a changed option would bring back
  // stale results. The declared pairs can stay out because they are tested before the lookup.
  const std::string signature = jsNumber(options.clearance) + "|" + options.mode + "|" +
                                jsNumber(options.meet) + "|" + options.owner;
  const size_t pass = cache ? ++cache->passes : 0;
  std::vector<CrossLayout> out;
  for (auto [i, j] : sweepPairs(boxes)) {
    const FlatPartPtr& a = parts[i];
    const FlatPartPtr& b = parts[j];
    if (nodes[i] == nodes[j]) continue;
    if (!paths.empty() && options.declared.count(pairKey(paths[i], paths[j]))) continue;
    if (!cache) {
      if (auto result = crossLayout(*a, *b, cross, &boxes[i], &boxes[j])) {
        out.push_back(std::move(*result));
      }
      continue;
    }
    // A pair met for the first time gets an empty entry, recognised below by its null `a`.
    CrossingCache::Entry& entry = cache->entries[pairCacheKey(a->id, b->id)];
    if (entry.a && entry.signature == signature && samePlacedOutline(entry.a, a) &&
        samePlacedOutline(entry.b, b)) {
      ++cache->hits;
    } else {
      // An empty result is kept too, so a pair that does not cross is not laid out again until it
      // changes.
      entry = {a, b, signature, crossLayout(*a, *b, cross, &boxes[i], &boxes[j]), 0};
      ++cache->misses;
    }
    entry.pass = pass;
    if (entry.result) out.push_back(*entry.result);
  }
  // Drops pairs that this pass did not reach, such as those whose part is gone, whose boxes moved
  // apart or which have since been declared.
  if (cache) std::erase_if(cache->entries, [pass](const auto& e) { return e.second.pass != pass; });
  return out;
}

std::optional<Region> voidCarveSlot(const FlatPart& part, const FlatPart& voidPart) {
  // The part is a and the void is b, so the cut lands in slotA; the default clearance of 0 adds no
  // play.
  CrossOptions carve;
  carve.mode = "carve";
  carve.owner = "a";
  std::optional<CrossLayout> layout = crossLayout(part, voidPart, carve);
  if (!layout || !layout->slotA) return std::nullopt;
  return makeRegion(*layout->slotA);
}

}  // namespace varkel
