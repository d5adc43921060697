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

// Subtracting the centre of the whole batch keeps the integers small.
class Conversion {
 public:
  explicit Conversion(std::initializer_list<const std::vector<Ring>*> batch) {
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const std::vector<Ring>* rings : batch) {
      for (const Ring& ring : *rings) {
        for (const Vec2& p : ring) {
          checkCoordinate(p.x);
          checkCoordinate(p.y);
          if (!any) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            any = true;
            continue;
          }
          minX = std::min(minX, p.x);
          maxX = std::max(maxX, p.x);
          minY = std::min(minY, p.y);
          maxY = std::max(maxY, p.y);
        }
      }
    }
    if (any) {
      cx_ = toUnits((minX + maxX) / 2);
      cy_ = toUnits((minY + maxY) / 2);
    }
  }

  cl::Paths toPaths(const std::vector<Ring>& rings) const {
    cl::Paths paths;
    paths.reserve(rings.size());
    for (const Ring& ring : rings) {
      cl::Path path;
      path.reserve(ring.size());
      for (const Vec2& p : ring) path.emplace_back(toUnits(p.x) - cx_, toUnits(p.y) - cy_);
      paths.push_back(std::move(path));
    }
    return paths;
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

}  // namespace

std::vector<Ring> clipBoolean(ClipOp op, const std::vector<Ring>& subject,
                              const std::vector<Ring>& clip) {
  const Conversion conversion{&subject, &clip};
  cl::Paths solution;
  try {
    cl::Clipper clipper;
    clipper.AddPaths(conversion.toPaths(subject), cl::ptSubject, true);
    clipper.AddPaths(conversion.toPaths(clip), cl::ptClip, true);
    if (!clipper.Execute(clipType(op), solution, cl::pftNonZero, cl::pftNonZero)) clipperFailed();
  } catch (const cl::clipperException&) {
    clipperFailed();
  }
  return conversion.toRings(solution);
}

std::vector<Ring> clipOffset(const std::vector<Ring>& paths, double deltaMm, OffsetPaths kind) {
  checkDelta(deltaMm);
  const Conversion conversion{&paths};
  cl::Paths solution;
  try {
    cl::ClipperOffset offsetter(kMiterLimit, kArcToleranceMm * CLIP_SCALE);
    offsetter.AddPaths(conversion.toPaths(paths), cl::jtMiter,
                       kind == OffsetPaths::kClosed ? cl::etClosedPolygon : cl::etOpenRound);
    offsetter.Execute(solution, deltaMm * CLIP_SCALE);
  } catch (const cl::clipperException&) {
    clipperFailed();
  }
  return conversion.toRings(solution);
}

}  // namespace varkel
