// Finger (box) joints: finger counts, stepped edge profiles, interlocking combs, angle helpers.
#pragma once

#include <array>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/geometry.h"
#include "kernel/region_ops.h"

namespace varkel {

// Narrowest finger or notch a cutter can make; bounds the finger count.
inline constexpr double MIN_FINGER_WIDTH = 1.5;
// How far a slot is carried past an outline so that no hair of material is left.
inline constexpr double SLOT_OVERRUN = 0.1;
inline constexpr int kMinFingerCount = 1;
inline constexpr int kMaxFingerCount = 40;
inline constexpr double DEFAULT_DIHEDRAL = std::numbers::pi / 2;
inline constexpr double DEFAULT_ANGLE_STEP = std::numbers::pi / 12;

// One stepped profile along an edge of length L, split into 2·fingers + 1 equal segments.
// Deviated segments lie at `depth` along the edge's left normal (into the panel when positive).
struct FingerProfile {
  double fingers = 1;  // a whole number >= 1; a double so that a bad count can be refused
  double depth = 0;
  bool startsDeviated = false;  // segment k deviates when (k even) == startsDeviated
  double margin = 0;            // plain stretch kept on the line at each end
  double clearance = 0;         // total fit allowance
};

// How a panel builder treats one edge: straight when there is no profile; the trims keep that
// much of the edge straight at each end and lay the profile over the rest.
struct EdgeSpec {
  std::optional<FingerProfile> profile;
  double trimStart = 0;
  double trimEnd = 0;
};

// A straight interval along a run, as [start, end].
using Interval = std::pair<double, double>;

int fingerCountFor(double length, double targetWidth, int min = kMinFingerCount,
                   int max = kMaxFingerCount);
// The most fingers that stay at least MIN_FINGER_WIDTH wide once the clearance is taken; >= 1.
int maxFingersFor(double length, double clearance, double margin = 0);
// The text for more fingers than fit, nothing when they fit.
std::optional<std::string> fingerOverflowMessage(double fingers, double length, double clearance,
                                                 double margin = 0);
double segmentWidth(double length, double fingers, double margin = 0);

// The open polyline replacing a straight edge of that length: x along the edge, y along its left
// normal. Throws JointError.
Polyline fingerProfile(double length, const FingerProfile& profile);
// A closed ring from corner vertices and one spec per edge (edge i runs from vertex i to i + 1).
// Throws JointError.
Ring panelWithEdges(const std::vector<Vec2>& vertices, const std::vector<EdgeSpec>& specs);
// The rectangle (0,0)–(w,h) with its edges bottom, right, top, left. Throws JointError.
Ring rectPanelWithEdges(double width, double height, const std::array<EdgeSpec, 4>& specs);
// The nominal, clearance-free extent of every deviated segment.
std::vector<Interval> deviatedSegments(double length, const FingerProfile& profile);

struct FingerBand {
  double start = 0;
  double end = 0;
  bool ownerBand = false;  // the even bands 0, 2, …, 2n
};
// Throws JointError.
std::vector<FingerBand> fingerBands(double length, double fingers, double margin,
                                    double clearance = 0);

// One side of a two-part joint: an edge in the part's own plane with the material on its left.
struct JointEdge {
  std::string partId;
  Vec2 from, to;
};

struct FingerJointRequest {
  std::string kind = "finger";
  JointEdge a, b;
  double fingers = 1;
  double margin = 0;
  std::string owner = "a";  // the side that keeps both end fingers
};

struct JointContext {
  double thickness = 0;
  double clearance = 0;
  std::optional<double> sideA, sideB;  // actual thicknesses of the two parts
  std::optional<double> dihedral;      // angle between the plates, right angle when absent
};

struct JointFeatures {
  std::vector<Feature> a, b;
};
// The notches each part loses so that the two combs interlock. Throws JointError or AngleError.
JointFeatures fingerJointFeatures(const FingerJointRequest& request, const JointContext& context);

// Rows of tabs and slots along [from, to]: the inner bands when odd, else the bands including
// both ends.
std::vector<Interval> alternateBands(double from, double to, double targetWidth, bool odd);
// The rectangle grown by clearance/2 on every side, counter-clockwise.
Ring grownRect(double x0, double y0, double x1, double y1, double clearance);

// What a plate of that thickness occupies along another plate it meets at that angle.
double depthThrough(double thickness, double angle = DEFAULT_DIHEDRAL);
double crossSlotWidth(double thisThickness, double otherThickness, double angle = DEFAULT_DIHEDRAL);
double angleShadow(double thickness, double angle = DEFAULT_DIHEDRAL);
double snapAngle(double angle, double step = DEFAULT_ANGLE_STEP);
// Why two plates cannot meet at that angle, nothing when they can.
std::optional<std::string> checkAngle(double angle);
// The same, thrown as AngleError.
void requireAngle(double angle);

// Profiles the generators use, their depth one plate through at the given dihedral.
struct ProfileContext {
  double thickness = 0;
  double clearance = 0;
  std::optional<double> dihedral;
};
FingerProfile notchProfile(const ProfileContext& context, double fingers);
FingerProfile notchProfileShifted(const ProfileContext& context, double fingers);
FingerProfile notchProfileWithMargin(const ProfileContext& context, double fingers, double margin);
FingerProfile tabProfile(const ProfileContext& context, double fingers);
FingerProfile tabProfileShiftedWithMargin(const ProfileContext& context, double fingers,
                                          double margin);

}  // namespace varkel
