// Straight edges of placed parts and the edges of two parts that meet at a shared corner line,
// where a finger joint can be cut without being declared.
#pragma once

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "joinery/finger_joints.h"
#include "kernel/vec.h"
#include "part/flat_part.h"
#include "part/part_box.h"

namespace varkel {

// How far an automatic joint's edge may stray from its outline.
inline constexpr double kAutoEdgeTolerance = 0.05;

struct StraightEdge {
  std::string id;  // part id + "#" + first outline segment, or part id + "@" + active span
  std::string nodeId, partId;
  int edgeIndex = 0;
  Vec3 a, b, mid;  // on the plate's mid-plane
  Vec3 dir;        // unit, a to b
  Vec3 inward;     // unit, in the plate, into the material
  Vec3 normal;
  double length = 0, thickness = 0;
};

struct PartEdgesOptions {
  std::optional<double> minLength;  // default max(3 · thickness, 8)
};

// The straight stretches of the part's outline that can take a joint: its declared active
// edges, else every supporting line of the outline merged into one extent. Memoised per outline.
std::vector<StraightEdge> partEdges(const FlatPart& part, const PartEdgesOptions& options = {});

struct AutoFingerOptions {
  double fingerWidth = 14;
  double minLength = 10;
  std::set<std::string> declared;  // pairKeys of part paths to skip
  double clearance = 0;
  double maxGap = 0.05;
  const std::vector<Box3>* boxes = nullptr;  // each part's partBox, when the caller has them
};

struct AutoFingerJoint {
  JointEdge a, b;  // in each part's plane, material on the left
  int fingers = 1;
  double dihedral = 0;
  double length = 0;
  double gap = 0;
};

// Automatic finger joints kept between passes, per pair of part ids.
struct AutoFingerCache {
  struct Entry {
    FlatPartPtr a, b;       // the parts they were found for
    std::string signature;  // the options they were found with
    std::vector<AutoFingerJoint> joints;
    size_t pass = 0;  // the last pass that met this pair
  };
  std::unordered_map<std::string, Entry> entries;  // by the two part ids joined by "\n"
  size_t hits = 0, misses = 0, passes = 0;
};

// Edges of non-parallel parts that share their outer corner line, longest first. Pairs come from
// a sweep of the parts' boxes. A pair whose two parts are unchanged since the last pass (same
// outline, active edges, thickness and frame) with the same options reuses its joints; the cache
// then holds the pairs of this pass only.
std::vector<AutoFingerJoint> autoFingerJoints(const std::vector<FlatPartPtr>& parts,
                                              const AutoFingerOptions& options = {},
                                              AutoFingerCache* cache = nullptr);

// The most a stretch of the outline strays from the ring, sampled at max(8, ceil(length)) + 1
// points; sampling stops once it strays beyond `limit`.
double strayFromRing(const Ring& ring, Vec2 from, Vec2 to, double limit = INFINITY);

}  // namespace varkel
