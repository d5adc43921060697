// The box's hinged lid: a plate on the wall tops turning on two short arms through round ears
// above the sides ("arriba") or wrapped round the axle behind the back wall ("atras"), with an
// optional finger-jointed lip at its front.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "generators/generator_parts.h"

namespace varkel {

struct HingedLid {
  FlatPartPtr lid;
  FlatPartPtr lip;  // null without a lip
  // "arriba": the ear each side gains (left, right), in the side's own plane.
  std::vector<Ring> ears;
  // "atras": the outlines replacing the sides' rectangles (left, right).
  std::optional<std::pair<Ring, Ring>> sideRing;
  std::vector<Ring> backRelief;  // cut from the back wall
  double rearJointTop = 0;       // the back corner combs run up to here
  bool keepRearCorner = true;
  double axisInset = 0, backDrop = 0;
  double top = 0;
};

// The validation messages, in order.
std::vector<std::string> hingedLidProblems(const Json& params, double t, const FitSettings& fit);
// Throws BoxError when the lip's comb cannot be laid out.
HingedLid hingedLid(const Json& params, double t, const FitSettings& fit,
                    const MaterialInfo& material);
// How low the dividers must stay for the lid's tail to swing clear above them.
double hingedLidSweepBottom(const Json& params, double t, const FitSettings& fit);

}  // namespace varkel
