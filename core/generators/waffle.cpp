// The waffle: profile plates through the depth, cross sections across the silhouette, and the
// half-lap slots where each pair crosses.
#include "generators/waffle.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "generators/param_read.h"
#include "joinery/crossings.h"
#include "kernel/geometry_json.h"
#include "kernel/region_ops.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Builds a lattice of interlocking plates from a silhouette. waffleParts refuses unusable input
// first, then sets copies of the silhouette at even steps through the width and rectangular
// sections at even steps across it. Slots are worked out for pairs of uncut plates and subtracted
// only in a last pass. Unusable input throws, whereas trouble with a single plate is recorded as a
// problem and the plate stays in the result unslotted; buildWaffle passes those problems on as
// notices.
constexpr double kMinSection = 4;
// Farthest a silhouette point may lie from the origin, mm.
constexpr double kMaxWaffleLength = 1e6;

Ring readRing(const Json& value) {
  std::vector<Vec2> points;
  try {
    points = pointsFromJson(value);
  } catch (const GeometryError&) {
    throw WaffleError("la silueta tiene un punto que no es un par de numeros");
  }
  for (Vec2 p : points) {
    // The comparisons are negated so that a NaN coordinate is refused too.
    if (!(std::fabs(p.x) <= kMaxWaffleLength) || !(std::fabs(p.y) <= kMaxWaffleLength)) {
      throw WaffleError("la silueta tiene un punto a mas de " + jsNumber(kMaxWaffleLength) + " mm");
    }
  }
  return points;
}

// Rounds down and caps at the given maximum: 2.7 gives 2. Values below 1 and NaN give 0, which
// waffleParts turns into a refusal. The cap is applied while the value is still a double, so a
// huge number never reaches the int cast.
int count(const Json& params, const char* key, int most) {
  const double value = paramNumber(params, key, 1);
  if (!(value >= 1)) return 0;
  return static_cast<int>(std::min(std::floor(value), double(most)));
}

// Where the vertical line at x crosses the rings, each edge counting its lower-x end only.
std::vector<double> crossingsAt(const Region& region, double x) {
  std::vector<double> ys;
  auto walk = [&](const Ring& ring) {
    for (size_t i = 0; i < ring.size(); ++i) {
      const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
      // The half-open test counts a vertex once where the outline passes through it, so crossings
      // keep pairing up as entry and exit. It also skips vertical edges, which would otherwise
      // divide by zero below.
      if ((a.x <= x && x < b.x) || (b.x <= x && x < a.x)) {
        ys.push_back(a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x));
      }
    }
  };
  walk(region.outer);
  for (const Ring& h : region.holes) walk(h);
  std::sort(ys.begin(), ys.end());
  return ys;
}

std::string letter(size_t i) { return std::string(1, static_cast<char>('a' + i % 26)); }

}  // namespace

WaffleResult waffleParts(const Json& params, const MaterialInfo& material, const FitSettings& fit) {
  const double t = material.thickness;
  const Json* profileValue = member(params, "profile");
  const Ring profile = profileValue ? readRing(*profileValue) : Ring{};
  std::vector<Ring> holes;
  if (const Json* h = member(params, "holes")) {
    if (!h->is_array()) throw WaffleError("los agujeros de la silueta no son una lista");
    for (const Json& ring : *h) holes.push_back(readRing(ring));
  }
  // The NaN default makes a missing width fail the check against the thickness below.
  const double width = paramNumber(params, "width", std::nan(""));
  const int along = count(params, "along", kMaxWaffleAlong);
  const int across = count(params, "across", kMaxWaffleAcross);
  std::vector<std::string> refusals;
  if (profile.size() < 3) refusals.push_back("la silueta no tiene contorno");
  if (!(width > t)) {
    refusals.push_back("el ancho tiene que superar el espesor (" + jsNumber(t) + " mm)");
  }
  if (along < 1 || across < 1) refusals.push_back("hace falta al menos una costilla de cada lado");
  if (!(width <= kMaxWaffleLength)) {
    refusals.push_back("el ancho pasa de " + jsNumber(kMaxWaffleLength) + " mm");
  }
  // Refusals are gathered so that one error reports them together, before any geometry is built.
  if (!refusals.empty()) throw WaffleError(joinMessages(refusals));

  Region silhouette = makeRegion(orientRing(profile, true));
  for (const Ring& h : holes) silhouette.holes.push_back(orientRing(h, false));
  WaffleResult out;
  std::vector<FlatPartPtr> parts;
  for (int k = 1; k <= along; ++k) {
    // Dividing by along + 1 keeps plates off both ends: width 60 with two profiles gives z = 20
    // and 40. The frame starts half a thickness lower so that the plate is centred on z.
    const double z = width * k / (along + 1);
    parts.push_back(makeGeneratorPart("perfil" + std::to_string(k), "P" + std::to_string(k),
                                      material, silhouette,
                                      makeFrame({0, 0, z - t / 2}, {1, 0, 0}, {0, 0, 1})));
  }
  const Bounds2 box = ringBounds(profile);
  for (int k = 1; k <= across; ++k) {
    const double x = box.minX + (box.maxX - box.minX) * k / (across + 1);
    const std::vector<double> ys = crossingsAt(silhouette, x);
    std::vector<std::pair<double, double>> spans;
    // Sorted crossings alternate between entering and leaving material, so each pair is one solid
    // stretch. With crossings at 0, 10, 30 and 50 the spans are 0–10 and 30–50, and the gap
    // between them gets no plate. Stretches shorter than kMinSection are dropped.
    for (size_t i = 0; i + 1 < ys.size(); i += 2) {
      if (ys[i + 1] - ys[i] >= kMinSection) spans.push_back({ys[i], ys[i + 1]});
    }
    if (spans.empty()) {
      out.problems.push_back("la sección " + std::to_string(k) +
                             " cae donde la silueta no tiene material");
    }
    for (size_t i = 0; i < spans.size(); ++i) {
      const std::string suffix = spans.size() > 1 ? letter(i) : "";
      // A section's local x runs along the waffle's width and its local y is the silhouette's
      // height. Its normal points to −x, so starting the frame at x + t/2 centres the plate on x.
      parts.push_back(makeGeneratorPart(
          "seccion" + std::to_string(k) + suffix, "S" + std::to_string(k) + suffix, material,
          makeRegion(rectRingCorners(0, spans[i].first, width, spans[i].second)),
          makeFrame({x + t / 2, 0, 0}, {0, 0, 1}, {-1, 0, 0})));
    }
  }

  // Slots where each pair crosses, gathered per part and cut at once. A crossing is laid out on
  // one stretch of material of each plate: a profile meets a section only where the section
  // stands, so it is cut down to the section's height first, or a silhouette crossed twice
  // (around a hole, over a notch) would lay the slot on the other stretch.
  auto facing = [&](size_t profile, size_t section) {
    const Bounds2 span = regionBounds(parts[section]->nominal);
    // The middle of the section in the profile's own coordinates: half a thickness along the
    // section's normal gives back the x it was placed at.
    const Vec2 middle{frameToWorld(parts[section]->frame, {0, 0}, t / 2).x,
                      (span.minY + span.maxY) / 2};
    auto near = std::make_shared<FlatPart>(*parts[profile]);
    // The band reaches 1 mm past the silhouette on both sides, so only its top and bottom edges
    // cut. Of the pieces left, the one around the section's middle is kept; if none holds it, the
    // copy keeps the whole outline. The frame is unchanged, so a slot laid out on the copy fits
    // the full profile.
    for (Region& r : intersection(
             {parts[profile]->nominal},
             {makeRegion(rectRingCorners(box.minX - 1, span.minY, box.maxX + 1, span.maxY))})) {
      if (pointInRing(r.outer, middle)) near->nominal = std::move(r);
    }
    return near;
  };
  // Profiles were pushed before sections, so an index below this one is a profile.
  const size_t profiles = static_cast<size_t>(along);
  std::map<size_t, Feature> slots;
  for (size_t i = 0; i < parts.size(); ++i) {
    for (size_t j = i + 1; j < parts.size(); ++j) {
      const bool crosses = i < profiles && j >= profiles;
      std::optional<CrossLayout> cross =
          crosses ? crossLayout(*facing(i, j), *parts[j], {fit.clearance})
                  : crossLayout(*parts[i], *parts[j], {fit.clearance});
      if (!cross) continue;
      // slotA belongs to plate i and slotB to plate j. try_emplace leaves an existing entry alone,
      // so the slots of several crossings pile up in one feature per plate.
      for (auto [index, slot] : {std::pair{i, &cross->slotA}, {j, &cross->slotB}}) {
        Feature& f = slots.try_emplace(index, Feature{"subtract", {}, std::nullopt}).first->second;
        if (*slot) f.rings.push_back(**slot);
      }
    }
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& label = parts[i]->label;
    auto found = slots.find(i);
    // A plate can have an entry without rings, when a crossing was found but gave it no slot.
    if (found == slots.end() || found->second.rings.empty()) {
      out.problems.push_back("\u00AB" + label +
                             "\u00BB no se cruza con ninguna otra: quedaría suelta");
      continue;
    }
    try {
      std::vector<Region> cut = applyFeatures(parts[i]->nominal, {found->second});
      if (cut.size() != 1) {
        out.problems.push_back("\u00AB" + label + "\u00BB quedó en " +
                               jsNumber(double(cut.size())) + " pedazos: las ranuras la parten");
        continue;
      }
      // The slotted plate is a changed copy that replaces the pointer; the earlier part object is
      // left as it was.
      auto slotted = std::make_shared<FlatPart>(*parts[i]);
      slotted->nominal = std::move(cut.front());
      parts[i] = std::move(slotted);
    } catch (const std::exception& e) {
      const std::string message = e.what();
      out.problems.push_back("\u00AB" + label + "\u00BB: " +
                             (message.empty() ? std::string("no pude ranurarla") : message));
    }
  }
  out.parts = std::move(parts);
  return out;
}

std::vector<FlatPartPtr> buildWaffle(const GeneratorInput& input) {
  WaffleResult result = waffleParts(input.params, input.material, readFit(input.fit));
  for (const std::string& problem : result.problems) input.notice(problem);
  return std::move(result.parts);
}

}  // namespace varkel
