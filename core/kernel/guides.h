// Guides: the polylines a curved wall runs along. Checked, offset, measured and walked, with the
// stretches where they curve and how tightly.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "kernel/geometry.h"
#include "support/json.h"

namespace varkel {

struct Guide {
  std::vector<Vec2> points;
  bool closed = false;
};

// Most points a guide read from a file may hold.
inline constexpr size_t kMaxGuidePoints = 200000;

// One mitre vector per point: its projection on each neighbouring segment's left normal is 1.
// Throws SpineError below two points.
std::vector<Vec2> guideNormals(const Guide& guide);
// Every point moved along its mitre vector by the distance (to the left of travel when positive).
std::vector<Vec2> offsetGuide(const Guide& guide, double distance);
Guide offsetGuideOf(const Guide& guide, double distance);
double guideLength(const std::vector<Vec2>& points, bool closed);

struct GuideLocation {
  int index = 0;
  double t = 0;
};
// Where the arc length falls: segment and parameter; degenerate segments are skipped and the last
// segment is extended past the end.
GuideLocation locateOnGuide(const std::vector<Vec2>& points, bool closed, double s);
Vec2 pointOnGuide(const std::vector<Vec2>& points, bool closed, int index, double t);

// At most one problem text: the first failing check.
std::vector<std::string> guideProblems(const Guide& guide, double thickness);

struct ZoneOptions {
  double pitch = 0;
  double margin = 0;
  double cornerRadius = 0;
};
struct ArcInterval {
  double a = 0;
  double b = 0;
};
// The arc-length intervals (on the guide offset by `distance`) where a wall needs slits.
std::vector<ArcInterval> slitZones(const Guide& guide, double distance, const ZoneOptions& options);

struct GuideRadius {
  double radius = 0;
  bool sharp = false;
};
// The smallest radius of the guide and whether it has a sharp corner; nothing when it never turns.
std::optional<GuideRadius> guideMinRadius(const Guide& guide);

// Most folding segments an inset drops before it gives up.
inline constexpr int kMaxInsetFolds = 2000;

// The guide turned clockwise and offset inward by the distance, dropping segments that would fold.
// Throws SpineError past kMaxInsetFolds folds.
Guide insetGuide(const Guide& guide, double distance);

// The smallest radius at the vertices within [a, b] of the guide offset by `distance`; infinite
// when none turns there.
double tightestRadius(const Guide& guide, double distance, ArcInterval range, double cornerRadius);

// A guide record {points: [{x, y}], closed}; throws SpineError when it is not one, when it holds a
// coordinate that is not a finite number, or when it has more than kMaxGuidePoints points.
Guide guideFromJson(const Json& value);
Json toJson(const Guide& guide);

}  // namespace varkel
