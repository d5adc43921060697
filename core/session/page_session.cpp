// The page's session and the worker's evaluator over the document store and the view evaluator.
#include "session/page_session.h"

#include "model/model_file.h"
#include "session/commands.h"
#include "session/page_queries.h"
#include "session/result_json.h"
#include "session/sheet_output.h"
#include "support/errors.h"

namespace varkel {

// Gives the page's calls their bodies: text arguments are parsed to JSON, edits go to the document
// store, and reads and evaluations use the store's present document. PageSession evaluates
// whatever the store presents, while PageEvaluator works on the copy last given to load and throws
// until there is one. Each has its own view evaluator and part text memo, so repeated calls can
// reuse part texts already written. A prefix given to evaluate stays at the front of the returned
// text.
HiddenSet parseHiddenSet(const std::string& text) {
  HiddenSet hidden;
  Json list = parsePageArguments(text.empty() ? "[]" : text);
  if (list.is_array()) {
    for (const Json& id : list) {
      if (id.is_string()) hidden.insert(id.get<std::string>());
    }
  }
  return hidden;
}

Json parsePageArguments(const std::string& text) {
  auto args = parseJson(text);
  // Thrown rather than returned, so that pageReply can turn it into a refusal the page can read.
  if (!args) throw DocumentError("los datos no son JSON válido");
  return std::move(*args);
}

Json PageSession::apply(std::string_view command, const Json& args,
                        const std::optional<std::string>& key, double nowMs) {
  return applyCommand(store_, command, args, key, nowMs);
}

Json PageSession::query(std::string_view op, const Json& args) const {
  return runDocumentQuery(store_.present(), op, args);
}

std::string PageSession::snapshot() const { return jsonStringify(store_.present()->toJson()); }

std::string PageSession::modelText(double nowMs, bool pretty) const {
  return serializeModel(store_.present(), nowMs, pretty);
}

std::string PageSession::modelFileName() const { return varkel::modelFileName(store_.present()); }

Json PageSession::open(const std::string& text) {
  // The text is parsed before the store is touched: if parsing throws, the present document and
  // its history stay.
  store_.reset(parseModel(text));
  return Json{{"name", store_.present()->name()},
              {"revision", static_cast<double>(store_.revision())}};
}

Json PageSession::restore(const std::string& saved, const std::string& backup) {
  // An empty string stands for a save that does not exist. When neither text can be restored, the
  // store is left as it was.
  auto restored = restoreSaved(saved.empty() ? std::nullopt : std::optional(saved),
                               backup.empty() ? std::nullopt : std::optional(backup));
  if (!restored) return Json{{"restored", false}};
  store_.reset(restored->doc);
  return Json{{"restored", true},
              {"problem", restored->problem ? Json(*restored->problem) : Json(nullptr)}};
}

std::string PageSession::evaluate(const HiddenSet& hidden, bool manufacturing,
                                  std::string_view prefix) {
  ViewResultPtr result = view_.evaluateForView(store_.present(), hidden, manufacturing);
  std::string out(prefix);
  appendViewResultText(out, *result, manufacturing, &texts_);
  return out;
}

Json PageSession::review(const HiddenSet& hidden, bool manufacturing) {
  // One handle serves both calls, so the review items describe the same document that was
  // evaluated.
  Document doc = store_.present();
  return reviewJson(doc, *view_.evaluateForView(doc, hidden, manufacturing));
}

void PageEvaluator::load(Json doc) { doc_ = DocumentData::fromJson(std::move(doc)); }

std::string PageEvaluator::evaluate(const HiddenSet& hidden, bool manufacturing,
                                    std::string_view prefix) {
  if (!doc_) throw DocumentError("no hay ningún documento cargado para evaluar");
  ViewResultPtr result = view_.evaluateForView(doc_, hidden, manufacturing);
  std::string out(prefix);
  out += "{\"result\":";
  appendViewResultText(out, *result, manufacturing, &texts_);
  out += ",\"review\":";
  out += jsonStringify(reviewJson(doc_, *result));
  out += '}';
  return out;
}

Json PageEvaluator::nest(const HiddenSet& hidden, const Json& options,
                         const NestingControl* control) {
  if (!doc_) throw DocumentError("no hay ningún documento cargado para evaluar");
  // Options are read first, so a bad one is refused before any evaluation is done.
  const NestingOptions read = nestingOptionsFromJson(options);
  // nestResultJson takes only the assembly and the kerf memo from the result and lays out the
  // parts itself, hence no manufacturing evaluation.
  return nestResultJson(doc_, *view_.evaluateForView(doc_, hidden, false), read, control);
}

}  // namespace varkel
