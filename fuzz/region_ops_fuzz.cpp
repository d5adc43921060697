// Region operations on arbitrary polygons. The bytes become two lists of regions (points on a
// grid of 0.01 mm, any number of rings, any turn, self-crossing or repeated), a distance and an
// open path; every boolean, offset, stroke, feature list and perimeter reference runs on them and
// answers with regions of finite area, no outer ring clockwise and no hole counter-clockwise. Input
// that starts with "{" is a kernel command instead: {"op": name, "args": {...}}.
#include <cmath>
#include <cstdio>

#include "fuzz_input.h"
#include "kernel/kernel_ops.h"
#include "kernel/perimeter.h"
#include "kernel/region_ops.h"
#include "model/document.h"
#include "support/errors.h"
#include "support/json.h"

namespace {

using varkel::fuzz::Bytes;

varkel::Ring readRing(Bytes& in) {
  varkel::Ring ring(in.byte() % 40);
  for (varkel::Vec2& p : ring) p = {in.int16() / 100.0, in.int16() / 100.0};
  return ring;
}

std::vector<varkel::Region> readRegions(Bytes& in) {
  std::vector<varkel::Region> regions(in.byte() % 4);
  for (varkel::Region& r : regions) {
    r.outer = readRing(in);
    r.holes.resize(in.byte() % 4);
    for (varkel::Ring& h : r.holes) h = readRing(in);
  }
  return regions;
}

void checkNormalised(const std::vector<varkel::Region>& regions) {
  for (const varkel::Region& r : regions) {
    // A ring that crosses itself until its area all but cancels may come out either way.
    constexpr double kNoArea = 1e-6;
    if (varkel::signedArea(r.outer) < -kNoArea) {
      varkel::fuzz::broken("un contorno de salida es horario");
    }
    for (const varkel::Ring& h : r.holes) {
      if (varkel::signedArea(h) > kNoArea)
        varkel::fuzz::broken("un agujero de salida es antihorario");
    }
    if (!std::isfinite(varkel::regionArea(r))) varkel::fuzz::broken("un área no finita");
  }
}

void kernelCommand(std::string_view text) {
  std::optional<varkel::Json> command = varkel::parseJson(text);
  if (!command || !command->is_object()) return;
  const varkel::Json* op = varkel::member(*command, "op");
  const varkel::Json* args = varkel::member(*command, "args");
  if (!op || !op->is_string() || !args) return;
  try {
    (void)varkel::jsonStringify(varkel::runKernelOp(op->get<std::string>(), *args));
  } catch (const varkel::GeometryError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == '{') {
    kernelCommand(varkel::fuzz::asText(data, size));
    return 0;
  }
  Bytes in(data, size);
  const std::vector<varkel::Region> a = readRegions(in), b = readRegions(in);
  const double delta = in.int16() / 1000.0;
  const varkel::Polyline path = readRing(in);
  // The clipper may give up on degenerate crossings: that is a GeometryError, the kernel's refusal.
  auto checked = [](const auto& operation) {
    try {
      checkNormalised(operation());
    } catch (const varkel::GeometryError&) {
    }
  };
  checked([&] { return varkel::union_(a, b); });
  checked([&] { return varkel::difference(a, b); });
  checked([&] { return varkel::intersection(a, b); });
  checked([&] { return varkel::exclusiveOr(a, b); });
  checked([&] { return varkel::strokePolyline(path, std::abs(delta)); });
  for (const varkel::Region& r : a) {
    checked([&] { return varkel::offsetRegion(r, delta); });
    std::vector<varkel::Feature> features;
    for (const varkel::Region& tool : b) {
      features.push_back({delta < 0 ? "subtract" : "add", {tool.outer}, {}});
    }
    try {
      (void)varkel::applyFeatures(r, features);  // without a feature, the region as it came
    } catch (const varkel::GeometryError&) {
    }
    if (r.outer.size() >= 2) {
      const varkel::EdgeRef ref = varkel::makeEdgeRef(r.outer, r.outer[0], r.outer[1]);
      (void)varkel::resolveEdgeRef(r.outer, ref);
      (void)varkel::straightRuns(r.outer, {});
      (void)varkel::spanPath(r.outer, {0.9, 0.1});
    }
  }
  return 0;
}
