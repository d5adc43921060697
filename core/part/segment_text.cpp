/*
 * Turns a text into straight strokes by walking it character by character, looking up the segments
 * of each figure and handing them on in unit-cell coordinates with the advance so far. Drawing and
 * measuring go through the same walk, so both use the same advances. When a stroke is placed it is
 * scaled first, then shifted by the advance, then rotated about the origin.
 */
#include "part/segment_text.h"

#include <algorithm>
#include <cmath>

namespace varkel {
namespace {

struct Segment {
  Vec2 from, to;
};

// Unit cell, x to the right, y up.
Segment segmentByLetter(char letter) {
  switch (letter) {
    case 'a':
      return {{0, 1}, {1, 1}};
    case 'b':
      return {{1, 1}, {1, 0.5}};
    case 'c':
      return {{1, 0.5}, {1, 0}};
    case 'd':
      return {{0, 0}, {1, 0}};
    case 'e':
      return {{0, 0.5}, {0, 0}};
    case 'f':
      return {{0, 1}, {0, 0.5}};
    default:
      return {{0, 0.5}, {1, 0.5}};  // g
  }
}

// Segments of a figure in drawing order; null for characters that are not figures.
const char* segmentLetters(char c) {
  static constexpr const char* kDigits[] = {"abcdef", "bc",     "abged", "abgcd",   "fgbc",
                                            "afgcd",  "afgedc", "abc",   "abcdefg", "abcdfg"};
  if (c >= '0' && c <= '9') return kDigits[c - '0'];
  if (c == '-') return "g";
  return nullptr;
}

struct TextMetrics {
  double cell = 0;  // cell width
  double gap = 0;
};

TextMetrics metricsOf(const SegmentTextOptions& options) {
  // With the default options the cell is 4 × 0.55 = 2.2 wide and the gap 0.28 × 4 = 1.12.
  return TextMetrics{options.size * options.ratio, options.gap.value_or(0.28 * options.size)};
}

// Walks the text; `draw` receives each stroke in cell units with the running advance.
template <typename Draw>
double layOutText(std::string_view text, const TextMetrics& m, Draw&& draw) {
  double advance = 0;
  for (char c : text) {
    if (c == '.' || c == ',') {
      draw(Segment{{0, 0}, {0.34, 0}}, advance);
      advance += m.cell * 0.45 + m.gap;
    } else if (c == ' ') {
      advance += m.cell * 0.6 + m.gap;
    } else if (const char* letters = segmentLetters(c)) {
      for (const char* l = letters; *l; ++l) draw(segmentByLetter(*l), advance);
      advance += m.cell + m.gap;
    }
  }
  // A character that matched no branch added neither stroke nor advance, so skipping it leaves no
  // blank.
  return advance;
}

}  // namespace

std::vector<Polyline> segmentText(std::string_view text, Vec2 origin,
                                  const SegmentTextOptions& options) {
  const TextMetrics m = metricsOf(options);
  const double cosA = std::cos(options.rotate);
  const double sinA = std::sin(options.rotate);
  auto place = [&](Vec2 cellPoint, double advance) {
    const double x = cellPoint.x * m.cell + advance;
    const double y = cellPoint.y * options.size;
    return Vec2{origin.x + x * cosA - y * sinA, origin.y + x * sinA + y * cosA};
  };
  std::vector<Polyline> strokes;
  layOutText(text, m, [&](const Segment& s, double advance) {
    strokes.push_back(Polyline{place(s.from, advance), place(s.to, advance)});
  });
  return strokes;
}

double segmentTextWidth(std::string_view text, const SegmentTextOptions& options) {
  const TextMetrics m = metricsOf(options);
  const double advance = layOutText(text, m, [](const Segment&, double) {});
  // Takes off the gap after the last character: "10" with the default options is 2 × 3.32 − 1.12 =
  // 5.52. An empty text would give −1.12, hence the floor at zero.
  return std::max(0.0, advance - m.gap);
}

}  // namespace varkel
