// Ready-made closed sketches: rectangles, circles, polygons, slots, brackets, crosses, gussets.
#pragma once

#include <optional>
#include <vector>

#include "kernel/sketch.h"
#include "kernel/sketch_trace.h"

namespace varkel {

// A base outline with the cut and add operations applied to it in order.
struct SketchShape {
  Sketch sketch;
  std::vector<SketchOp> ops;
};

// Every builder returns a closed sketch or throws PrimitiveError. Counts are taken as doubles so
// that a fractional request is refused with its own value in the message.

// Corners (minX,minY), (maxX,minY), (maxX,maxY), (minX,maxY).
Sketch rectSketch(Vec2 a, Vec2 b);
// `points` smooth nodes at angles 2π·i/points, counter-clockwise from +x.
Sketch circleSketch(Vec2 centre, double radius, double points = 16);
// Corners at π/2 + 2π·i/sides: the first vertex points straight up.
Sketch regularPolygonSketch(Vec2 centre, double radius, double sides);
// From centre + (radius, 0) over the top to centre − (radius, 0), closed by the diameter.
Sketch halfMoonSketch(Vec2 centre, double radius, double segments = 16);
// A stadium around the segment between two end centres.
Sketch slotSketch(Vec2 from, Vec2 to, double width, double capPoints = 8);
// A horizontal stadium of that overall length centred on `centre`.
Sketch slotByLength(Vec2 centre, double length, double width, double capPoints = 8);
// Right triangle with the right angle at the lower left, bounding box centred on the origin.
Sketch triangleSketch(double base, double height);
// Isosceles; a top base below 1e-9 gives a single apex.
Sketch trapezoidSketch(double bottom, double top, double height);
// L outline, bounding box centred on the origin.
Sketch bracketSketch(double width, double height, double arm);
// Plus sign centred on the origin; with a slot, a half-lap slot from the top of the vertical arm
// down to the centre.
Sketch crossSketch(double length, double width, double arm,
                   std::optional<double> slot = std::nullopt);
// Right-angle corner closed by a concave arc, corners' bounding box centred on the origin.
Sketch gussetSketch(double width, double height, double radius, double segments = 16);

// Every node (and handle) turned by `angle` radians about the origin.
Sketch rotateSketch(const Sketch& sketch, double angle);

}  // namespace varkel
