// Moving a node's plates against another's: edge to edge ("encastrar") and onto a face
// ("Apoyar"). Each reads the plates as the document places them, before any joint is cut.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "evaluate/evaluation.h"
#include "model/document.h"

namespace varkel {

// The new document (the same one when refused), whether the move happened, and the text the
// status line shows.
struct MateEdit {
  Document doc;
  bool ok = false;
  std::string message;
};

// The node moved in world space by the transform; its placement stays relative to its parent.
Document moveNodeInWorld(const Document& doc, const std::string& nodeId, const Frame& transform);

// The document's solid parts placed, without joints, holes or automatic slots cut, skipping the
// hidden nodes.
std::vector<FlatPartPtr> placedRawParts(const Document& doc, const HiddenSet* hidden = nullptr);

// The parts made by the node or a node beneath it.
std::vector<FlatPartPtr> partsOfNode(const std::vector<FlatPartPtr>& parts,
                                     const std::string& nodeId);

struct SnapOptions {
  std::optional<std::string> against;  // else every other part
  double radius = 30;
  std::optional<double> dihedral;  // radians: hinge at that angle
  bool strictTie = false;
  bool fromAnywhere = false;
  bool makeJoint = true;  // only changes the message: no joint record is written here
};

// Sets one of the node's edges against the best parallel edge of the other parts.
MateEdit snapToEdge(const Document& doc, const std::vector<FlatPartPtr>& parts,
                    const std::string& nodeId, const SnapOptions& options = {});

// Slides the node's plates along the normal of the `against` node's first plate, without turning
// them, until they touch its nearer face, and records the pair as a free crossing.
MateEdit restOn(const Document& doc, const std::vector<FlatPartPtr>& parts,
                const std::string& nodeId, const std::string& against);

struct AlignedJoints {
  Document doc;
  int count = 0;
};

// Plates joined by a declared joint that sit slightly apart (within `radius` of their shared
// corner line) are snapped back against each other, one pair per round, until the automatic
// corner detection sees every such pair touching or none can be fixed.
AlignedJoints alignOldJoints(const Document& doc, double radius = 6);

}  // namespace varkel
