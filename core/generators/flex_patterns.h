// The slit pattern families of living hinges: where their cuts go, what each one refuses, how
// they fare against a material's thickness and kerf, and how tight a bend they allow.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kernel/geometry.h"
#include "model/materials.h"
#include "support/json.h"

namespace varkel {

// The form's largest number of slits per column: more from a file are held to it.
inline constexpr double kMaxHingeSlits = 8;
// Most cuts one panel may carry.
inline constexpr double kMaxHingeCuts = 100000;
inline constexpr double kMinGradedPitch = 1.5;

struct HingePattern {
  std::string family = "recta";
  double pitch = 4, bridge = 3, slits = 3, margin = 4;
  double cutWidth = 1.5, amplitude = 0.8, wavelength = 5;
  bool graded = false;
};

// A pattern record as stored: absent numbers take the family's preset, numbers of another type
// read as not-a-number (refused by the checks), slits above the form's largest are held to it.
// An absent record is the "recta" preset.
HingePattern hingePatternFromJson(const Json* record);
// The family's label ("Línea recta", ...); empty for an unknown family.
std::string hingeFamilyLabel(const std::string& family);
bool isHingeFamily(const std::string& family);
// Throws HingeError with the newer-version message for an unknown family.
void requireHingeFamily(const HingePattern& pattern);

struct HingePanel {
  double length = 0, width = 0;
};
struct CutOptions {
  double overrun = 0;
  Vec2 offset{0, 0};
};
struct PatternCuts {
  std::vector<Polyline> open;
  std::vector<Ring> closed;
};
struct PatternMetrics {
  int columns = 0;
  int slits = 0;
  double slitLength = 0, minLigament = 0, actualPitch = 0, density = 0;
};

// Column positions along the panel: first and last at the margins, never wider than the pitch.
std::vector<double> hingeColumns(const HingePanel& panel, const HingePattern& pattern);
// Where the straight slits of a panel lie, for drawing them: {start, step, count} of the columns,
// the period of the slits along a column and the bridge between them; null for other families.
Json straightSlitLayout(const HingePanel& panel, const HingePattern& pattern);
PatternCuts patternCuts(const HingePanel& panel, const HingePattern& pattern,
                        const CutOptions& options = {});
// The first reason the pattern cannot be laid on the panel, or nothing.
std::optional<std::string> patternProblem(const HingePanel& panel, const HingePattern& pattern);
std::vector<std::string> patternMaterialProblems(const HingePanel& panel,
                                                 const HingePattern& pattern,
                                                 const MaterialInfo& material);
PatternMetrics patternMetrics(const HingePanel& panel, const HingePattern& pattern);
// The smallest material between two neighbouring columns of a closed-cut family.
double closedMinLigament(const HingePanel& panel, const HingePattern& pattern);
// Infinite when the pattern leaves no strip to twist.
double bendRadiusEstimate(const HingePanel& panel, const HingePattern& pattern,
                          const MaterialInfo& material);
// The widest pitch, down to `least`, whose estimate reaches the target radius.
std::optional<double> gradedPitch(double target, const HingePanel& panel,
                                  const HingePattern& pattern, const MaterialInfo& material,
                                  double least = kMinGradedPitch);

}  // namespace varkel
