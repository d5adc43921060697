// Round holes: catalogue sizes, the room a hole needs around it, and its ring.
#include "joinery/holes.h"

#include <cmath>

#include "joinery/joint_geometry.h"
#include "support/js_number.h"

namespace varkel {

// Lists the standard hole sizes, names a diameter from them, and tests whether a hole leaves
// enough material before its ring is cut.
const std::vector<ScrewSize>& screwCatalogue() {
  static const std::vector<ScrewSize> sizes = {
      {"m3-paso", "M3 paso", 3.2},   {"m3-rosca", "M3 rosca", 2.5}, {"m4-paso", "M4 paso", 4.3},
      {"m4-rosca", "M4 rosca", 3.3}, {"m5-paso", "M5 paso", 5.3},   {"m5-rosca", "M5 rosca", 4.2},
      {"d5", "Pasador 5", 5},        {"d8", "Pasacables 8", 8},
  };
  return sizes;
}

std::string holeSizeText(double d) {
  for (const ScrewSize& size : screwCatalogue()) {
    // The match is exact, so 3.2 shows its catalogue name and 3.21 shows as plain millimetres.
    if (size.d == d) return std::string(size.name) + " \u00B7 " + jsNumber(d);
  }
  return jsNumber(d) + " mm";
}

std::vector<std::string> holeProblems(const Region& region, const RoundHole& hole) {
  std::vector<std::string> problems;
  const bool sized = hole.d > 0;
  if (!sized) {
    problems.push_back("el di\u00E1metro tiene que ser mayor que cero, lleg\u00F3 " +
                       jsNumber(hole.d));
  }
  if (!insideRegion(region, hole.at)) {
    problems.push_back("el centro cae afuera de la pieza");
    // With the centre outside, a distance to the edge would mean nothing.
    return problems;
  }
  if (!sized || hole.mark) return problems;
  // The room left beyond the rim must be at least another radius. For d = 4, a centre 5 from the
  // edge leaves 3 against 2 and passes; at 3.5 it leaves 1.5 and is refused.
  const double left = materialToEdge(region, hole.at, hole.d), need = hole.d / 2;
  if (left < need) {
    problems.push_back("queda " + jsToFixed(left, 2) + " mm de material hasta el borde y hacen " +
                       "falta " + jsToFixed(need, 2));
  }
  return problems;
}

Ring holeRing(Vec2 centre, double d, int n) { return circleRing(centre, d, n); }

double materialToEdge(const Region& region, Vec2 centre, double d) {
  return distanceToEdges(region, centre) - d / 2;
}

}  // namespace varkel
