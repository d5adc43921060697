// An evaluation of whatever a model file holds: read, evaluated plainly and for manufacturing,
// reviewed, written as the page's result and, when the review allows it, as cut files. Reading
// may refuse with a DocumentError; nothing after it may throw, and every size and position the
// result carries is finite.
#include <cmath>

#include "fabrication/cut_files.h"
#include "fabrication/review.h"
#include "fuzz_input.h"
#include "model/model_file.h"
#include "session/result_json.h"
#include "session/view_evaluator.h"
#include "support/errors.h"

namespace {

void checkFinite(const varkel::Vec3& v, const char* what) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) varkel::fuzz::broken(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto read = varkel::fuzz::readOrRefused(
      [&] { return varkel::parseModel(varkel::fuzz::asText(data, size)); });
  if (!read) return 0;
  const varkel::Document& doc = *read;
  varkel::ViewEvaluator evaluator;
  for (bool manufacturing : {false, true}) {
    varkel::ViewResultPtr result = evaluator.evaluateForView(doc, {}, manufacturing);
    (void)varkel::jsonStringify(varkel::toJson(*result, manufacturing));
    const std::vector<varkel::Problem> problems =
        varkel::reviewModel(varkel::reviewInputOf(doc, *result, result->nesting.get()));
    if (!result->assembly) continue;
    checkFinite(result->assembly->size, "un tamaño de ensamble no finito");
    for (const varkel::FlatPartPtr& part : result->assembly->parts) {
      checkFinite(part->frame.origin, "una pieza en una posición no finita");
    }
    if (!manufacturing || !result->nesting || !varkel::canExport(problems)) continue;
    const varkel::SheetLayout& layout = *result->nesting;
    for (size_t i = 0; i < layout.sheets.size(); ++i) {
      for (const varkel::Placement& item : layout.sheets[i].items) {
        if (!std::isfinite(item.x) || !std::isfinite(item.y)) {
          varkel::fuzz::broken("una pieza ubicada en una posición no finita");
        }
      }
      const int sheet = static_cast<int>(i);
      (void)varkel::sheetCutFile(doc, layout, sheet, varkel::CutFormat::kSvg);
      (void)varkel::sheetCutFile(doc, layout, sheet, varkel::CutFormat::kDxf);
    }
  }
  return 0;
}
