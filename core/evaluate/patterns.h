// Pattern modules: where a pattern lays the copies of its repeated node (a straight row, a turn
// about an axis, an arc of modules tangent to it, or modules along a drawn curve).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "evaluate/path_layout.h"
#include "kernel/frame.h"
#include "kernel/sketch.h"
#include "model/document.h"

namespace varkel {

// The most instances a count read from a file gives: the largest the pattern panels offer.
inline constexpr double kMaxRowCount = 200;      // linear rows and path modules
inline constexpr double kMaxCircularCount = 60;  // circular patterns and arc modules
// The most copies all the patterns of one evaluation may lay together, nested ones included.
inline constexpr size_t kMaxPatternCopies = 10000;
// The most joints and holes those copies may repeat together.
inline constexpr size_t kMaxCopiedRecords = 50000;
// Farthest a copy may land from its pattern, mm.
inline constexpr double kMaxCopyReach = 1e9;

struct ModuleArc {
  double width = 0;
  double gap = 0;
  Vec3 anchor{0, 0, 0};  // centre of the module's box in x and y, its lowest z
};

struct ModuleTrace {
  std::string guide;     // the sketch node the modules follow
  int figure = 0;        // 0: the main sketch; k: the k-th operation's sketch
  double width = 0;      // along the module's local x
  double depth = 0;      // along the module's local z
  Vec3 anchor{0, 0, 0};  // the point put on the curve: centre in x, lowest y, highest z
  bool plate = false;
  bool flipHeight = false;
  bool flipOut = false;
};

struct PatternParams {
  std::string of;
  std::string mode = "linear";  // "linear", "circular" or "trazo"
  double count = 3;             // instances, the repeated node included; floored, capped
  Vec3 step{50, 0, 0};
  bool toLast = false;  // moveTo "last": `step` reaches the last instance
  std::string axis = "z";
  Vec3 center{0, 0, 0};
  double angle = 2 * 3.14159265358979323846;
  bool includeEnd = false;
  std::optional<ModuleArc> moduleArc;
  std::optional<ModuleTrace> moduleTrace;
};

// The parameters with their defaults; a count above what the panels offer is lowered to it.
PatternParams readPatternParams(const Json& params);

// Rotations as frames with zero origin.
Frame axisRotation(std::string_view axis, double angle);
Frame rotationAboutVector(Vec3 v, double angle);

// "#k": the id suffix of copy k, the first copy being 1.
std::string copySuffix(int k);

// The frame of each copy (count − 1 of them) in the pattern node's space, for rows, circular
// patterns and arc modules; none for path modules. Throws SolveError for an arc that cannot close.
std::vector<Frame> patternFrames(const PatternParams& params, const Frame& repeatedPlacement);

struct SketchFigure {
  int index = 0;
  Sketch sketch;
};
// The figures of a sketch node that have at least 2 points.
std::vector<SketchFigure> sketchFigures(const Node& node);
// A figure of a sketch node flattened with the node's tolerance, in world space through the node's
// world frame, `lift` mm along its normal; empty when it cannot be flattened.
std::vector<Vec3> figureInWorld(const Node& node, const Sketch& figure, const Frame& world,
                                double lift);

struct TracedPattern {
  PathLayout layout;
  Frame guide;                // the guide's world frame
  std::vector<Frame> frames;  // each module's world frame
};
using WorldFrameLookup = std::function<Frame(const std::string& nodeId)>;
// The layout of a path pattern; nothing when its guide or the guide's figure is gone. The guide's
// world frame comes from `worldFrame` when given.
std::optional<TracedPattern> tracePattern(const Document& doc, const PatternParams& params,
                                          const WorldFrameLookup& worldFrame = {});

// Parent frames at which a pattern visits its repeated node, one per copy, given the pattern's own
// world frame; a problem text instead when the copies cannot be laid out (a lost guide path).
struct PatternCopies {
  std::vector<Frame> parentFrames;
  std::optional<std::string> problem;
};
PatternCopies patternCopies(const Document& doc, const Node& pattern, const Frame& patternFrame,
                            const WorldFrameLookup& worldFrame = {});

}  // namespace varkel
