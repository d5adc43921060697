// The view evaluator: base evaluation shared by both modes, then layout and statistics.
#include "session/view_evaluator.h"

#include <algorithm>
#include <unordered_set>

#include "fabrication/nesting.h"
#include "fabrication/toolpath.h"
#include "model/materials.h"

namespace varkel {

// Answers a view request from a short list of memo slots, filling in only what is missing. The
// base evaluation comes first and serves both modes; manufacturing then adds cutting statistics
// and a sheet layout to a copy of it. Failures are stored as results too, so repeating the request
// does not evaluate again. The review functions below turn such a result into findings.
ViewResultPtr ViewEvaluator::evaluateForView(const Document& doc, const HiddenSet& hidden,
                                             bool manufacturing) {
  // An expired weak pointer locks to null, so a slot whose document is gone cannot match a new one
  // that reuses its address.
  auto slot = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) {
    return s.doc.lock() == doc && s.hidden == hidden;
  });
  if (slot == slots_.end()) {
    slots_.push_front({doc, hidden, nullptr, nullptr, nullptr});
    // The new slot is at the front, so trimming to eight drops the oldest one. A hit does not move
    // its slot, so age counts from creation.
    if (slots_.size() > 8) slots_.pop_back();
    slot = slots_.begin();
  }
  if (!slot->base) {
    ++evaluations_;
    auto base = std::make_shared<ViewResult>();
    base->kerfs = kerfs_;
    EvaluateOptions options;
    options.cache = &cache_;
    options.hidden = &hidden;
    options.guides = true;
    options.onProblem = [&](const ProblemReport& p) { base->jointProblems.push_back(p); };
    try {
      base->assembly = evaluateDocument(doc, options);
      if (!base->assembly->parts.empty()) base->warnings = documentWarnings(doc);
    } catch (const std::exception& e) {
      // Problems reported before the exception stay in the result; only the assembly is dropped.
      base->assembly.reset();
      base->error = e.what();
    }
    slot->base = base;
  }
  ViewResultPtr& result = manufacturing ? slot->manufacturing : slot->assembly;
  if (result) return result;
  const ViewResult& base = *slot->base;
  if (!manufacturing || !base.assembly || base.assembly->parts.empty()) {
    // With nothing to cut, both modes share the same base pointer, and nesting and stats stay
    // empty.
    result = slot->base;
    return result;
  }
  auto made = std::make_shared<ViewResult>(base);
  std::vector<FlatPartPtr> failed;
  made->stats = documentCutStats(doc, base.assembly->parts, &failed, kerfs_.get());
  // A part the kerf destroys is left unplaced rather than failing the whole layout; the review
  // names it.
  std::unordered_set<const FlatPart*> broken;
  // Parts are matched by address, so the failed list must point to the same records as the
  // assembly.
  for (const FlatPartPtr& p : failed) broken.insert(p.get());
  std::vector<FlatPartPtr> nestable;
  for (const FlatPartPtr& p : base.assembly->parts) {
    if (!broken.count(p.get())) nestable.push_back(p);
  }
  std::vector<MaterialInfo> materials;
  for (const Json* m : materialsInUse(doc)) materials.push_back(readMaterial(*m));
  auto layout = std::make_shared<SheetLayout>(
      nestParts(nestable, materials, nestingOptionsOf(doc), kerfs_.get()));
  for (const FlatPartPtr& p : failed) layout->unplaced.push_back(p);
  made->nesting = std::move(layout);
  result = std::move(made);
  return result;
}

ReviewInput reviewInputOf(const Document& doc, const ViewResult& result,
                          const SheetLayout* layout) {
  ReviewInput input;
  input.doc = doc;
  input.assembly = result.assembly ? &*result.assembly : nullptr;
  input.problems = result.jointProblems;
  // The error goes last and carries no node ids: two joint problems and an error give three
  // entries.
  if (result.error) input.problems.push_back({*result.error, {}, {}, {}});
  input.layout = layout;
  input.kerfs = result.kerfs.get();
  return input;
}

Json reviewJson(const Document& doc, const ViewResult& result) {
  Json out = Json::array();
  for (const Problem& p : reviewModel(reviewInputOf(doc, result, result.nesting.get()))) {
    out.push_back(problemToJson(p));
  }
  return out;
}

}  // namespace varkel
