// Making pattern modules: an arc module of a node, a path module of a node over a drawn curve,
// plates laid along a curve, and the curves that can serve as paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/vec.h"
#include "model/document.h"

namespace varkel {

// The box of a node's evaluated parts along the node's own world axes, or why there is none.
struct ModuleBounds {
  std::optional<Vec3> min, max;
  std::string refusal;
};
ModuleBounds moduleBounds(const Document& doc, std::string_view nodeId);

struct MadeModule {
  Document doc;
  std::string id;       // the new pattern node
  std::string plateId;  // the plate made for the path, when one was
};

// Each throws DocumentError with the refusal text.
MadeModule createArcModule(const Document& doc, std::string_view nodeId);
// `count` below 1 (or absent) lets the layout choose the most modules that fit apart.
MadeModule createPathModule(const Document& doc, std::string_view moduleId,
                            std::string_view guideId, bool plate,
                            std::optional<double> count = std::nullopt, int figure = 0);
struct PlateSize {
  double width = 40;   // "ancho"
  double height = 60;  // "alto"
  std::optional<double> total;
};
MadeModule createPlatesOnPath(const Document& doc, std::string_view guideId, PlateSize size,
                              int figure = 0);
Document resizePathPlates(const Document& doc, std::string_view patternId, double width,
                          double height);

// What the pattern panels read out about a pattern node.
struct PatternReadout {
  // Path modules: the layout found, or the guide lost.
  bool guideGone = false;
  double gap = 0;         // mm between consecutive modules
  double minGap = 0;      // what tight left turns need
  bool overlaps = false;  // the gap is below that need
  int requested = 0;
  int placed = 0;  // fewer than requested when they do not fit
  // Circular repetitions: the angular step in degrees; arc modules also the radius of the arc.
  std::optional<double> radius;
  std::optional<double> stepDegrees;
};
// Nothing when the node is not a pattern.
std::optional<PatternReadout> patternReadout(const Document& doc, std::string_view patternId);

struct PathCandidate {
  std::string id;
  int figure = 0;
  std::string label;
};
// The figures that can serve as paths for a module (excluded) once a guide (kept) may be chosen.
std::vector<PathCandidate> pathCandidates(const Document& doc, std::string_view excludeId,
                                          std::string_view keepId);

}  // namespace varkel
