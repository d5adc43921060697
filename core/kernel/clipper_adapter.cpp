// Converts rings to Clipper's integer paths around a shared centre, runs Clipper, converts back.
#include "kernel/clipper_adapter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <polyclipping/clipper.hpp>
#include <string>
#include <utility>

#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

namespace cl = ClipperLib;

// Keeps every scaled coordinate (and its sum with a delta) far inside Clipper's 62-bit range
// and exactly representable as a double.
constexpr double kMaxMagnitudeMm = 1e9;
constexpr double kMiterLimit = 2;
constexpr double kArcToleranceMm = 0.001;

bool usable(double v) { return std::isfinite(v) && std::abs(v) <= kMaxMagnitudeMm; }

void checkCoordinate(double v) {
  if (!usable(v)) {
    throw GeometryError("coordenada no válida para operar con regiones: " + jsNumber(v));
  }
}

void checkDelta(double v) {
  if (!usable(v)) {
    throw GeometryError("desplazamiento no válido para operar con regiones: " + jsNumber(v));
  }
}

cl::cInt toUnits(double mm) { return static_cast<cl::cInt>(jsRound(mm * CLIP_SCALE)); }

// A ring as it is to reach Clipper: as stored, or walked backwards to turn it. Turning rings
// while converting them spares a turned copy of every operand.
struct RingView {
  const Ring* ring;
  bool reversed;

  template <typename Visit>
  void forEach(Visit&& visit) const {
    if (reversed) {
      for (auto p = ring->rbegin(); p != ring->rend(); ++p) visit(*p);
    } else {
      for (const Vec2& p : *ring) visit(p);
    }
  }
};
using RingViews = std::vector<RingView>;

RingViews asStored(const std::vector<Ring>& rings) {
  RingViews views;
  views.reserve(rings.size());
  for (const Ring& ring : rings) views.push_back(RingView{&ring, false});
  return views;
}

// Turned exactly as orientRing turns them for normalizeRegion.
void appendNormalised(RingViews& views, const Region& region) {
  views.push_back(RingView{&region.outer, !isCounterClockwise(region.outer)});
  for (const Ring& hole : region.holes) views.push_back(RingView{&hole, isCounterClockwise(hole)});
}

RingViews normalised(const std::vector<Region>& regions) {
  size_t count = 0;
  for (const Region& region : regions) count += 1 + region.holes.size();
  RingViews views;
  views.reserve(count);
  for (const Region& region : regions) appendNormalised(views, region);
  return views;
}

// Subtracting the centre of the whole batch keeps the integers small.
class Conversion {
 public:
  // Coordinates are checked in the order Clipper receives them, so the error names the first bad
  // coordinate of the turned rings.
  explicit Conversion(std::initializer_list<const RingViews*> batch) {
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const RingViews* views : batch) {
      for (const RingView& view : *views) {
        view.forEach([&](const Vec2& p) {
          checkCoordinate(p.x);
          checkCoordinate(p.y);
          if (!any) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            any = true;
            return;
          }
          minX = std::min(minX, p.x);
          maxX = std::max(maxX, p.x);
          minY = std::min(minY, p.y);
          maxY = std::max(maxY, p.y);
        });
      }
    }
    if (any) {
      cx_ = toUnits((minX + maxX) / 2);
      cy_ = toUnits((minY + maxY) / 2);
    }
  }

  // Clipper copies every path it is given, so one buffer serves all the rings in turn instead
  // of a converted copy of the whole operand.
  template <typename Add>
  void feed(const RingViews& views, Add&& add) const {
    cl::Path path;
    for (const RingView& view : views) {
      path.clear();
      path.reserve(view.ring->size());
      view.forEach(
          [&](const Vec2& p) { path.emplace_back(toUnits(p.x) - cx_, toUnits(p.y) - cy_); });
      add(path);
    }
  }

  std::vector<Ring> toRings(const cl::Paths& paths) const {
    std::vector<Ring> rings;
    rings.reserve(paths.size());
    for (const cl::Path& path : paths) {
      Ring ring;
      ring.reserve(path.size());
      for (const cl::IntPoint& q : path) {
        ring.push_back(Vec2{static_cast<double>(q.X + cx_) / CLIP_SCALE,
                            static_cast<double>(q.Y + cy_) / CLIP_SCALE});
      }
      rings.push_back(std::move(ring));
    }
    return rings;
  }

 private:
  cl::cInt cx_ = 0;
  cl::cInt cy_ = 0;
};

[[noreturn]] void clipperFailed() {
  throw GeometryError("no se pudo operar con regiones: el recorte de polígonos falló");
}

cl::ClipType clipType(ClipOp op) {
  switch (op) {
    case ClipOp::kUnion:
      return cl::ctUnion;
    case ClipOp::kDifference:
      return cl::ctDifference;
    case ClipOp::kIntersection:
      return cl::ctIntersection;
    case ClipOp::kExclusiveOr:
      return cl::ctXor;
  }
  return cl::ctUnion;
}

std::vector<Ring> booleanOfViews(ClipOp op, const RingViews& subject, const RingViews& clip) {
  const Conversion conversion{&subject, &clip};
  cl::Paths solution;
  try {
    cl::Clipper clipper;
    conversion.feed(subject, [&](const cl::Path& p) { clipper.AddPath(p, cl::ptSubject, true); });
    conversion.feed(clip, [&](const cl::Path& p) { clipper.AddPath(p, cl::ptClip, true); });
    if (!clipper.Execute(clipType(op), solution, cl::pftNonZero, cl::pftNonZero)) clipperFailed();
  } catch (const cl::clipperException&) {
    clipperFailed();
  }
  return conversion.toRings(solution);
}

std::vector<Ring> offsetOfViews(const RingViews& paths, double deltaMm, OffsetPaths kind) {
  checkDelta(deltaMm);
  const Conversion conversion{&paths};
  const cl::EndType ends = kind == OffsetPaths::kClosed ? cl::etClosedPolygon : cl::etOpenRound;
  cl::Paths solution;
  try {
    cl::ClipperOffset offsetter(kMiterLimit, kArcToleranceMm * CLIP_SCALE);
    conversion.feed(paths, [&](const cl::Path& p) { offsetter.AddPath(p, cl::jtMiter, ends); });
    offsetter.Execute(solution, deltaMm * CLIP_SCALE);
  } catch (const cl::clipperException&) {
    clipperFailed();
  }
  return conversion.toRings(solution);
}

}  // namespace

std::vector<Ring> clipBoolean(ClipOp op, const std::vector<Ring>& subject,
                              const std::vector<Ring>& clip) {
  return booleanOfViews(op, asStored(subject), asStored(clip));
}

std::vector<Ring> clipBoolean(ClipOp op, const std::vector<Region>& subject,
                              const std::vector<Region>& clip) {
  return booleanOfViews(op, normalised(subject), normalised(clip));
}

std::vector<Ring> clipOffset(const std::vector<Ring>& paths, double deltaMm, OffsetPaths kind) {
  return offsetOfViews(asStored(paths), deltaMm, kind);
}

std::vector<Ring> clipOffset(const Region& region, double deltaMm) {
  RingViews views;
  views.reserve(1 + region.holes.size());
  appendNormalised(views, region);
  return offsetOfViews(views, deltaMm, OffsetPaths::kClosed);
}

}  // namespace varkel
