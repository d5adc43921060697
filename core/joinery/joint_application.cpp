// Joint application: the declared and automatic joints of a document become cuts in its parts.
// A joint that would break either of its parts is refused in both, and every crossing tells
// whether it was cut.
#include "joinery/joint_application.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

#include "joinery/axles.h"
#include "joinery/finger_joints.h"
#include "joinery/flat_contacts.h"
#include "joinery/holes.h"
#include "joinery/joint_geometry.h"
#include "joinery/pivots.h"
#include "joinery/tabs.h"
#include "kernel/frame.h"
#include "kernel/geometry_json.h"
#include "kernel/perimeter.h"
#include "model/materials.h"
#include "model/part_paths.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Collects everything that cuts or adds to a part as operations listed per part, withdraws the
// joints that would break one, and cuts what remains. An operation carries the key of its joint;
// once that key is in rejected_, the operation is skipped in both parts. Joiner::run gathers
// crosses, tabs, laps, axles, lids and holes, then finger combs, then slots, and that order is the
// order of cutting. rejectionLoop must settle before finalCut builds the outlines, and the
// crossings are marked cut or uncut after that.
constexpr double kDeclaredEdgeTolerance = 0.2;
// Radians, a little under one degree.
constexpr double kAngleTolerance = 0.017;
// Smaller differences in edge length are trimmed without a message.
constexpr double kLengthWarning = 0.5;
// A flat contact needs at least this radius to be given a turning axis.
constexpr double kMinTurningRadius = 6;

std::string quoted(const std::string& text) { return "\u00AB" + text + "\u00BB"; }

// What the caller is told about one pair of parts. `cut` first says whether a layout was made and
// is cleared at the end of run if the joint was refused.
struct CrossingRecord {
  std::string a, b;
  std::string pair;  // pairKey of the two part paths
  std::string key;   // the key of its cuts, when it differs from the pair
  std::optional<std::string> jointId, kind;
  std::string mode = "lap";
  bool cut = false;
  std::optional<int> fingers;
  std::optional<bool> manualFingers;
  std::optional<std::pair<Vec2, Vec2>> at;
  // Stays null except for undeclared flat contacts wide enough to turn.
  Json axis;
};

// Optional fields that were not set are left out rather than written as null.
Json toJson(const CrossingRecord& c) {
  Json j = Json::object();
  j["a"] = c.a;
  j["b"] = c.b;
  if (c.jointId) j["jointId"] = *c.jointId;
  if (c.kind) j["kind"] = *c.kind;
  j["mode"] = c.mode;
  j["cut"] = c.cut;
  if (c.fingers) j["fingers"] = *c.fingers;
  if (c.manualFingers) j["manualFingers"] = *c.manualFingers;
  if (c.at) j["at"] = Json{{"a", varkel::toJson(c.at->first)}, {"b", varkel::toJson(c.at->second)}};
  if (!c.axis.is_null()) j["axis"] = c.axis;
  return j;
}

// One end of a finger joint. When ref is present, fingerJoint prefers the edge it resolves to over
// the stored from and to.
struct EndRecord {
  std::string partPath;
  Vec2 from, to;
  std::optional<EdgeRef> ref;
};

// Declared and automatic finger joints are both reduced to this, so one routine lays them out. The
// id is also the key of the operations it makes.
struct FingerJob {
  std::string id;
  bool automatic = false;
  EndRecord a, b;
  double fingers = 1;
  double margin = 0;
  std::string owner = "a";
  std::optional<double> dihedral;
};

std::optional<std::string> textOf(const Json& record, std::string_view key) {
  const Json* v = member(record, key);
  if (v && v->is_string()) return v->get<std::string>();
  return std::nullopt;
}

// A wrong type or a non-finite number counts as absent, so callers' defaults apply to it.
std::optional<double> numberOf(const Json& record, std::string_view key) {
  const Json* v = member(record, key);
  if (v && v->is_number()) {
    const double x = v->get<double>();
    if (std::isfinite(x)) return x;
  }
  return std::nullopt;
}

std::optional<EdgeRef> edgeRefOf(const Json& end) {
  const Json* ref = member(end, "ref");
  // A reference without a usable span is dropped whole, and the joint falls back on its stored
  // coordinates.
  if (!ref || !ref->is_object()) return std::nullopt;
  const Json* span = member(*ref, "span");
  if (!span || !span->is_object()) return std::nullopt;
  auto from = numberOf(*span, "from"), to = numberOf(*span, "to");
  if (!from || !to) return std::nullopt;
  EdgeRef out;
  out.span = {*from, *to};
  const Json* ends = member(*ref, "ends");
  if (ends && ends->is_array() && ends->size() == 2) {
    // An entry that is not a boolean counts as false.
    for (size_t k = 0; k < 2; ++k) out.ends[k] = (*ends)[k].is_boolean() && (*ends)[k].get<bool>();
  }
  return out;
}

// Crosses need just the part path; finger joints pass withEdge, and then an unreadable from or to
// invalidates the whole end.
std::optional<EndRecord> endOf(const Json& joint, std::string_view key, bool withEdge) {
  const Json* end = member(joint, key);
  if (!end || !end->is_object()) return std::nullopt;
  auto path = textOf(*end, "partPath");
  if (!path) return std::nullopt;
  EndRecord out;
  out.partPath = *path;
  if (withEdge) {
    const Json* from = member(*end, "from");
    const Json* to = member(*end, "to");
    if (!from || !to) return std::nullopt;
    try {
      out.from = vec2FromJson(*from);
      out.to = vec2FromJson(*to);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    out.ref = edgeRefOf(*end);
  }
  return out;
}

// A direction, not a point: the frame's origin is left out on purpose.
Vec3 worldVector(const Frame& f, Vec2 d) { return add3(scale3(f.u, d.x), scale3(f.v, d.y)); }

Vec2 lerp2(Vec2 a, Vec2 b, double t) { return add2(a, scale2(sub2(b, a), t)); }

// Signatures are compared, never read: numbers go in as fixed-width bytes, to a ten-thousandth of
// a millimetre (the raw bits when that does not fit), and every list with its length first. They
// are written into a buffer sized beforehand: a signature is made for every part on every pass.
class SignatureWriter {
 public:
  // Writes are not bounds-checked, so size must be at least the number of bytes that will follow.
  // operationsSignature adds it up with the same layout it then writes.
  explicit SignatureWriter(size_t size) : text_(size, '\0'), at_(text_.data()) {}

  template <class T>
  void raw(T value) {
    std::memcpy(at_, &value, sizeof value);
    at_ += sizeof value;
  }
  void text(std::string_view t) {
    std::memcpy(at_, t.data(), t.size());
    at_ += t.size();
  }
  void number(double x) {
    // Below this limit the scaled value stays under 1e18, which fits in 64 bits; NaN fails the
    // comparison and goes in as raw bits. The leading letter keeps the two forms apart.
    if (std::fabs(x) < 1e14) {
      raw('q');
      raw(static_cast<int64_t>(std::llround(x * 1e4)));
    } else {
      raw('r');
      raw(x);
    }
  }
  // A ring or line: its length, its points, then ';'.
  void points(const std::vector<Vec2>& list) {
    // The length in front keeps two different splits of the same points from producing the same
    // bytes.
    raw(list.size());
    for (Vec2 p : list) {
      number(p.x);
      number(p.y);
    }
    raw(';');
  }
  // Must mirror points() byte for byte: with an 8-byte size_t a triangle takes 8 + 3 · 2 · 9 + 1 =
  // 63.
  static size_t pointsSize(const std::vector<Vec2>& list) {
    return sizeof(size_t) + list.size() * 2 * kNumberSize + 1;
  }
  // Cuts the buffer to what was written and moves it out, so the writer is finished afterwards.
  std::string done() && {
    text_.resize(static_cast<size_t>(at_ - text_.data()));
    return std::move(text_);
  }

 private:
  static constexpr size_t kNumberSize = 1 + sizeof(double);
  std::string text_;
  // Points into text_, so a copied writer would go on writing into the first one's buffer.
  char* at_;
};

std::string operationsSignature(const std::vector<const Feature*>& ops,
                                const std::vector<Polyline>* marks) {
  size_t size = 0;
  for (const Feature* f : ops) {
    // The 2 stands for the two bars, the size_t for the ring count and the last 1 for the newline;
    // a change to the writing loop below must be made here too.
    size += f->op.size() + (f->from ? f->from->size() : 0) + 2 + sizeof(size_t) + 1;
    for (const Ring& r : f->rings) size += SignatureWriter::pointsSize(r);
  }
  // The null check matters to the result as well: a null list and an empty one give different
  // signatures.
  if (marks) {
    size += 6 + sizeof(size_t);
    for (const Polyline& m : *marks) size += SignatureWriter::pointsSize(m);
  }
  SignatureWriter out(size);
  for (const Feature* f : ops) {
    out.text(f->op);
    out.raw('|');
    out.text(f->from ? std::string_view(*f->from) : std::string_view());
    out.raw('|');
    out.raw(f->rings.size());
    for (const Ring& r : f->rings) out.points(r);
    out.raw('\n');
  }
  if (marks) {
    out.text("marks:");
    out.raw(marks->size());
    for (const Polyline& m : *marks) out.points(m);
  }
  return std::move(out).done();
}

bool allSubtract(const std::vector<const Feature*>& ops) {
  return std::all_of(ops.begin(), ops.end(), [](const Feature* f) { return f->op == "subtract"; });
}

// The outline with every ring of the operations subtracted at once, when that leaves one region.
std::optional<Region> batchSubtract(const Region& outline, const std::vector<const Feature*>& ops) {
  Feature all{"subtract", {}, std::nullopt};
  for (const Feature* f : ops) all.rings.insert(all.rings.end(), f->rings.begin(), f->rings.end());
  std::vector<Region> out = applyFeatures(outline, {all});
  // An empty result fails as well as a split one.
  if (out.size() != 1) return std::nullopt;
  return out.front();
}

const char* kSplitMessage = "la partir\u00EDa en pedazos";

// Holds the state of one pass. Its members pile up as run proceeds, so an instance serves a single
// run, and the document and sink it refers to must outlive it.
class Joiner {
 public:
  Joiner(const Document& doc, JointCache* cache, const ProblemSink& onProblem)
      : doc_(doc), cache_(cache), onProblem_(onProblem) {}

  JoinResult run(const std::vector<FlatPartPtr>& input);

 private:
  const Document& doc_;
  JointCache* cache_;
  const ProblemSink& onProblem_;

  std::vector<FlatPartPtr> parts_;
  // Keyed by views into the ids of the parts they hold.
  std::unordered_map<std::string_view, FlatPartPtr> byPath_, byId_;
  std::vector<CrossingRecord> crossings_;
  std::set<std::string> crossed_;                    // pairKeys of paths that have a crossing
  std::map<std::string, std::vector<Feature>> ops_;  // by part id, in order
  std::map<std::string, std::vector<Polyline>> marks_;
  // Slots wait here instead of in ops_ so that run can append them after the finger combs.
  struct Slot {
    std::string partId, key;
    Ring ring;
  };
  std::vector<Slot> slots_;
  std::map<std::string, std::set<std::string>> keyParts_;  // operation key -> part ids
  std::set<std::string> declaredIds_;
  std::map<std::string, std::string> declaredPairOf_;  // declared joint id -> pairKey of paths
  std::set<std::string> cutPairs_;                     // declared carve, slot and tenon pairs
  // Keys of withdrawn operations. Nothing is taken out again, and activeOps hides these keys from
  // both parts of a joint.
  std::set<std::string> rejected_;
  // Parts where no operation survived; crossings that touch them end up uncut.
  std::set<std::string> nothingApplied_;
  // By finger job id: whether its notches were made. Becomes the `cut` flag of its crossing.
  std::map<std::string, bool> laidOut_;

  double clearance_ = 0;
  std::optional<double> play_, fingerWidth_;
  double materialThickness_ = 0;

  void report(const std::string& text, const std::vector<std::string>& partIds,
              const std::string& jointId = "") const {
    if (!onProblem_) return;
    ProblemReport r;
    r.text = text;
    r.jointId = jointId;
    for (const std::string& id : partIds) {
      r.partIds.push_back(id);
      if (auto node = ownerNodeOf(id)) {
        // Two parts may belong to one node, which should then be listed once.
        if (std::find(r.nodeIds.begin(), r.nodeIds.end(), *node) == r.nodeIds.end()) {
          r.nodeIds.push_back(*node);
        }
      }
    }
    onProblem_(r);
  }

  std::string pairOf(const FlatPart& a, const FlatPart& b) const {
    return pairKey(partPathOf(a.id), partPathOf(b.id));
  }
  // Adding through here keeps crossed_ in step; the flat-contact and free-crossing passes rely on
  // it to skip pairs that are already recorded.
  void addCrossing(CrossingRecord c) {
    crossed_.insert(c.pair);
    crossings_.push_back(std::move(c));
  }
  void addOp(const std::string& partId, Feature f) {
    // Without this entry a refusal could not name the other part of the joint.
    if (f.from) keyParts_[*f.from].insert(partId);
    ops_[partId].push_back(std::move(f));
  }
  std::string nodeNameOr(const FlatPart& part) const {
    if (auto node = ownerNodeOf(part.id)) {
      if (const NodePtr* n = doc_->findNode(*node); n && !(*n)->name().empty()) {
        return (*n)->name();
      }
    }
    return part.label;
  }
  // The label of another part under the same key, or an empty string when the key belongs to one
  // part, as with an axle hole.
  std::string otherLabel(const std::string& key, const std::string& partId) const {
    auto it = keyParts_.find(key);
    if (it == keyParts_.end()) return "";
    for (const std::string& id : it->second) {
      if (id != partId) {
        auto p = byId_.find(id);
        if (p != byId_.end()) return p->second->label;
      }
    }
    return "";
  }
  std::string otherId(const std::string& key, const std::string& partId) const {
    auto it = keyParts_.find(key);
    if (it == keyParts_.end()) return "";
    for (const std::string& id : it->second) {
      if (id != partId) return id;
    }
    return "";
  }
  // Keys made from pairs or for automatic combs give an empty string, so their reports link to no
  // declared joint.
  std::string declaredJointOf(const std::string& key) const {
    return declaredIds_.count(key) ? key : "";
  }

  void readSettings();
  void declaredCrosses();
  void fingerJoint(const FingerJob& job);
  void rejectionLoop();
  FlatPartPtr finalCut(const FlatPartPtr& part);
  // Returns pointers into ops_, which must not change while they are in use. Operations come in
  // the order they were added, and one without a key cannot be withdrawn.
  std::vector<const Feature*> activeOps(const std::string& partId) const {
    std::vector<const Feature*> out;
    auto it = ops_.find(partId);
    if (it == ops_.end()) return out;
    for (const Feature& f : it->second) {
      if (!f.from || !rejected_.count(*f.from)) out.push_back(&f);
    }
    return out;
  }
};

// Missing settings leave the clearance at zero, and play and finger width unset for run to fill
// in.
void Joiner::readSettings() {
  if (const Json* fit = doc_->field("fit"); fit && fit->is_object()) {
    clearance_ = numberOf(*fit, "clearance").value_or(0);
    play_ = numberOf(*fit, "play");
    fingerWidth_ = numberOf(*fit, "fingerWidth");
  }
  if (const Json* material = doc_->field("material"); material && material->is_object()) {
    materialThickness_ = readMaterial(*material).thickness;
  }
}

void Joiner::declaredCrosses() {
  const Json* joints = doc_->field("joints");
  if (!joints || !joints->is_array()) return;
  for (const Json& j : *joints) {
    // A missing kind differs from "cross" too, so such a joint is left to the finger pass in run.
    if (!j.is_object() || textOf(j, "kind") != "cross") continue;
    auto id = textOf(j, "id");
    auto ea = endOf(j, "a", false), eb = endOf(j, "b", false);
    if (!id || !ea || !eb) continue;
    auto ia = byPath_.find(ea->partPath), ib = byPath_.find(eb->partPath);
    // A cross whose part is absent is skipped without a report.
    if (ia == byPath_.end() || ib == byPath_.end()) continue;
    const FlatPart& A = *ia->second;
    const FlatPart& B = *ib->second;
    CrossingRecord c;
    c.a = A.id;
    c.b = B.id;
    c.pair = pairOf(A, B);
    c.jointId = *id;
    c.kind = "cross";
    const std::string mode = textOf(j, "mode").value_or("lap");
    c.mode = mode;
    // A free cross is recorded without a layout, yet its pair still counts as declared and keeps
    // automatic joints away.
    if (mode == "free") {
      addCrossing(std::move(c));
      continue;
    }
    CrossOptions options;
    options.clearance = numberOf(j, "clearance").value_or(clearance_);
    options.mode = mode;
    options.meet = numberOf(j, "meet").value_or(0.5);
    options.owner = textOf(j, "owner").value_or("");
    std::optional<CrossLayout> layout = crossLayout(A, B, options);
    if (layout) {
      // The key is the pair rather than the joint id, so a refused slot is traced back to its
      // crossing through c.pair.
      if (layout->slotA) slots_.push_back({A.id, c.pair, *layout->slotA});
      if (layout->slotB) slots_.push_back({B.id, c.pair, *layout->slotB});
      c.cut = true;
    } else {
      // The crossing is still added after this report, with cut left false.
      report("cruce " + quoted(nodeNameOr(A)) + " \u2194 " + quoted(nodeNameOr(B)) + " (" + *id +
                 "): las dos piezas no se atraviesan, o la ranura entera las partiria en dos",
             {A.id, B.id}, *id);
    }
    addCrossing(std::move(c));
  }
}

void Joiner::fingerJoint(const FingerJob& job) {
  // Automatic joints have no declared id to link a report to.
  const std::string jointId = job.automatic ? "" : job.id;
  auto ia = byPath_.find(job.a.partPath), ib = byPath_.find(job.b.partPath);
  if (ia == byPath_.end() || ib == byPath_.end()) {
    std::vector<std::string> present;
    if (ia != byPath_.end()) present.push_back(ia->second->id);
    if (ib != byPath_.end()) present.push_back(ib->second->id);
    report("uni\u00F3n " + job.id + ": falta una de las dos piezas (\u00BFoculta o borrada?)",
           present, jointId);
    return;
  }
  const FlatPart& A = *ia->second;
  const FlatPart& B = *ib->second;
  const std::vector<std::string> ids{A.id, B.id};
  // Set before the checks, so that an early return leaves the joint marked as not cut.
  laidOut_[job.id] = false;

  auto resolve = [](const FlatPart& part, const EndRecord& end) {
    JointEdge e{part.id, end.from, end.to};
    if (end.ref && part.nominal.outer.size() >= 3) {
      // The reference is resolved against the present outline, so the joint can follow an edge
      // that has changed since its coordinates were stored. A result of no length is ignored.
      SpanEnds r = resolveEdgeRef(part.nominal.outer, *end.ref);
      if (distance2(r.from, r.to) > 1e-6) {
        e.from = r.from;
        e.to = r.to;
      }
    }
    return e;
  };
  JointEdge ea = resolve(A, job.a), eb = resolve(B, job.b);
  const double la = distance2(ea.from, ea.to), lb = distance2(eb.from, eb.to);
  // Both lengths must be above zero because they divide below.
  if (std::fabs(la - lb) > 1e-9 && la > 1e-9 && lb > 1e-9) {
    // Both combs must cover the same stretch of the corner line. The two edges usually run in
    // opposite directions, so they are cut to their common overlap along a's line.
    const Vec3 a0 = frameToWorld(A.frame, ea.from, A.thickness / 2);
    const Vec3 a1 = frameToWorld(A.frame, ea.to, A.thickness / 2);
    const Vec3 b0 = frameToWorld(B.frame, eb.from, B.thickness / 2);
    const Vec3 b1 = frameToWorld(B.frame, eb.to, B.thickness / 2);
    const Vec3 da = normalize3(sub3(a1, a0)), db = normalize3(sub3(b1, b0));
    // Where b's ends fall along a's edge, measured from a's start. With a 100 long and b 60 long
    // running the other way, b0 may sit at 80 and b1 at 20.
    const double s0 = dot3(sub3(b0, a0), da), s1 = dot3(sub3(b1, a0), da);
    // Clipped to a's own extent, which gives 20 to 80 in that example.
    const double lo = std::max(0.0, std::min(s0, s1)), hi = std::min(la, std::max(s0, s1));
    if (hi - lo > 1e-6) {
      // The same two points measured along b: 60 and 0, because b runs backward. Sorting and
      // clamping them gives the stretch 0 to 60.
      const double u0 = dot3(sub3(add3(a0, scale3(da, lo)), b0), db);
      const double u1 = dot3(sub3(add3(a0, scale3(da, hi)), b0), db);
      const double ulo = std::clamp(std::min(u0, u1), 0.0, lb);
      const double uhi = std::clamp(std::max(u0, u1), 0.0, lb);
      // Copies of the uncut edges: ea.to is computed from the old ends after ea.from has been
      // overwritten.
      const JointEdge oa = ea, ob = eb;
      ea.from = lerp2(oa.from, oa.to, lo / la);
      ea.to = lerp2(oa.from, oa.to, hi / la);
      eb.from = lerp2(ob.from, ob.to, ulo / lb);
      eb.to = lerp2(ob.from, ob.to, uhi / lb);
    } else {
      // With no overlap along a's line, both edges are shortened from their starts to the smaller
      // length; whether they are too far apart is decided by the gap check further down.
      const double l = std::min(la, lb);
      ea.to = lerp2(ea.from, ea.to, l / la);
      eb.to = lerp2(eb.from, eb.to, l / lb);
    }
    // The comb is still cut on the shared stretch; this message just tells how much was dropped.
    if (std::fabs(la - lb) > kLengthWarning) {
      report("uni\u00F3n " + job.id + ": un borde mide " + jsToFixed(la, 1) + " mm y el otro " +
                 jsToFixed(lb, 1) + "; corto el peine sobre los " +
                 jsToFixed(distance2(ea.from, ea.to), 1) + " que comparten",
             ids, jointId);
    }
  }
  // Automatic edges were found on these very outlines, closer than a declared edge must lie.
  for (const auto& [part, edge] : {std::pair{&A, &ea}, std::pair{&B, &eb}}) {
    if (job.automatic) break;
    if (part->nominal.outer.size() < 3 ||
        strayFromRing(part->nominal.outer, edge->from, edge->to, kDeclaredEdgeTolerance) >
            kDeclaredEdgeTolerance) {
      report("uni\u00F3n " + job.id + ": el borde no cae sobre el contorno de " +
                 quoted(part->label) +
                 " sino por adentro del material. No corto: saldr\u00EDan muescas cerradas en el "
                 "medio de la placa. Volv\u00E9 a encastrar esas dos.",
             ids, jointId);
      return;
    }
  }
  // Both middles are taken at half thickness, so the gap compares plate centres rather than one
  // chosen face.
  const Vec3 ma = frameToWorld(A.frame, scale2(add2(ea.from, ea.to), 0.5), A.thickness / 2);
  const Vec3 mb = frameToWorld(B.frame, scale2(add2(eb.from, eb.to), 0.5), B.thickness / 2);
  const double gap = length3(sub3(ma, mb));
  // Rounding can push the product of two unit normals just past 1, where acos gives NaN.
  const double cosine = std::clamp(dot3(A.frame.n, B.frame.n), -1.0, 1.0);
  const double measured = std::acos(cosine);
  const bool parallel = std::fabs(cosine) > 0.999;
  // Leaves one unit of slack beyond the two thicknesses: two plates of 3 may have their edge
  // middles up to 7 apart.
  if (gap > A.thickness + B.thickness + 1) {
    report("uni\u00F3n " + job.id + ": los dos bordes quedaron a " + jsToFixed(gap, 1) +
               " mm; no se cortan dientes en el aire",
           ids, jointId);
    return;
  }
  // The test for a shared corner is limited to plates within a degree or so of a right angle.
  if (!parallel && std::fabs(measured - std::numbers::pi / 2) <= kAngleTolerance) {
    // Just under half the thinner plate: for two plates of 3 it is 1.4.
    const double tau = std::max(0.05, std::min(A.thickness, B.thickness) / 2 - 0.1);
    const Vec3 inA = normalize3(worldVector(A.frame, perp2(sub2(ea.to, ea.from))));
    const Vec3 inB = normalize3(worldVector(B.frame, perp2(sub2(eb.to, eb.from))));
    // Tells whether b's edge lies outside a's material. In a flush corner of two plates of 3 this
    // product is +1.5; with b standing just beyond a's edge it is -1.5, past the limit of -1.4.
    const bool bBehind = dot3(sub3(mb, ma), inA) < -tau;
    const bool aBehind = dot3(sub3(ma, mb), inB) < -tau;
    // Refused when exactly one edge lies behind the other, since the plates then share no block of
    // material for fingers to fill.
    if (aBehind != bBehind) {
      report("uni\u00F3n " + job.id +
                 ": las placas est\u00E1n cerca pero no comparten el espesor; no corto dientes en "
                 "el aire. Volv\u00E9 a juntarlas con el im\u00E1n.",
             ids, jointId);
      return;
    }
  }
  // Parallel plates measure about 0 or 180 degrees, which depthThrough would refuse, so there the
  // declared angle counts, or a right angle if none was given.
  std::optional<double> angle = parallel ? job.dihedral : std::optional<double>(measured);
  // The measured angle wins over the declared one, and the joint is still cut.
  if (!parallel && job.dihedral && std::fabs(*job.dihedral - measured) > kAngleTolerance) {
    report("uni\u00F3n " + job.id + ": se declar\u00F3 " +
               jsNumber(jsRound(*job.dihedral * 180 / std::numbers::pi)) +
               "\u00B0 y las piezas est\u00E1n a " +
               jsNumber(jsRound(measured * 180 / std::numbers::pi)) +
               "\u00B0; mando el \u00E1ngulo medido",
           ids, jointId);
  }
  FingerJointRequest request;
  request.a = ea;
  request.b = eb;
  request.fingers = job.fingers;
  request.margin = job.margin;
  request.owner = job.owner;
  JointContext context;
  context.thickness = materialThickness_ > 0 ? materialThickness_ : A.thickness;
  context.clearance = clearance_;
  // With both thicknesses set, each comb's depth follows from the actual plate it meets.
  context.sideA = A.thickness;
  context.sideB = B.thickness;
  context.dihedral = angle;
  JointFeatures features;
  try {
    features = fingerJointFeatures(request, context);
  } catch (const std::exception& e) {
    // A count or angle that does not fit ends as a report, and the other joints go on.
    report("uni\u00F3n " + job.id + ": " + e.what(), ids, jointId);
    return;
  }
  for (Feature& f : features.a) {
    // The same key goes on both parts' operations, which is what lets a failure in one part
    // withdraw the other's notches.
    f.from = job.id;
    addOp(A.id, std::move(f));
  }
  for (Feature& f : features.b) {
    f.from = job.id;
    addOp(B.id, std::move(f));
  }
  keyParts_[job.id].insert({A.id, B.id});
  laidOut_[job.id] = true;
}

// Repeats until a pass refuses nothing, because removing a joint from one part changes what its
// partner has to bear. It ends because a repeat needs a newly refused key, and activeOps stops
// returning operations with that key.
void Joiner::rejectionLoop() {
  bool changed = true;
  while (changed) {
    changed = false;
    for (const FlatPartPtr& part : parts_) {
      std::vector<const Feature*> active = activeOps(part->id);
      if (active.empty()) continue;
      std::string failed, message;
      JointCache::CheckResult* memo = nullptr;
      std::string signature;
      if (cache_) {
        signature = operationsSignature(active, nullptr);
        memo = &cache_->checks[part.get()];
        // The table is keyed by address, which a new part may reuse after an old one is gone.
        // Checking that the stored weak pointer still leads to this very part rules that out.
        if (!memo->input.expired() && memo->input.lock() == part && memo->signature == signature) {
          failed = memo->failedFrom;
          message = memo->message;
          ++cache_->hits;
          goto checked;
        }
        ++cache_->misses;
      }
      // If subtracting everything at once leaves one region, the part passes in a single
      // operation. Otherwise the loop goes one operation at a time to find the first that fails.
      if (!(active.size() >= 2 && allSubtract(active) && batchSubtract(part->nominal, active))) {
        Region current = part->nominal;
        for (const Feature* f : active) {
          try {
            std::vector<Region> out = applyFeatures(current, {*f});
            // Anything but one region fails, including a part cut away completely.
            if (out.size() != 1) {
              failed = f->from.value_or("");
              message = kSplitMessage;
              break;
            }
            current = std::move(out.front());
          } catch (const std::exception& e) {
            failed = f->from.value_or("");
            message = e.what();
            break;
          }
        }
      }
      // Successes are stored too, with an empty key, so an unchanged part costs just the making of
      // its signature.
      if (memo) *memo = {part, signature, failed, message};
    checked:
      // A failing operation with an empty key also passes here; finalCut drops it by itself.
      if (failed.empty()) continue;
      // Takes effect at once for the parts still to come in this pass; those already checked are
      // seen again in the next one.
      rejected_.insert(failed);
      changed = true;
      const std::string other = otherLabel(failed, part->id);
      std::vector<std::string> ids{part->id};
      if (std::string o = otherId(failed, part->id); !o.empty()) ids.push_back(o);
      report(
          quoted(part->label) + ": uni\u00F3n" + (other.empty() ? "" : " con " + quoted(other)) +
              " rechazada en ambas piezas: " + message +
              (cutPairs_.count(failed) ? ". Prob\u00E1 darlo vuelta con \u00ABRecorte\u00BB" : ""),
          ids, declaredJointOf(failed));
    }
  }
}

FlatPartPtr Joiner::finalCut(const FlatPartPtr& part) {
  std::vector<const Feature*> ops = activeOps(part->id);
  auto markIt = marks_.find(part->id);
  const std::vector<Polyline>* marks = markIt == marks_.end() ? nullptr : &markIt->second;
  // An untouched part is handed back as the same object, not a copy.
  if (ops.empty() && !marks) return part;

  JointCache::PartResult result;
  std::string signature;
  if (cache_) {
    signature = operationsSignature(ops, marks);
    auto hit = cache_->parts.find(part.get());
    // Same identity check as in rejectionLoop, against a reused address.
    if (hit != cache_->parts.end() && !hit->second.input.expired() &&
        hit->second.input.lock() == part && hit->second.signature == signature) {
      ++cache_->hits;
      result = hit->second;
      goto done;
    }
    ++cache_->misses;
  }
  result.input = part;
  result.signature = signature;
  try {
    Region current = part->nominal;
    size_t run = 0;
    while (run < ops.size() && ops[run]->op == "subtract") ++run;
    size_t start = 0;
    // The leading subtractions go in one operation. Those behind an "add" must keep their place,
    // since they may cut what it added.
    if (run >= 2) {
      std::vector<const Feature*> lead(ops.begin(), ops.begin() + static_cast<long>(run));
      if (auto batch = batchSubtract(current, lead)) {
        current = std::move(*batch);
        // The one-by-one loop resumes behind the batch. If the batch failed, start stays 0 and the
        // whole list is tried singly.
        start = run;
      }
    }
    size_t applied = start;
    std::vector<std::string> otherLabels;
    for (size_t k = start; k < ops.size(); ++k) {
      std::vector<Region> out;
      bool ok = true;
      try {
        out = applyFeatures(current, {*ops[k]});
        ok = out.size() == 1;
      } catch (const std::exception&) {
        ok = false;
      }
      // A failed operation is skipped and the outline from before it is kept, so the remaining
      // ones still get their chance.
      if (!ok) {
        const std::string key = ops[k]->from.value_or("");
        result.dropped.push_back(key);
        const std::string other = otherLabel(key, part->id);
        // Several dropped operations may share a partner, which is then named once.
        if (!other.empty() &&
            std::find(otherLabels.begin(), otherLabels.end(), other) == otherLabels.end()) {
          otherLabels.push_back(other);
        }
        continue;
      }
      current = std::move(out.front());
      ++applied;
    }
    if (!result.dropped.empty()) {
      std::string with;
      for (const std::string& o : otherLabels) with += (with.empty() ? " con " : ", ") + quoted(o);
      bool hint = std::any_of(result.dropped.begin(), result.dropped.end(),
                              [&](const std::string& k) { return cutPairs_.count(k) > 0; });
      std::string text = quoted(part->label) + ": el encastre" + with +
                         " la partir\u00EDa en pedazos, as\u00ED que no lo cort\u00E9";
      if (result.dropped.size() > 1)
        text += " (" + std::to_string(result.dropped.size()) + " en total)";
      if (applied > 0) text += "; los dem\u00E1s se conservan";
      if (hint) {
        text +=
            ". Prob\u00E1 darlo vuelta: apret\u00E1 \u00ABRecorte\u00BB otra vez y el hueco lo "
            "recibe la otra";
      }
      result.problems.push_back(text);
    }
    // An engraving alone does not count as nothing applied: with no operations this stays false.
    result.nothingApplied = !ops.empty() && applied == 0;
    // The cut goes into a copy, since the input part is shared with its other holders and with the
    // cache.
    auto out = std::make_shared<FlatPart>(*part);
    out->nominal = std::move(current);
    if (marks) out->engrave.insert(out->engrave.end(), marks->begin(), marks->end());
    result.output = std::move(out);
  } catch (const std::exception& e) {
    // On an unexpected error the part stays whole. The dropped list is cleared so that its keys
    // are not refused in the partner on that account.
    result.problems.push_back(quoted(part->label) + ": " + e.what());
    result.output = part;
    result.nothingApplied = true;
    result.dropped.clear();
  }
  // The stored result includes its messages and dropped keys, because the lines below must run
  // again on a cache hit.
  if (cache_) cache_->parts[part.get()] = result;
done:
  // Reaches the crossings through rejected_, which run reads after the last part has been cut.
  for (const std::string& key : result.dropped) rejected_.insert(key);
  if (result.nothingApplied) nothingApplied_.insert(part->id);
  for (const std::string& text : result.problems) {
    std::vector<std::string> ids{part->id};
    for (const std::string& key : result.dropped) {
      if (std::string o = otherId(key, part->id);
          !o.empty() && std::find(ids.begin(), ids.end(), o) == ids.end()) {
        ids.push_back(o);
      }
    }
    // A joint id is given if a single operation was dropped; with more, there is no one joint to
    // point to.
    report(text, ids, result.dropped.size() == 1 ? declaredJointOf(result.dropped.front()) : "");
  }
  return result.output;
}

// Parts that bend, slide, turn or pivot as lids get no automatic joints, though declared ones
// still apply.
bool excludedFromAuto(const FlatPart& p) {
  return !p.bend.is_null() || !p.slide.is_null() || !p.axis.is_null() || !p.lidPivot.is_null();
}

JoinResult Joiner::run(const std::vector<FlatPartPtr>& input) {
  readSettings();
  if (cache_) {
    // Entries of parts no evaluation holds any more are dropped as the tables grow.
    const size_t limit = 2 * input.size() + 64;
    // With 20 parts the limit is 104 entries; entries whose part is still alive survive even above
    // it.
    auto stale = [](const auto& e) { return e.second.input.expired(); };
    if (cache_->parts.size() > limit) std::erase_if(cache_->parts, stale);
    if (cache_->checks.size() > limit) std::erase_if(cache_->checks, stale);
  }
  auto textSink = [this](const std::string& text) { report(text, {}); };

  // Lugs first: everything else cuts the outline that includes them.
  const Json* lugs = doc_->field("lugs");
  parts_ = lugs && lugs->is_array() && !lugs->empty() ? applyLugs(doc_, input, textSink) : input;
  byPath_.reserve(parts_.size());
  byId_.reserve(parts_.size());
  for (const FlatPartPtr& p : parts_) {
    // The keys are views into the ids of parts that the maps also hold, so they stay valid. When
    // two parts have the same path, the first one stays.
    byPath_.try_emplace(partPathIn(p->id), p);
    byId_.try_emplace(p->id, p);
  }

  declaredCrosses();

  // Declared pairs, and the finger joints among the declared joints.
  std::set<std::string> declaredPairs;
  std::vector<FingerJob> jobs;
  if (const Json* joints = doc_->field("joints"); joints && joints->is_array()) {
    for (const Json& j : *joints) {
      if (!j.is_object()) continue;
      auto id = textOf(j, "id");
      if (!id) continue;
      const bool cross = textOf(j, "kind") == "cross";
      auto pa = endOf(j, "a", false), pb = endOf(j, "b", false);
      if (pa && pb) {
        declaredIds_.insert(*id);
        const std::string pair = pairKey(pa->partPath, pb->partPath);
        declaredPairOf_[*id] = pair;
        // A declared joint blocks automatic ones when both its parts are present.
        if (byPath_.count(pa->partPath) && byPath_.count(pb->partPath)) {
          declaredPairs.insert(pair);
          const std::string mode = textOf(j, "mode").value_or("lap");
          if (cross && (mode == "carve" || mode == "slot" || mode == "tenon"))
            cutPairs_.insert(pair);
        }
      }
      // Whatever is not a cross is read as a finger joint, including a joint with no kind.
      if (cross) continue;
      FingerJob job;
      job.id = *id;
      auto ea = endOf(j, "a", true), eb = endOf(j, "b", true);
      if (!ea || !eb) {
        // Reports a missing part when the edges cannot be read either; with readable edges,
        // fingerJoint makes that report.
        if (pa && pb && !(byPath_.count(pa->partPath) && byPath_.count(pb->partPath))) {
          report("uni\u00F3n " + *id + ": falta una de las dos piezas (\u00BFoculta o borrada?)",
                 {}, *id);
        }
        continue;
      }
      job.a = *ea;
      job.b = *eb;
      job.fingers = numberOf(j, "fingers").value_or(1);
      job.margin = numberOf(j, "margin").value_or(0);
      job.owner = textOf(j, "owner").value_or("a");
      job.dihedral = numberOf(j, "dihedral");
      jobs.push_back(std::move(job));
    }
  }

  // Boxes once for every pass below.
  std::vector<Box3> boxes;
  boxes.reserve(parts_.size());
  for (const FlatPartPtr& p : parts_) boxes.push_back(partBox(*p));
  std::vector<FlatPartPtr> candidates;
  std::vector<Box3> candidateBoxes;
  for (size_t i = 0; i < parts_.size(); ++i) {
    // candidateBoxes must stay index for index with candidates, because the automatic passes
    // receive both.
    if (excludedFromAuto(*parts_[i])) continue;
    candidates.push_back(parts_[i]);
    candidateBoxes.push_back(boxes[i]);
  }

  std::set<std::string> fingerPairs;
  if (boolOr(doc_->field("autoFinger"), false)) {
    AutoFingerOptions options;
    options.declared = declaredPairs;
    options.clearance = clearance_;
    if (fingerWidth_) options.fingerWidth = *fingerWidth_;
    options.boxes = &candidateBoxes;
    std::map<std::string, int> counter;
    for (const AutoFingerJoint& found :
         autoFingerJoints(candidates, options, cache_ ? &cache_->fingers : nullptr)) {
      const std::string pa = partPathOf(found.a.partId), pb = partPathOf(found.b.partId);
      const std::string pair = pairKey(pa, pb);
      fingerPairs.insert(pair);
      FingerJob job;
      // A pair may meet along several edges, so the counter gives ids ending in #0, #1 and so on,
      // and one comb can be refused without the others.
      job.id = "auto:" + pair + "#" + std::to_string(counter[pair]++);
      job.automatic = true;
      job.a = {pa, found.a.from, found.a.to, std::nullopt};
      job.b = {pb, found.b.from, found.b.to, std::nullopt};
      job.fingers = found.fingers;
      job.margin = 0;
      job.owner = "a";
      jobs.push_back(std::move(job));
    }
  }

  std::vector<TabLayout> tabs;
  if (boolOr(doc_->field("autoSlots"), false)) {
    AutoTabOptions options;
    options.clearance = clearance_;
    options.fingerWidth = fingerWidth_.value_or(15);
    options.declared = declaredPairs;
    // Precedence is built by adding to the declared set: declared joints first, then finger
    // joints, then tabs, then laps.
    options.declared.insert(fingerPairs.begin(), fingerPairs.end());
    const Json* counts = doc_->field("tabFingerCounts");
    if (counts && counts->is_object()) {
      options.countFor = [counts](const FlatPart& s, const FlatPart& b) -> std::optional<double> {
        // A count stored for the pair is passed on; otherwise nothing is returned.
        return numberOf(*counts, pairKey(partPathOf(s.id), partPathOf(b.id)));
      };
    }
    options.edgeNotches = boolOr(doc_->field("edgeTabSupports"), true);
    options.onProblem = textSink;
    options.boxes = &candidateBoxes;
    tabs = autoTabs(candidates, options);

    AutoCrossOptions laps;
    laps.clearance = clearance_;
    laps.mode = "lap";
    laps.boxes = &candidateBoxes;
    laps.declared = options.declared;
    for (const TabLayout& t : tabs) {
      // A pair that already has tabs must not get a lap as well.
      laps.declared.insert(pairKey(partPathOf(t.standing), partPathOf(t.base)));
    }
    std::set<std::string> lids = lidPairs(parts_, doc_);
    laps.declared.insert(lids.begin(), lids.end());
    for (const CrossLayout& l : autoCrossings(candidates, laps, cache_ ? &cache_->laps : nullptr)) {
      auto ia = byId_.find(l.a), ib = byId_.find(l.b);
      if (ia == byId_.end() || ib == byId_.end()) continue;
      CrossingRecord c;
      c.a = l.a;
      c.b = l.b;
      c.pair = pairOf(*ia->second, *ib->second);
      c.kind = "cross";
      c.mode = "lap";
      if (l.slotA) slots_.push_back({l.a, c.pair, *l.slotA});
      if (l.slotB) slots_.push_back({l.b, c.pair, *l.slotB});
      // A layout without slots is still recorded as a crossing, just not as cut.
      c.cut = l.slotA.has_value() || l.slotB.has_value();
      addCrossing(std::move(c));
    }
  }

  // Tab features.
  const Json* counts = doc_->field("tabFingerCounts");
  for (TabLayout& t : tabs) {
    const std::string pair = pairKey(partPathOf(t.standing), partPathOf(t.base));
    for (Feature& f : t.featuresStanding) {
      // Standing part and base share the pair as key, so tabs and their slots are withdrawn
      // together.
      f.from = pair;
      addOp(t.standing, std::move(f));
    }
    for (Feature& f : t.featuresBase) {
      f.from = pair;
      addOp(t.base, std::move(f));
    }
    keyParts_[pair].insert({t.standing, t.base});
    CrossingRecord c;
    c.a = t.standing;
    c.b = t.base;
    c.pair = pair;
    c.kind = "tab";
    c.mode = "lap";
    c.cut = true;
    c.fingers = t.tabs;
    // True when the document stores a number for this pair.
    c.manualFingers = counts && counts->is_object() && numberOf(*counts, pair).has_value();
    addCrossing(std::move(c));
  }

  // Flat contacts: recorded, never cut.
  for (const FlatContact& contact : flatContacts(parts_, &boxes)) {
    auto ia = byId_.find(contact.a), ib = byId_.find(contact.b);
    if (ia == byId_.end() || ib == byId_.end()) continue;
    const std::string pair = pairOf(*ia->second, *ib->second);
    // Pairs with a crossing or a finger comb are already joined, so their touching faces add
    // nothing.
    if (crossed_.count(pair) || fingerPairs.count(pair)) continue;
    CrossingRecord c;
    c.a = contact.a;
    c.b = contact.b;
    c.pair = pair;
    c.mode = "free";
    c.at = std::pair{contact.atA, contact.atB};
    // The axis is offered for pairs the user has not declared, and passes through the middle of
    // a's thickness.
    if (!declaredPairs.count(pair) && contact.radius >= kMinTurningRadius) {
      const FlatPart& A = *ia->second;
      c.axis = Json{{"at", varkel::toJson(frameToWorld(A.frame, contact.atA, A.thickness / 2))},
                    {"n", varkel::toJson(A.frame.n)},
                    {"radius", contact.radius},
                    {"turns", contact.b}};
    }
    addCrossing(std::move(c));
  }

  // Axles and pins.
  const double play = play_.value_or(clearance_ + 0.2);
  for (AxleHole& h : axleHoles(parts_, play)) {
    for (const std::string& p : h.problems) report(p, {h.partId});
    // The lug goes in before the hole; added afterwards it would fill the part of the hole it
    // covers.
    if (h.lug) addOp(h.partId, Feature{"add", {*h.lug}, "oreja:" + h.partId});
    addOp(h.partId, Feature{"subtract", {h.ring}, "eje:" + h.partId});
  }

  // Lid pivots: automatic holes unless the lid is bound to that wall, plus the bound ones.
  {
    std::vector<LidBinding> bindings = lidBindingsOf(doc_);
    std::vector<PivotHole> holes;
    bool anyLid = std::any_of(parts_.begin(), parts_.end(),
                              [](const FlatPartPtr& p) { return !p->lidPivot.is_null(); });
    if (anyLid) {
      for (PivotHole& h : autoLidHoles(parts_, play)) {
        bool bound = std::any_of(bindings.begin(), bindings.end(), [&](const LidBinding& b) {
          return b.lidId == h.lidId && b.panelId == h.partId;
        });
        // A lid bound to this wall gets its hole from the binding below, so the automatic one
        // would be a second hole.
        if (!bound) holes.push_back(std::move(h));
      }
    }
    for (PivotHole& h : boundLidHoles(parts_, bindings, play, textSink)) {
      holes.push_back(std::move(h));
    }
    for (const PivotHole& h : holes) {
      // Lug before hole, for the same reason as with the axles.
      if (h.lug) addOp(h.partId, Feature{"add", {*h.lug}, "oreja-tapa:" + h.partId});
      addOp(h.partId, Feature{"subtract", {h.ring}, "tapa:" + h.partId});
    }
  }

  // The document's holes, marks and cut-outs.
  if (const Json* holes = doc_->field("holes"); holes && holes->is_array()) {
    std::map<std::string, Region> accepted;  // outlines with the round holes accepted so far
    for (const Json& h : *holes) {
      if (!h.is_object()) continue;
      auto path = textOf(h, "partPath");
      if (!path) continue;
      auto it = byPath_.find(*path);
      if (it == byPath_.end()) continue;
      const FlatPart& part = *it->second;
      const std::string id = textOf(h, "id").value_or("");
      Vec2 at;
      try {
        const Json* a = member(h, "at");
        if (!a) continue;
        at = vec2FromJson(*a);
      } catch (const std::exception&) {
        continue;
      }
      // From here on the position is finite; entries that cannot be read are skipped without a
      // report.
      if (!std::isfinite(at.x) || !std::isfinite(at.y)) continue;
      const Json* profile = member(h, "profile");
      // A hole with a profile is a free shape. It skips the room check of round holes and relies
      // on the region check at cutting time.
      if (profile && profile->is_array()) {
        std::vector<Vec2> points;
        try {
          points = pointsFromJson(*profile);
        } catch (const std::exception&) {
          continue;
        }
        const double scale = numberOf(h, "scale").value_or(1);
        const Json* angleField = member(h, "angle");
        // An angle that is present but not a finite number drops the shape, while a missing one
        // means zero.
        if (angleField && !(angleField->is_number() && std::isfinite(angleField->get<double>()))) {
          continue;
        }
        const double angle = numberOf(h, "angle").value_or(0) * std::numbers::pi / 180;
        if (points.size() < 3 || !(scale > 0) || !std::isfinite(scale)) continue;
        Ring ring;
        bool finite = true;
        for (Vec2 p : points) {
          Vec2 q{p.x * scale, p.y * scale};
          // Scaled first, then turned, then moved: (10, 0) at scale 2, angle 90 and position (5,
          // 5) becomes (20, 0), (0, 20) and finally (5, 25).
          q = {q.x * std::cos(angle) - q.y * std::sin(angle),
               q.x * std::sin(angle) + q.y * std::cos(angle)};
          q = add2(q, at);
          // Finite inputs can still overflow when multiplied, so the result is checked again.
          finite = finite && std::isfinite(q.x) && std::isfinite(q.y);
          ring.push_back(q);
        }
        if (!finite) continue;
        const bool solid = textOf(h, "role") == "solid";
        addOp(part.id, Feature{solid ? "add" : "subtract", {ring}, id});
        continue;
      }
      auto d = numberOf(h, "d");
      if (!d) continue;
      // Copies the nominal outline the first time a part appears; later holes find it with the
      // earlier ones in it.
      auto [acc, added] = accepted.try_emplace(part.id, part.nominal);
      std::vector<std::string> problems = holeProblems(acc->second, RoundHole{at, *d});
      if (!problems.empty()) {
        report("agujero " + id + " en " + quoted(part.label) + ": " + problems.front(), {part.id});
        continue;
      }
      Ring ring = holeRing(at, *d, 24);
      // Added so that the next hole keeps its distance from this one, whether this one is cut or
      // engraved.
      acc->second.holes.push_back(ring);
      if (textOf(h, "kind") == "mark") {
        Polyline mark = ring;
        // A mark is an open line, so the first point is repeated to close the circle: 25 points
        // for 24 sides.
        mark.push_back(ring.front());
        marks_[part.id].push_back(std::move(mark));
      } else {
        addOp(part.id, Feature{"subtract", {ring}, id});
      }
    }
  }

  // Runs after the other passes so that crossed_ holds their pairs; what is left are plates that
  // cross without any cut.
  if (boolOr(doc_->field("autoSlots"), false)) {
    AutoCrossOptions free;
    free.mode = "free";
    free.clearance = clearance_;
    free.boxes = &candidateBoxes;
    // Pairs joined by a comb get their crossing with the comb, below.
    free.declared = crossed_;
    free.declared.insert(declaredPairs.begin(), declaredPairs.end());
    free.declared.insert(fingerPairs.begin(), fingerPairs.end());
    for (const CrossLayout& l :
         autoCrossings(candidates, free, cache_ ? &cache_->freeCrossings : nullptr)) {
      auto ia = byId_.find(l.a), ib = byId_.find(l.b);
      if (ia == byId_.end() || ib == byId_.end()) continue;
      CrossingRecord c;
      c.a = l.a;
      c.b = l.b;
      c.pair = pairOf(*ia->second, *ib->second);
      c.kind = "cross";
      c.mode = "free";
      c.cut = false;
      addCrossing(std::move(c));
    }
  }

  JoinResult result;
  // Nothing to cut, so the parts go back as they are, lugs included, and the crossings keep their
  // flags.
  if (jobs.empty() && slots_.empty() && ops_.empty() && marks_.empty()) {
    result.parts = parts_;
    for (const CrossingRecord& c : crossings_) result.crossings.push_back(toJson(c));
    return result;
  }

  for (const FingerJob& job : jobs) fingerJoint(job);
  for (const FingerJob& job : jobs) {
    auto ia = byPath_.find(job.a.partPath), ib = byPath_.find(job.b.partPath);
    if (ia == byPath_.end() || ib == byPath_.end()) continue;
    CrossingRecord c;
    c.a = ia->second->id;
    c.b = ib->second->id;
    c.pair = pairOf(*ia->second, *ib->second);
    if (!job.automatic) c.jointId = job.id;
    c.kind = "finger";
    c.mode = "lap";
    c.fingers = static_cast<int>(job.fingers);
    // False when fingerJoint returned early for this job.
    c.cut = laidOut_[job.id];
    // A comb is refused by its job id, not by its pair, so that several combs on one pair keep
    // separate results.
    c.key = job.id;
    addCrossing(std::move(c));
  }
  for (Slot& s : slots_) {
    // Done by hand because slots bypass addOp; without it a refused slot could not name its
    // partner.
    keyParts_[s.key].insert(s.partId);
    ops_[s.partId].push_back(Feature{"subtract", {std::move(s.ring)}, s.key});
  }

  rejectionLoop();
  // finalCut can still add refused keys, so the crossings are settled after the last part, not
  // along the way.
  for (const FlatPartPtr& p : parts_) result.parts.push_back(finalCut(p));

  std::set<std::string> rejectedPairs;
  // A refused declared joint marks its whole pair, including crossings recorded under another key.
  for (const std::string& key : rejected_) {
    auto it = declaredPairOf_.find(key);
    if (it != declaredPairOf_.end()) rejectedPairs.insert(it->second);
  }
  for (CrossingRecord& c : crossings_) {
    // A crossing loses its cut if either part came out with nothing applied, or if its pair, joint
    // id or own key was refused.
    if (nothingApplied_.count(c.a) || nothingApplied_.count(c.b) || rejected_.count(c.pair) ||
        (c.jointId && rejected_.count(*c.jointId)) || (!c.key.empty() && rejected_.count(c.key)) ||
        rejectedPairs.count(c.pair)) {
      c.cut = false;
    }
    result.crossings.push_back(toJson(c));
  }
  return result;
}

}  // namespace

JoinResult applyJoints(const Document& doc, const std::vector<FlatPartPtr>& parts,
                       JointCache* cache, const ProblemSink& onProblem) {
  // A fresh Joiner for each call; what carries over between calls is in the cache, which may be
  // null.
  Joiner joiner(doc, cache, onProblem);
  return joiner.run(parts);
}

}  // namespace varkel
