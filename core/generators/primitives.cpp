// Frame and truss generators: one plate each, a rectangle with a window and bars added back.
#include "generators/primitives.h"

#include <algorithm>
#include <cmath>

#include "generators/param_read.h"
#include "generators/traced_shape.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Draws a frame or a truss as a sketch: an outer rectangle, a window cut out of it and, for the
// truss, bars added back over the hole. Raw parameters are read first, then brought within limits
// that keep the plate buildable, and the shape is drawn from the limited values. The operations
// depend on their order, since a bar added before the window cut would be cut away with it. The
// build functions hand the finished shape to tracedShapeParts.
SketchOp operation(Sketch sketch, SketchOpKind kind) {
  SketchOp op;
  op.sketch = std::move(sketch);
  op.op = kind;
  return op;
}

// A bar of width w centred on the segment from p to q, as an "add" operation.
SketchOp bar(Vec2 p, Vec2 q, double w) {
  const Vec2 side = scale2(perp2(normalize2(sub2(q, p))), w / 2);
  Sketch sketch;
  for (Vec2 at : {sub2(p, side), sub2(q, side), add2(q, side), add2(p, side)}) {
    sketch.nodes.push_back(smoothNode(at.x, at.y, NodeKind::kCorner));
  }
  sketch.closed = true;
  return operation(std::move(sketch), SketchOpKind::kAdd);
}

// Most bays of pitch at least three bar widths: the count reached by taking bays away one at a
// time from `bays`, found directly.
double baysThatFit(double bays, double length, double member) {
  // End posts are centred half a member in from the ends, so the bays share length − member. For
  // 300 mm with 3 mm bars the estimate is 297 / 9 = 33 bays, which passes at a pitch of exactly 9
  // mm.
  auto fits = [&](double c) { return (length - member) / c >= 3 * member; };
  double c = std::min(bays, std::floor((length - member) / (3 * member)));
  if (!(c >= 1)) return 1;
  // The division above may land one off either way of the comparison the bays are held to.
  while (c > 1 && !fits(c)) c -= 1;
  while (c + 1 <= bays && fits(c + 1)) c += 1;
  return c;
}

}  // namespace

FrameParams frameParams(const Json& params) {
  FrameParams p;
  p.width = paramNumber(params, "width", p.width);
  p.height = paramNumber(params, "height", p.height);
  p.border = paramNumber(params, "border", p.border);
  return p;
}

TrussParams trussParamsOf(const Json& params) {
  TrussParams p;
  p.length = paramNumber(params, "length", p.length);
  p.height = paramNumber(params, "height", p.height);
  p.posts = paramNumber(params, "posts", p.posts);
  p.chord = paramNumber(params, "chord", p.chord);
  p.member = paramNumber(params, "member", p.member);
  const Json* pattern = member(params, "pattern");
  // An unknown or non-text pattern leaves the default "pratt" in place.
  if (pattern && pattern->is_string()) {
    const std::string& name = pattern->get_ref<const std::string&>();
    if (name == "pratt" || name == "howe" || name == "warren" || name == "x") p.pattern = name;
  }
  return p;
}

double frameBorder(const FrameParams& params) {
  // The upper limit keeps a window at least 1 mm wide: a 120 × 80 plate takes a border up to 39.5.
  return jsClamp(params.border, 0.5, (std::min(params.width, params.height) - 1) / 2);
}

SketchShape frameShape(const FrameParams& params) {
  // Checked before the border is clamped, because a side below 2 mm would put the upper limit
  // under the lower one. The negated test refuses NaN too.
  if (!(params.width > 2) || !(params.height > 2)) {
    throw PrimitiveError("el marco tiene que medir algo: al menos dos milimetros de lado");
  }
  const double b = frameBorder(params);
  SketchShape shape{rectSketch({0, 0}, {params.width, params.height}), {}};
  shape.ops.push_back(
      operation(rectSketch({b, b}, {params.width - b, params.height - b}), SketchOpKind::kCut));
  return shape;
}

TrussParams trussParams(const TrussParams& params, double thickness) {
  for (double x : {params.length, params.height, params.posts, params.chord, params.member}) {
    if (!std::isfinite(x)) throw PrimitiveError("el truss necesita medidas finitas");
  }
  const double t = std::max(thickness, 1.0);
  TrussParams p = params;
  p.length = std::max(params.length, 12 * t);
  // A height of at least 6t makes the chord's cap at least 2t and the member's cap at least t, so
  // neither cap pushes a bar below one thickness.
  p.height = std::max(params.height, 6 * t);
  p.chord = std::min(std::max(params.chord, t), p.height / 3);
  const double inner = p.height - 2 * p.chord;
  p.member = std::min(std::max(params.member, t), inner / 2);
  // A file may ask for any count; the panel stops at kMaxTrussPosts.
  double bays = std::max(1.0, std::min(jsRound(params.posts), kMaxTrussPosts) - 1);
  // Bars are thinned first, and bays are dropped once the floor t is reached. At 300 mm, 5 mm bars
  // and 40 posts, 295 / 39 / 3 gives 2.52, so t = 3 wins and 33 bays remain, that is 34 posts.
  if ((p.length - p.member) / bays < 3 * p.member) {
    p.member = std::max(t, (p.length - p.member) / bays / 3);
    bays = baysThatFit(bays, p.length, p.member);
  }
  p.posts = bays + 1;
  return p;
}

SketchShape trussShape(const TrussParams& params, double thickness) {
  const TrussParams p = trussParams(params, thickness);
  const double L = p.length, H = p.height, a = p.chord, m = p.member;
  const int bays = static_cast<int>(p.posts) - 1;
  std::vector<double> x(bays + 1);
  // The end posts, centred at m/2 and L − m/2, are the uprights the window cut leaves standing, so
  // the post loop below adds just the inner ones.
  for (int k = 0; k <= bays; ++k) x[k] = m / 2 + k * (L - m) / bays;
  // Bars end on the chords' centre lines, so they overlap the chords and join them.
  const double bottom = a / 2, top = H - a / 2;

  SketchShape shape{rectSketch({0, 0}, {L, H}), {}};
  shape.ops.push_back(operation(rectSketch({m, a}, {L - m, H - a}), SketchOpKind::kCut));
  if (p.pattern != "warren") {
    for (int k = 1; k < bays; ++k) shape.ops.push_back(bar({x[k], bottom}, {x[k], top}, m));
  }
  for (int k = 0; k < bays; ++k) {
    const Vec2 bottomLeft{x[k], bottom}, topRight{x[k + 1], top};
    const Vec2 topLeft{x[k], top}, bottomRight{x[k + 1], bottom};
    const bool leftHalf = (x[k] + x[k + 1]) / 2 <= L / 2;
    bool rising;  // bottom-left to top-right
    if (p.pattern == "x") {
      shape.ops.push_back(bar(bottomLeft, topRight, m));
      shape.ops.push_back(bar(topLeft, bottomRight, m));
      continue;
    } else if (p.pattern == "warren") {
      rising = k % 2 == 0;
    } else if (p.pattern == "howe") {
      rising = leftHalf;
    } else {
      rising = !leftHalf;  // pratt: the diagonals fall toward the middle
    }
    shape.ops.push_back(rising ? bar(bottomLeft, topRight, m) : bar(topLeft, bottomRight, m));
  }
  return shape;
}

std::vector<FlatPartPtr> buildFrameParts(const GeneratorInput& input) {
  return tracedShapeParts(input, frameShape(frameParams(input.params)));
}

std::vector<FlatPartPtr> buildTrussParts(const GeneratorInput& input) {
  return tracedShapeParts(input, trussShape(trussParamsOf(input.params), input.material.thickness));
}

}  // namespace varkel
