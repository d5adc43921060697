// Figures drawn as seven-segment strokes: the engraved part numbers and the calibration strip's
// slot numbers.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "kernel/geometry.h"

namespace varkel {

struct SegmentTextOptions {
  double size = 4;            // figure height
  double ratio = 0.55;        // cell width / height
  std::optional<double> gap;  // 0.28 × size when absent
  double rotate = 0;          // radians, about the origin
};

// Two-point strokes of digits, "-", ".", "," and spaces; other characters are skipped.
// `origin` is the lower-left corner of the first cell.
std::vector<Polyline> segmentText(std::string_view text, Vec2 origin,
                                  const SegmentTextOptions& options = {});
double segmentTextWidth(std::string_view text, const SegmentTextOptions& options = {});

}  // namespace varkel
