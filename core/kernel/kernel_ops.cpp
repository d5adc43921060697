// Name-to-operation table over the region algebra and the perimeter parameterisation.
#include "kernel/kernel_ops.h"

#include <functional>
#include <map>
#include <string>

#include "kernel/geometry_json.h"
#include "kernel/region_ops.h"
#include "support/errors.h"

namespace varkel {

namespace {

double number(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) {
    throw GeometryError(std::string("falta el número ") + key);
  }
  return it->get<double>();
}

const Json& member(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end()) throw GeometryError(std::string("falta el argumento ") + key);
  return *it;
}

using Op = std::function<Json(const Json&)>;

template <typename F>
Op booleanOp(F f) {
  return [f](const Json& a) {
    return toJson(f(regionsFromJson(member(a, "a")), regionsFromJson(member(a, "b"))));
  };
}

const std::map<std::string, Op, std::less<>>& table() {
  static const std::map<std::string, Op, std::less<>> ops = {
      {"union", booleanOp(union_)},
      {"difference", booleanOp(difference)},
      {"intersection", booleanOp(intersection)},
      {"exclusiveOr", booleanOp(exclusiveOr)},
      {"offsetRegion",
       [](const Json& a) {
         return toJson(offsetRegion(regionFromJson(member(a, "region")), number(a, "delta")));
       }},
      {"kerfOffset",
       [](const Json& a) {
         return toJson(kerfOffset(regionFromJson(member(a, "region")), number(a, "kerf")));
       }},
      {"strokePolyline",
       [](const Json& a) {
         return toJson(strokePolyline(pointsFromJson(member(a, "points")), number(a, "halfWidth")));
       }},
      {"regionArea",
       [](const Json& a) { return Json(regionArea(regionFromJson(member(a, "region")))); }},
      {"pointAtParameter",
       [](const Json& a) {
         return toJson(pointAtParameter(pointsFromJson(member(a, "ring")), number(a, "t")));
       }},
      {"straightRuns",
       [](const Json& a) {
         StraightRunOptions options;
         if (a.contains("minLength")) options.minLength = number(a, "minLength");
         if (a.contains("tolerance")) options.tolerance = number(a, "tolerance");
         Json out = Json::array();
         for (const Span& s : straightRuns(pointsFromJson(member(a, "ring")), options)) {
           out.push_back(toJson(s));
         }
         return out;
       }},
  };
  return ops;
}

}  // namespace

Json runKernelOp(std::string_view op, const Json& args) {
  auto it = table().find(op);
  if (it == table().end()) {
    throw GeometryError("operación de geometría desconocida: " + std::string(op));
  }
  if (!args.is_object()) throw GeometryError("los argumentos deben ser un objeto JSON");
  return it->second(args);
}

}  // namespace varkel
