// Corners of a traced outline: finding them, rounding them (fillets) and bevelling them.
#pragma once

#include <functional>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kernel/geometry.h"

namespace varkel {

// A vertex that turns less than this is part of a curve, not a corner.
inline constexpr double kMinCornerTurn = 10 * std::numbers::pi / 180;

struct CornerInfo {
  int index = 0;
  double angle = 0;      // between the two edges at the vertex; π for a straight pass
  double maxRadius = 0;  // largest fillet using half of each adjacent straight run
  bool isCorner = false;
  bool againstCurve = false;  // one of the straight runs ends in a gentle turn
  double runBack = 0;         // length of the straight run before the vertex
  double runFwd = 0;          // and after it
};

struct SkippedCorner {
  int index = 0;
  std::string reason;
};

struct CornerResult {
  Ring ring;
  std::vector<SkippedCorner> skipped;
};

// Size asked for at a vertex (radius or bevel), by vertex index; 0 or less asks for nothing.
using SizeFor = std::function<double(int)>;

struct FilletOptions {
  double tolerance = 0.05;                // largest distance of an arc's chords from the arc
  std::optional<std::set<int>> only;      // vertices that may be rounded; all when absent
  std::function<std::string(int)> label;  // how messages name a vertex; "la esquina {i}"
  double minTurn = kMinCornerTurn;
  bool closed = true;  // an open path: its two ends are no corners and nothing wraps past them
};

struct ChamferOptions {
  std::optional<std::set<int>> only;
  double minTurn = kMinCornerTurn;
};

struct CornerException {
  double at = 0;    // perimeter fraction of the corner
  double size = 0;  // its own size, mm
};

enum class CornerKind { kFillet, kChamfer };

// Rounding or bevelling every corner of a traced outline.
struct CornerSpec {
  CornerKind kind = CornerKind::kChamfer;
  double size = 0;  // mm
  std::optional<std::vector<CornerException>> except;
};

struct CornerSpecOptions {
  double tolerance = 0.05;  // for fillet arcs
  double minTurn = kMinCornerTurn;
};

struct RegionCorners {
  Ring outer;
  std::vector<Ring> holes;
  int skipped = 0;
};

// One record per vertex. With `closed` false the ring is an open path whose ends are no corners.
std::vector<CornerInfo> analyseCorners(const Ring& ring, double minTurn = kMinCornerTurn,
                                       bool closed = true);
// Per vertex, the largest fillet radius allowed given the fillets the neighbouring corners ask
// for; 0 for vertices that are no corner or turn against a curve.
std::vector<double> cornerRadiusLimits(const Ring& ring, const SizeFor& radiusFor,
                                       double minTurn = kMinCornerTurn, bool closed = true);
// The corners that are not against a curve.
std::vector<CornerInfo> usableCorners(const Ring& ring, double minTurn = kMinCornerTurn,
                                      bool closed = true);

// Replaces each corner that asks for a radius by a tangent arc. Corners that cannot take it
// stay sharp and are listed with the reason; vertices that are no corner stay silently.
CornerResult filletCorners(const Ring& ring, const SizeFor& radiusFor,
                           const FilletOptions& options = {});
// Replaces each corner that asks for a size by the two points at that distance along its edges.
CornerResult chamferCorners(const Ring& ring, const SizeFor& sizeFor,
                            const ChamferOptions& options = {});

// The ring turns left at vertex i (cyclic indices).
bool isLeftTurn(const Ring& ring, int i);

// Fillets or bevels every corner as the CornerSpec asks. Bevels go only where the ring turns left,
// which on a normalised region (outer counter-clockwise, holes clockwise) are the convex corners of
// the material; pass normalised rings or use applyCornersToRegion.
CornerResult applyCornerSpec(const Ring& ring, const std::optional<CornerSpec>& spec,
                             const CornerSpecOptions& options = {});
// Normalises the region, then applies the CornerSpec to the outer ring and to each hole; `skipped`
// counts the corners left sharp.
RegionCorners applyCornersToRegion(const Ring& outer, const std::vector<Ring>& holes,
                                   const std::optional<CornerSpec>& spec,
                                   const CornerSpecOptions& options = {});

}  // namespace varkel
