// Geometry records as JSON, in the shapes the model file uses ({x, y}, {outer, holes}, ...).
#pragma once

#include "kernel/frame.h"
#include "kernel/geometry.h"
#include "kernel/perimeter.h"
#include "kernel/vec.h"
#include "support/json.h"

namespace varkel {

Json toJson(const Vec2& p);
Json toJson(const Vec3& p);
Json toJson(const std::vector<Vec2>& points);  // rings and polylines
Json toJson(const Region& region);
Json toJson(const std::vector<Region>& regions);
Json toJson(const Frame& frame);
Json toJson(const Span& span);

// Readers throw GeometryError with a Spanish message when the value has the wrong shape.
Vec2 vec2FromJson(const Json& value);
Vec3 vec3FromJson(const Json& value);
std::vector<Vec2> pointsFromJson(const Json& value);
Region regionFromJson(const Json& value);
std::vector<Region> regionsFromJson(const Json& value);
Frame frameFromJson(const Json& value);

}  // namespace varkel
