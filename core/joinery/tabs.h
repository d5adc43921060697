// Tabs and slots: a plate standing on, hanging under or passing through another gets a row of
// tabs that enter slots of the other.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kernel/region_ops.h"
#include "part/flat_part.h"
#include "part/part_box.h"

namespace varkel {

// How far a plate's edge may sit from the other plate's face and still stand on it.
inline constexpr double kTabTolerance = 0.6;
// Below this sine of the angle between them two plates are too close to parallel for tabs.
inline constexpr double kMinTabTilt = 0.2;
// Shortest edge that takes tabs.
inline constexpr double kMinTabEdge = 8;
// Most tabs one joint may ask for.
inline constexpr int kMaxTabCount = 20;

struct TabOptions {
  double clearance = 0;
  double fingerWidth = 15;        // target segment when no count is asked for
  std::optional<double> fingers;  // a requested tab count
  bool edgeNotches = true;  // a plate flush against the other's edge takes tabs from it instead
  std::function<void(const std::string&)> onProblem;
};

struct TabLayout {
  std::string standing, base;  // part ids
  double length = 0;           // usable edge length
  int tabs = 0;                // number of slots
  std::vector<Feature> featuresStanding, featuresBase;
};

// The tabs of `standing` into `base`, or nothing when the two do not meet that way. Only a
// requested count that does not fit is reported.
std::optional<TabLayout> tabLayout(const FlatPart& standing, const FlatPart& base,
                                   const TabOptions& options = {});

struct AutoTabOptions {
  double clearance = 0;
  double fingerWidth = 15;
  std::optional<double> fingers;
  std::set<std::string> declared;  // pairKeys of part paths that are joined already
  // The count asked for a standing part on a base, nothing to choose one.
  std::function<std::optional<double>(const FlatPart& standing, const FlatPart& base)> countFor;
  bool edgeNotches = true;
  std::function<void(const std::string&)> onProblem;
  const std::vector<Box3>* boxes = nullptr;  // each part's partBox, when the caller has them
};

// Tabs between every pair of parts that meet, pairs found by a sweep of their boxes. Each pair
// tries both roles and keeps the one whose base is larger; problems are reported once per pair.
std::vector<TabLayout> autoTabs(const std::vector<FlatPartPtr>& parts,
                                const AutoTabOptions& options = {});

}  // namespace varkel
