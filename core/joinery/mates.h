// Assembly mates: setting one plate edge to edge against another, resting a plate on another's
// face, and the distance constraints that move the nodes they drive.
#pragma once

#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "joinery/edge_contacts.h"
#include "kernel/frame.h"
#include "model/document.h"
#include "part/flat_part.h"

namespace varkel {

// A rigid world transform is written as a frame: a point p goes to origin + u·p.x + v·p.y + n·p.z.
Vec3 transformPoint(const Frame& transform, Vec3 p);
Vec3 transformDirection(const Frame& transform, Vec3 d);

// The node's new local placement once its world frame (parent ∘ placement) has been moved by the
// world transform: parent⁻¹ ∘ transform ∘ parent ∘ placement.
Frame applyWorldTransform(const Frame& placement, const Frame& parentWorld, const Frame& transform);

// Where the two edges run side by side once the moving one has been moved: the same stretch on
// the moved edge's line and on the target edge's line, in world coordinates.
struct MateOverlap {
  struct Ends {
    Vec3 a, b;
  };
  Ends onMoving, onTarget;
  double length = 0;
};

struct MateCandidate {
  StraightEdge moving, target;
  std::string mode;     // "perpendicular", "hinge" or "coplanar"
  double dihedral = 0;  // radians between the two plates' inward directions; π when coplanar
  double distance = 0;  // between the two edge midpoints before the move
  Frame transform;      // the rigid world move of the moving plate
  MateOverlap overlap;
  double score = 0;  // the default search's ranking
  double jump = 0;   // how far the moving edge's midpoint travels
  double turn = 0;   // 1 − cosine of the turn of the moving plate's inward direction
};

inline constexpr double kDegree = std::numbers::pi / 180;

struct EdgeMateOptions {
  double radius = 25;
  double minParallelism = 0.985;
  double minOverlap = 6;
  std::string mode = "perpendicular";
  std::optional<double> dihedral;  // hinge mode: the angle to set; else the present one snapped
  double dihedralStep = 15 * kDegree;
  bool fromAnywhere = false;
  bool strictTie = false;
  std::function<bool(const MateCandidate&)> accept;
};

// The move that sets edge e of the moving plate against edge f of the target, or nothing when
// the two edges would not overlap by at least `minOverlap` afterwards.
std::optional<MateCandidate> mateTransform(const StraightEdge& e, const StraightEdge& f,
                                           const std::string& mode, std::optional<double> dihedral,
                                           double dihedralStep = 15 * kDegree,
                                           double minOverlap = 6);

// The best pair of parallel edges, one moving and one target, and the move that mates them.
// Nothing when no pair qualifies or, with strictTie, when two different answers are about as good.
std::optional<MateCandidate> findEdgeMate(const std::vector<StraightEdge>& moving,
                                          const std::vector<StraightEdge>& targets,
                                          const EdgeMateOptions& options = {});

// How plates would rest on the face of a target plate when slid along its normal.
struct RestClassification {
  std::string kind;     // "de-plano", "atraviesa", "empate" or "apoya"
  double distance = 0;  // empate, apoya
  Vec3 shift;           // apoya: the move along the target's normal
  bool lands = false;   // apoya: the moved plates touch the target
};

// Nothing when there are no moving plates.
std::optional<RestClassification> classifyRest(const std::vector<FlatPartPtr>& moving,
                                               const FlatPart& target);

// What is wrong with the document's distance constraints against the raw parts: a face naming no
// part or several, or two faces that are not parallel and facing each other.
std::vector<std::string> checkConstraints(const Document& doc,
                                          const std::vector<FlatPartPtr>& parts);

// New placements (relative to the parent) of the nodes driven by distance constraints, anchors
// settled before what they drive, given the raw parts. Throws SolveError with the first message
// of checkConstraints.
std::vector<std::pair<std::string, Frame>> solveConstraints(const Document& doc,
                                                            const std::vector<FlatPartPtr>& parts);

}  // namespace varkel
