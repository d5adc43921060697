// Round holes in parts: the screw catalogue, the checks a hole must pass, and its ring.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kernel/geometry.h"

namespace varkel {

// One size the hole editor offers: "paso" is a clearance hole, "rosca" a hole to cut a thread in.
struct ScrewSize {
  std::string_view id;
  std::string_view name;
  double d = 0;
};

// M3, M4 and M5 clearance and thread holes, a 5 mm peg and an 8 mm cable pass, in that order.
const std::vector<ScrewSize>& screwCatalogue();
// How the hole editor shows a diameter: a catalogue size as its name, a middle dot and the
// diameter; any other as the number followed by mm.
std::string holeSizeText(double d);

struct RoundHole {
  Vec2 at;            // centre in the part's plane
  double d = 0;       // diameter
  bool mark = false;  // engrave a guide for the drill instead of cutting
};

// What keeps the hole from being cut in that outline (holes included), empty when nothing does.
std::vector<std::string> holeProblems(const Region& region, const RoundHole& hole);
// The regular polygon of n points on the hole's circle.
Ring holeRing(Vec2 centre, double d, int n = 24);
// The material between a hole of diameter d at `centre` and the nearest edge of the outline or
// of its holes; negative when the hole runs over an edge.
double materialToEdge(const Region& region, Vec2 centre, double d);

}  // namespace varkel
