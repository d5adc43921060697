// Numbers groups of identical parts and engraves each number in a seven-segment figure.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kernel/geometry.h"
#include "kernel/vec.h"
#include "part/flat_part.h"
#include "part/part_memo.h"
#include "part/segment_text.h"

namespace varkel {

// Label figure heights and the clear margin around a figure (mm); the spot search grid.
inline constexpr double kLabelMaxHeight = 4;
inline constexpr double kLabelMinHeight = 2.2;
inline constexpr double kLabelMargin = 1.2;
inline constexpr int kLabelGrid = 12;

struct PartGroup {
  int n = 0;      // 1 for the group with the largest part area
  int count = 0;  // parts in the group
  std::string key;
};

// Material, thickness, outline, holes and open cuts at 0.01 mm: equal keys mean parts that
// can be cut from the same drawing. A part turned within its plane gets a different key.
std::string partIdentityKey(const FlatPart& part);

// FNV-1a over the UTF-16 units of the texts sorted by code units, in base 36.
std::string hashTextList(std::vector<std::string> texts);

// Part id -> its group.
std::map<std::string, PartGroup> groupIdenticalParts(const std::vector<FlatPartPtr>& parts);

// Labels already laid out, by group key and number; an entry serves only the very outline it was
// made for. Finding a label spot is the costly step of numbering, and most evaluations repeat it.
// Identity keys are remembered too: writing every coordinate of every part as text is the costly
// step of grouping, and an edit leaves most parts as they were.
struct LabelMemo {
  struct Entry {
    Region outline;
    std::vector<Polyline> strokes;
  };
  std::unordered_map<std::string, Entry> entries;
  struct KeyEntry {
    std::string materialId;
    double thickness;
    Region outline;
    std::vector<Polyline> openCuts;
    std::shared_ptr<const std::string> key;  // one string for every part with these coordinates
  };
  std::unordered_map<std::string, KeyEntry> keys;  // by a fingerprint of the exact coordinates
  struct Known {
    std::shared_ptr<const std::string> key;
    size_t hash;
    double area;
  };
  RecordMemo<Known> byRecord;  // identity key and area of each record met
  struct KnownLabel {
    int n;
    std::vector<Polyline> strokes;
  };
  RecordMemo<KnownLabel> labelsByRecord;  // the label last drawn for a group's first record
  DerivedParts numbered;                  // numbered records, by number, count and label
  static constexpr size_t kMaxEntries = 4096;
};

// The parts in the same order with `number` set; with `engrave`, each group's label strokes
// are appended to `engrave`. A part that ends up unchanged is returned as the same record.
std::vector<FlatPartPtr> numberParts(const std::vector<FlatPartPtr>& parts, bool engrave,
                                     LabelMemo* memo = nullptr);

struct LabelSpot {
  Vec2 at;
  double room = 0;  // distance from `at` to the nearest edge of the outline or a hole
};

// The grid point inside the part with the most room around it; none when no grid point is
// inside.
std::optional<LabelSpot> bestLabelSpot(const Region& region);

// Strokes of number n centred on the best spot of the outline; empty when the figure would be
// smaller than kLabelMinHeight or would not fit the room.
std::vector<Polyline> labelStrokes(const Region& nominal, int n);

}  // namespace varkel
