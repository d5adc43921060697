// Living-hinge slit families: "recta", "rombo", "elipse", "onda" and "serpentina".
#include "generators/flex_patterns.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Turns a pattern record into the cuts of a living hinge and judges whether they can be laid, cut
// and bent. Columns are spread along the panel's length and their cuts run across its width, with
// alternate columns staggered so that material stays connected. Reading a record lets bad numbers
// through as NaN, and patternProblem is where they are refused, so it belongs before any use of
// the cuts or estimates. Advice that depends on thickness and kerf is kept apart from those hard
// limits, and the bend estimate is what the graded pitch search inverts.
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kWaveSamples = 12;
constexpr int kClosedSamples = 10;
constexpr int kLigamentSteps = 200;
constexpr int kBisections = 40;
// Largest length any pattern number may take, mm.
constexpr double kMaxPatternLength = 1e6;

// Sets just the values that differ by family; "recta" and "onda" keep the struct's own defaults.
HingePattern preset(const std::string& family) {
  HingePattern p;
  p.family = family;
  if (family == "rombo") {
    p.pitch = 2.2, p.bridge = 4, p.cutWidth = 1.5;
  } else if (family == "elipse") {
    p.pitch = 3, p.bridge = 4, p.cutWidth = 2;
  } else if (family == "serpentina") {
    p.pitch = 3, p.bridge = 3.5, p.slits = 1;
  }
  return p;
}

double readNumber(const Json& record, const char* key, double fallback) {
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return fallback;
  // A value of the wrong type becomes NaN rather than the fallback, so the negated comparisons in
  // patternProblem report it instead of a default hiding it.
  return it->is_number() ? it->get<double>() : std::numeric_limits<double>::quiet_NaN();
}

bool isClosedFamily(const std::string& f) { return f == "rombo" || f == "elipse"; }

struct Layout {
  double P = 0;  // period along a column
  double S = 0;  // slit length
  int slits = 0;
};
// Splits the width into slits with a bridge before, between and after them. For width 100, bridge
// 4 and 3 slits, P = 96 / 3 = 32 and S = 28, giving slits at 4-32, 36-64 and 68-96. S is zero or
// negative when the bridges alone fill the width, which patternProblem refuses.
Layout layoutOf(const HingePanel& panel, const HingePattern& p) {
  Layout l;
  // Counted only once checked: a count that is not a small whole number lays no slit.
  l.slits = p.slits >= 1 && p.slits <= kMaxHingeSlits ? static_cast<int>(p.slits) : 0;
  l.P = (panel.width - p.bridge) / p.slits;
  l.S = l.P - p.bridge;
  return l;
}

// Half-width of a closed cut at distance a from its centre.
double halfWidth(const HingePattern& p, double h, double a) {
  a = std::fabs(a);
  // Beyond the tip there is no cut. Testing h first also avoids dividing by zero below.
  if (!(h > 0) || a > h) return 0;
  const double w = p.cutWidth;
  if (p.family == "rombo") {
    // Falls in a straight line from w / 2 at the centre to w / 4 at the tip, so the ends are
    // blunt: a 1.5 mm cut still has a half-width of 0.375 there. closedCut draws the same shape,
    // and the two must change together.
    const double e = w / 4;
    return e + (w / 2 - e) * (1 - a / h);
  }
  // Each side is a circular arc through both tips, bulging w / 2 at the middle. With h = 10 and w
  // = 2, R = 101 / 2 = 50.5, which gives a half-width of 1 at a = 0 and 0 at a = 10. The inner and
  // outer std::max absorb rounding near the tips.
  const double R = (h * h + (w / 2) * (w / 2)) / w;
  return std::max(0.0, std::sqrt(std::max(0.0, R * R - a * a)) - (R - w / 2));
}

Ring closedCut(const HingePattern& p, double x, double cy, double h) {
  const double w = p.cutWidth;
  if (p.family == "rombo") {
    const double e = w / 4;
    return {{x - e, cy - h}, {x + e, cy - h}, {x + w / 2, cy},
            {x + e, cy + h}, {x - e, cy + h}, {x - w / 2, cy}};
  }
  Ring ring;
  for (int i = 0; i <= kClosedSamples; ++i) {
    const double a = -h + 2 * h * i / kClosedSamples;
    ring.push_back({x + halfWidth(p, h, a), cy + a});
  }
  // Returns along the other side without i = 0 and i = 10, since both sides meet at the tips and
  // would repeat those points; the ring has 20 points.
  for (int i = kClosedSamples - 1; i >= 1; --i) {
    const double a = -h + 2 * h * i / kClosedSamples;
    ring.push_back({x - halfWidth(p, h, a), cy + a});
  }
  return ring;
}

// The wave x = A sin(2πy / λ) is steepest at slope k = 2πA / λ, and there two copies a pitch apart
// come closest, at pitch / sqrt(1 + k²). With A = 0.8 and λ = 5 the factor is about 1.42, so a
// pitch of 3 shrinks to about 2.12.
double slopeFactor(const HingePattern& p) {
  const double k = kTwoPi * p.amplitude / p.wavelength;
  return std::sqrt(1 + k * k);
}
double slopeSpacing(const HingePattern& p) { return p.pitch / slopeFactor(p); }

// A positive value on the material wins; otherwise the id up to any '~' is matched by its prefix.
// The result multiplies the bend radius, so a higher number means a wider bend.
double stiffness(const MaterialInfo& m) {
  if (m.hingeTwist > 0) return m.hingeTwist;
  const std::string family = m.id.substr(0, m.id.find('~'));
  if (family.rfind("ply", 0) == 0) return 40;
  if (family.rfind("mdf", 0) == 0) return 55;
  if (family.rfind("acr", 0) == 0) return 90;
  if (family.rfind("card", 0) == 0) return 12;
  return 45;
}

std::string fixed1(double x) { return jsToFixed(x, 1); }
std::string fixed2(double x) { return jsToFixed(x, 2); }

Polyline shifted(Polyline line, Vec2 by) {
  for (Vec2& p : line) p = add2(p, by);
  return line;
}

}  // namespace

HingePattern hingePatternFromJson(const Json* record) {
  if (!record || !record->is_object()) return preset("recta");
  std::string family = "recta";
  if (auto it = record->find("family"); it != record->end() && !it->is_null()) {
    family = it->is_string() ? it->get<std::string>() : jsonStringify(*it);
  }
  // An unknown family borrows the numbers of "recta" but keeps its own name, so that
  // requireHingeFamily can refuse it by that name.
  HingePattern p = preset(isHingeFamily(family) ? family : "recta");
  p.family = family;
  p.pitch = readNumber(*record, "pitch", p.pitch);
  p.bridge = readNumber(*record, "bridge", p.bridge);
  // The argument order matters: std::min returns its first argument when that is NaN, so a bad
  // count survives to be reported. Swapped, it would quietly become the maximum.
  p.slits = std::min(readNumber(*record, "slits", p.slits), kMaxHingeSlits);
  p.margin = readNumber(*record, "margin", p.margin);
  p.cutWidth = readNumber(*record, "cutWidth", family == "elipse" ? 2 : 1.5);
  p.amplitude = readNumber(*record, "amplitude", 0.8);
  p.wavelength = readNumber(*record, "wavelength", 5);
  if (auto it = record->find("graded"); it != record->end() && it->is_boolean()) {
    p.graded = it->get<bool>();
  }
  return p;
}

std::string hingeFamilyLabel(const std::string& family) {
  if (family == "recta") return "Línea recta";
  if (family == "rombo") return "Rombo";
  if (family == "elipse") return "Elipse apuntada";
  if (family == "onda") return "Onda";
  if (family == "serpentina") return "Serpentina";
  return "";
}

// The label list doubles as the register of families: a new one without a label there counts as
// unknown.
bool isHingeFamily(const std::string& family) { return !hingeFamilyLabel(family).empty(); }

void requireHingeFamily(const HingePattern& pattern) {
  if (!isHingeFamily(pattern.family)) {
    throw HingeError("patrón flexible desconocido: \u00AB" + pattern.family +
                     "\u00BB. El archivo es de una versión más nueva");
  }
}

std::vector<double> hingeColumns(const HingePanel& panel, const HingePattern& p) {
  const double usable = panel.length - 2 * p.margin;
  if (!(usable > 1e-6) || !(p.pitch > 0)) return {};
  // Rounds the number of gaps up, so the actual spacing is the pitch or slightly less, with
  // columns on both margins. Length 100, margin 5 and pitch 4 give 90 / 4 = 22.5, hence 23 gaps,
  // 24 columns and a spacing of about 3.91. The 1e-9 keeps rounding noise in an exact division
  // from adding a column.
  const double count = std::ceil(usable / p.pitch - 1e-9) + 1;
  // Checked while still a double, because converting a huge or NaN count to int is undefined.
  if (!(count <= kMaxHingeCuts)) return {};
  const int n = static_cast<int>(count);
  std::vector<double> xs(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) xs[static_cast<size_t>(k)] = p.margin + usable * k / (n - 1);
  return xs;
}

Json straightSlitLayout(const HingePanel& panel, const HingePattern& p) {
  const std::vector<double> columns = hingeColumns(panel, p);
  const Layout l = layoutOf(panel, p);
  // Null for any family but "recta", and when there is nothing to lay; this must come before
  // columns.front().
  if (p.family != "recta" || columns.empty() || l.slits == 0) return nullptr;
  // The spacing actually used, which may be below p.pitch.
  const double step = columns.size() > 1 ? columns[1] - columns[0] : 0;
  return Json{{"start", columns.front()},
              {"step", step},
              {"count", columns.size()},
              {"period", l.P},
              {"bridge", p.bridge}};
}

PatternCuts patternCuts(const HingePanel& panel, const HingePattern& p, const CutOptions& o) {
  PatternCuts cuts;
  const std::vector<double> columns = hingeColumns(panel, p);
  const double W = panel.width;
  const Layout l = layoutOf(panel, p);
  if (p.family == "serpentina") {
    for (size_t k = 0; k < columns.size(); ++k) {
      const double x = columns[k];
      const bool even = k % 2 == 0;
      // Slits enter from opposite edges in turn and stop one bridge short of the other, leaving a
      // zigzag strip. At width 100 and bridge 3.5 they span 0-96.5 and 3.5-100. The overrun
      // extends just the end that opens at an edge; p.slits plays no part.
      const double y0 = even ? -o.overrun : p.bridge, y1 = even ? W - p.bridge : W + o.overrun;
      cuts.open.push_back(shifted({{x, y0}, {x, y1}}, o.offset));
    }
    return cuts;
  }
  if (isClosedFamily(p.family)) {
    const double h = l.S / 2;
    for (size_t k = 0; k < columns.size(); ++k) {
      const double shift = k % 2 == 0 ? 0 : l.P / 2;
      // One extra cut is tried at each end, because shifted columns need cuts that hang over the
      // edges. They are kept whole, not clipped, so every cut has the same shape; those entirely
      // outside are skipped.
      for (int j = -1; j <= l.slits; ++j) {
        const double a = p.bridge + j * l.P + shift, b = (j + 1) * l.P + shift;
        if (!(b > 1e-6) || !(a < W - 1e-6)) continue;
        cuts.closed.push_back(shifted(closedCut(p, columns[k], (a + b) / 2, h), o.offset));
      }
    }
    return cuts;
  }
  for (size_t k = 0; k < columns.size(); ++k) {
    const double x = columns[k];
    const bool even = k % 2 == 0;
    const double shift = even ? 0 : l.P / 2;
    // Shifted columns start one slit early. With P = 32 and a bridge of 4 the shift is 16, so the
    // slits are 0-16, 20-48, 52-80 and 84-100, and each bridge faces the middle of a neighbour's
    // slit.
    for (int j = even ? 0 : -1; j <= l.slits - 1; ++j) {
      double a = std::max(0.0, p.bridge + j * l.P + shift);
      double b = std::min(W, (j + 1) * l.P + shift);
      if (b - a < 1e-6) continue;
      // An end that reaches the panel's edge is carried past it by the overrun; inner ends stay
      // put, since moving them would eat the bridge.
      if (a <= 1e-6) a = -o.overrun;
      if (b >= W - 1e-6) b = W + o.overrun;
      if (p.family == "onda") {
        // About twelve segments per wavelength: a 28 mm slit at wavelength 5 takes ceil(67.2) =
        // 68. The clamp comes before the conversion to int, so a tiny wavelength cannot overflow
        // it.
        const int segments = static_cast<int>(
            std::clamp(std::ceil((b - a) / (p.wavelength / kWaveSamples)), 2.0, 100000.0));
        Polyline wave;
        for (int i = 0; i <= segments; ++i) {
          const double y = a + (b - a) * i / segments;
          // The phase comes from y on the panel, not from the slit's start, so all columns wave in
          // step. Starting each slit at phase zero would bring neighbours closer than slopeSpacing
          // assumes.
          wave.push_back({x + p.amplitude * std::sin(kTwoPi * y / p.wavelength), y});
        }
        cuts.open.push_back(shifted(std::move(wave), o.offset));
      } else {
        cuts.open.push_back(shifted({{x, a}, {x, b}}, o.offset));
      }
    }
  }
  return cuts;
}

// Returns the first problem found. Tests are mostly written as !(x > limit) so that NaN fails
// them, and the order matters: later steps divide by the pitch and rely on a positive slit length.
std::optional<std::string> patternProblem(const HingePanel& panel, const HingePattern& p) {
  const bool serpentine = p.family == "serpentina";
  if (!(panel.length > 1e-6) || !(panel.width > 1e-6)) {
    return "el panel tiene que tener largo y ancho";
  }
  if (!serpentine && !(p.slits >= 1 && std::floor(p.slits) == p.slits)) {
    return "las hendiduras por columna tienen que ser un entero de al menos 1";
  }
  if (!(p.pitch > 1e-6)) return "el paso entre columnas tiene que ser mayor que cero";
  if (!(p.bridge > 1e-6)) {
    return serpentine ? "la vuelta tiene que ser mayor que cero"
                      : "el ligamento tiene que ser mayor que cero";
  }
  if (!(p.margin >= 0)) return "el margen no puede ser negativo";
  // Sizes past any sheet would only overflow the geometry.
  for (double x : {panel.length, panel.width, p.pitch, p.bridge, p.margin}) {
    if (!(x <= kMaxPatternLength)) {
      return "el patron tiene medidas de mas de " + jsNumber(kMaxPatternLength) + " mm";
    }
  }
  if (!(panel.length - 2 * p.margin > 1e-6)) {
    return "los margenes (" + fixed1(2 * p.margin) + " mm) se comen el panel entero (" +
           fixed1(panel.length) + " mm)";
  }
  const double columns = std::ceil((panel.length - 2 * p.margin) / p.pitch - 1e-9) + 1;
  // An upper bound per column, matching the slits + 2 positions that the closed families try.
  const double perColumn = serpentine ? 1 : p.slits + 2;
  if (!(columns * perColumn <= kMaxHingeCuts)) {
    return "el patron pide " + jsNumber(columns * perColumn) + " cortes y una pieza admite hasta " +
           jsNumber(kMaxHingeCuts) + ": agranda el paso entre columnas";
  }
  if (serpentine) {
    // At half the width or more, neighbouring slits no longer overlap: with width 100 and a turn
    // of 50 they span 0-50 and 50-100, and no strip forms between them.
    if (p.bridge >= panel.width / 2) {
      return "la vuelta (" + jsNumber(p.bridge) +
             " mm) tiene que ser menor que la mitad del ancho (" + jsNumber(panel.width / 2) +
             " mm)";
    }
    return std::nullopt;
  }
  // Same condition as a slit length of zero or less: 3 slits with 4 mm bridges need more than 16
  // mm of width.
  if ((p.slits + 1) * p.bridge >= panel.width - 1e-6) {
    return jsNumber(p.slits) + " hendiduras necesitan " + jsNumber(p.slits + 1) +
           " ligamentos de " + jsNumber(p.bridge) + " mm y el panel mide " + jsNumber(panel.width) +
           " mm de ancho: reduci el ligamento o las hendiduras por columna";
  }
  if (isClosedFamily(p.family)) {
    if (!(p.cutWidth > 1e-6)) return "el ancho del corte tiene que ser mayor que cero";
    if (!(p.cutWidth <= kMaxPatternLength)) {
      return "el patron tiene medidas de mas de " + jsNumber(kMaxPatternLength) + " mm";
    }
    if (!(closedMinLigament(panel, p) > 1e-6)) {
      return "con cortes de " + jsNumber(p.cutWidth) + " mm de ancho y columnas a " +
             jsNumber(p.pitch) + " mm, los cortes se pisan: separa las columnas o angosta el corte";
    }
  }
  if (p.family == "onda") {
    if (!(p.amplitude >= 0)) return "la amplitud de la onda no puede ser negativa";
    if (!(p.wavelength > 1e-6)) return "el largo de onda tiene que ser mayor que cero";
    if (!(p.amplitude <= kMaxPatternLength) || !(p.wavelength <= kMaxPatternLength)) {
      return "el patron tiene medidas de mas de " + jsNumber(kMaxPatternLength) + " mm";
    }
    // The first column lies on the margin and swings by the amplitude, so an amplitude equal to
    // the margin would touch the edge. A margin of zero skips the test, since there is no solid
    // border to protect.
    if (p.margin > 0 && p.amplitude >= p.margin) {
      return "la amplitud (" + jsNumber(p.amplitude) + " mm) no puede llegar al margen (" +
             jsNumber(p.margin) + " mm): la onda se come el tramo macizo";
    }
  }
  return std::nullopt;
}

// Samples one period at 201 heights and takes the gap between a column's cut, centred at P / 2,
// and the shifted neighbour's cuts, centred at 0 and P. For "rombo" with pitch 2.2, width 1.5, P =
// 32 and h = 14 the gap is smallest where the cuts overlap, about 1.13 mm. The bridge is the limit
// if it is thinner.
double closedMinLigament(const HingePanel& panel, const HingePattern& p) {
  const Layout l = layoutOf(panel, p);
  const double h = l.S / 2;
  double least = std::numeric_limits<double>::infinity();
  for (int i = 0; i <= kLigamentSteps; ++i) {
    const double y = l.P * i / kLigamentSteps;
    const double middle = halfWidth(p, h, y - l.P / 2);
    const double sides = std::max(halfWidth(p, h, y), halfWidth(p, h, y - l.P));
    least = std::min(least, p.pitch - middle - sides);
  }
  return std::min(least, p.bridge);
}

std::vector<std::string> patternMaterialProblems(const HingePanel& panel, const HingePattern& p,
                                                 const MaterialInfo& m) {
  const double t = m.thickness, kerf = m.kerf;
  std::vector<std::string> out;
  const std::string tText = jsNumber(t), kerfText = jsNumber(kerf);
  const std::string pitchMerges = "el paso entre columnas (" + jsNumber(p.pitch) +
                                  " mm) no supera el kerf: las columnas se fusionan";
  if (p.family == "serpentina") {
    // The beam takes half a kerf from each side of the drawn turn, so a full kerf is lost: 3.5 mm
    // with a 0.2 kerf leaves 3.3.
    if (p.bridge - kerf <= 0) {
      out.push_back("la vuelta (" + jsNumber(p.bridge) + " mm) no supera el kerf (" + kerfText +
                    " mm): la tira se corta en pedazos");
    } else if (p.bridge - kerf < t) {
      out.push_back("de la vuelta quedan " + fixed2(p.bridge - kerf) +
                    " mm después del kerf, menos que el espesor (" + tText +
                    " mm): se quiebra al estirar");
    }
    if (p.pitch - kerf <= 0) out.push_back(pitchMerges);
    // Added regardless of the numbers, so this list is not empty for "serpentina" even when
    // nothing is wrong.
    out.push_back(
        "la serpentina es la que más dobla y se estira, pero es poco rígida: sirve de resorte o "
        "de tapa, no para cargar peso");
    return out;
  }
  if (isClosedFamily(p.family)) {
    const double g = closedMinLigament(panel, p);
    if (g <= kerf) {
      out.push_back("entre columnas quedan " + fixed2(g) + " mm, no mas que el kerf (" + kerfText +
                    " mm): los cortes se tocan");
    } else if (g < t / 4) {
      out.push_back("entre columnas quedan " + fixed2(g) + " mm con material de " + tText +
                    " mm: muy fino, tiende a partirse");
    }
    if (p.cutWidth < 2 * kerf) {
      out.push_back("el corte mide " + jsNumber(p.cutWidth) + " mm de ancho y el haz " + kerfText +
                    " mm: sale como una linea, no como la forma dibujada");
    }
    if (p.bridge < t) {
      out.push_back("el material entre cortes de una columna (" + jsNumber(p.bridge) +
                    " mm) es menor que el espesor (" + tText + " mm): tiende a partirse");
    }
    return out;
  }
  if (p.bridge - kerf <= 0) {
    out.push_back("el ligamento dibujado (" + jsNumber(p.bridge) + " mm) no supera el kerf (" +
                  kerfText +
                  " mm): las hendiduras se tocan y la columna corta el panel de lado a lado");
  } else if (p.bridge - kerf < t) {
    out.push_back("del ligamento quedan " + fixed2(p.bridge - kerf) +
                  " mm despues del kerf, menos que el espesor (" + tText +
                  " mm): tiende a partirse en vez de retorcerse");
  }
  // "onda" needs no such test here: its spacing on the slope is never above the pitch, so the
  // check below covers it.
  if (p.family == "recta" && p.pitch <= kerf) out.push_back(pitchMerges);
  const double S = layoutOf(panel, p).S;
  if (S < 4 * t) {
    out.push_back("las hendiduras miden " + fixed1(S) + " mm y el material tiene " + tText +
                  " mm: hendiduras cortas dan una bisagra rigida");
  }
  if (p.family == "onda") {
    const double spacing = slopeSpacing(p);
    if (spacing - kerf <= 0) {
      out.push_back("en la pendiente de la onda las columnas quedan a " + fixed2(spacing) +
                    " mm, menos que el kerf: se fusionan. Bajá la amplitud o alargá la onda");
    } else if (spacing - kerf < t / 4) {
      out.push_back("entre columnas quedan " + fixed2(spacing - kerf) +
                    " mm de material en la pendiente de la onda: muy fino para " + tText +
                    " mm de espesor");
    }
  }
  return out;
}

PatternMetrics patternMetrics(const HingePanel& panel, const HingePattern& p) {
  PatternMetrics m;
  const std::vector<double> columns = hingeColumns(panel, p);
  m.columns = static_cast<int>(columns.size());
  const PatternCuts cuts = patternCuts(panel, p);
  m.slits = static_cast<int>(cuts.open.size() + cuts.closed.size());
  for (const Polyline& line : cuts.open) m.slitLength += polylineLength(line);
  // Closed cuts count by their whole perimeter, the path the beam follows.
  for (const Ring& ring : cuts.closed) m.slitLength += ringPerimeter(ring);
  m.actualPitch = columns.size() >= 2 ? columns[1] - columns[0] : 0;
  if (p.family == "recta") {
    m.minLigament = p.bridge;
  } else if (isClosedFamily(p.family)) {
    m.minLigament = closedMinLigament(panel, p);
  } else if (p.family == "onda") {
    m.minLigament = std::min(p.bridge, slopeSpacing(p));
  } else {
    m.minLigament = std::min(p.bridge, m.actualPitch);
  }
  // Cut length per unit of area, so the panel must have a length and a width.
  m.density = m.slitLength / (panel.length * panel.width);
  return m;
}

double bendRadiusEstimate(const HingePanel& panel, const HingePattern& p, const MaterialInfo& m) {
  const double S = layoutOf(panel, p).S;
  double strip = 0, length = 0;
  if (isClosedFamily(p.family)) {
    strip = closedMinLigament(panel, p);
    length = S;
  } else if (p.family == "onda") {
    const double k = kTwoPi * p.amplitude / p.wavelength;
    strip = slopeSpacing(p) - m.kerf;
    // Root-mean-square length of the wave: cos² averages 1/2 over a period, hence k² / 2 rather
    // than the steepest slope's k².
    length = S * std::sqrt(1 + k * k / 2);
  } else if (p.family == "serpentina") {
    strip = p.pitch - m.kerf;
    length = panel.width - p.bridge;
  } else {
    strip = p.pitch - m.kerf;
    length = S;
  }
  // With no strip or no slit length left, the panel is taken as unable to bend. The negated tests
  // send NaN the same way.
  if (!(strip > 0) || !(length > 0)) return std::numeric_limits<double>::infinity();
  // Closer columns and longer slits bend tighter. Pitch 3, kerf 0.2, thickness 3, stiffness 40 and
  // S = 28 give 3 x 40 x 2.8 / 28 = 12 mm. The strip counts up to the thickness and no further.
  return p.pitch * stiffness(m) * std::min(strip, m.thickness) / length;
}

// Finds the widest pitch, up to the pattern's own, whose estimated radius meets the target;
// nullopt if even the least pitch does not. In the example of a 12 mm radius at pitch 3, a target
// of 8 gives a pitch of about 2.47.
std::optional<double> gradedPitch(double target, const HingePanel& panel,
                                  const HingePattern& pattern, const MaterialInfo& material,
                                  double least) {
  auto estimate = [&](double pitch) {
    HingePattern p = pattern;
    p.pitch = pitch;
    return bendRadiusEstimate(panel, p, material);
  };
  if (estimate(pattern.pitch) <= target) return pattern.pitch;
  double lo = std::min(least, pattern.pitch);
  if (!(estimate(lo) <= target)) return std::nullopt;
  double hi = pattern.pitch;
  // Throughout, lo meets the target and hi does not, which is why lo is returned. This relies on
  // the estimate growing with the pitch; 40 halvings shrink a 4 mm interval to a few trillionths
  // of a millimetre.
  for (int i = 0; i < kBisections; ++i) {
    const double mid = (lo + hi) / 2;
    (estimate(mid) <= target ? lo : hi) = mid;
  }
  return lo;
}

}  // namespace varkel
