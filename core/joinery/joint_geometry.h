// Geometry the joint layouts share: world boxes of parts and the sweep pairing them, chords of
// an outline along a line, points inside regions, round rings.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "joinery/finger_joints.h"
#include "kernel/vec.h"
#include "part/flat_part.h"
#include "part/part_box.h"

namespace varkel {

// The index pairs (i < j, ascending) of boxes that meet once each is grown by `grow`, found by
// sorting on min x and scanning only while the next box starts before the current one ends.
std::vector<std::pair<size_t, size_t>> sweepPairs(const std::vector<Box3>& boxes, double grow = 0);

// The parts' boxes: `given` when it holds one for each part, else each part's partBox.
std::vector<Box3> partBoxes(const std::vector<FlatPartPtr>& parts, const std::vector<Box3>* given);

// The id up to its last "/" (the whole id when it has none): parts sharing it come from the
// same node.
std::string nodePartOf(const std::string& partId);

// Each part's path, for looking its pairs up among `declared` (pair keys of part paths); empty
// when nothing is declared, so the lookups can be skipped.
std::vector<std::string> declaredCheckPaths(const std::vector<FlatPartPtr>& parts,
                                            const std::set<std::string>& declared);
// A pair's key in the automatic joints' caches: the two part ids joined by "\n".
std::string pairCacheKey(const std::string& a, const std::string& b);

// The stretches of the line p + dir·s that lie in the region, as [s0, s1] in increasing order:
// the line's crossings with every ring, sorted and taken in pairs.
std::vector<Interval> lineChords(const Region& region, Vec2 p, Vec2 dir);

// The distance from p to the nearest edge of the outline or of a hole.
double distanceToEdges(const Region& region, Vec2 p);
// The point of the ring nearest to p.
Vec2 nearestOnRing(const Ring& ring, Vec2 p);

// Inside the outline and outside every hole (a point on an edge counts as inside the outline and
// as inside a hole).
bool insideRegion(const Region& region, Vec2 p);

// The regular polygon of n points on the circle, the first at angle 0, counter-clockwise.
Ring circleRing(Vec2 centre, double diameter, int n);

}  // namespace varkel
