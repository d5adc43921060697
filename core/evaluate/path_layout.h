// Modules laid along a drawn curve: equal chords spaced so that they fill the curve exactly, and
// the frames that stand each module on its chord with its outer face outward.
#pragma once

#include <optional>
#include <vector>

#include "kernel/frame.h"
#include "kernel/vec.h"

namespace varkel {

// Bisection rounds of the gap search.
inline constexpr int kPathLayoutRounds = 60;

struct Chord {
  Vec2 a;
  Vec2 b;
};

struct PathLayout {
  std::vector<Chord> chords;  // the two ends of each module on the curve, in the sketch plane
  double gap = 0;             // along the curve, from one chord's end to the next chord's start
  bool fits = false;          // every requested module fits
  double minGap = 0;          // what tight left turns need so the modules' inner faces stay apart
};

// The curve walked by arc length: consecutive points closer than 1e-9 merged; a closed curve
// counter-clockwise and explicitly closed (its first point repeated at the end).
class ArcLengthPath {
 public:
  ArcLengthPath(const std::vector<Vec2>& points, bool closed);
  const std::vector<Vec2>& points() const { return points_; }
  double length() const { return lengths_.empty() ? 0 : lengths_.back(); }
  Vec2 pointAt(double s) const;
  // The first arc length after s at which the curve lies at straight-line distance d from
  // pointAt(s); nothing when the curve ends first. d <= 0 gives s.
  std::optional<double> nextAt(double s, double d) const;

 private:
  size_t segmentOf(double s) const;
  std::vector<Vec2> points_;
  std::vector<double> lengths_;  // cumulative, one per point
};

// `count` modules of `width` (floor, at least 1) along the curve; `depth` is the modules'
// thickness, which sets the gap tight left turns need.
PathLayout pathLayout(const std::vector<Vec2>& points, bool closed, double count, double width,
                      double depth);

struct LayoutFlips {
  bool height = false;  // the module grows to the other side of the sketch plane
  bool out = false;     // the outer face looks to the other side of the curve
};

// The world frame of each module: u along its chord, v up from the sketch plane, n outward; the
// module's anchor point (in its own frame) sits at the chord's midpoint.
std::vector<Frame> layoutFrames(const PathLayout& layout, const Frame& guide, Vec3 anchor,
                                LayoutFlips flips);

}  // namespace varkel
