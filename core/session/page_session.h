// The page's side of the core: the model being edited with its history, and the evaluator of
// document copies that the background worker holds. Refusals are thrown as the core's errors;
// the binding turns them into values.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/history.h"
#include "session/result_json.h"
#include "session/view_evaluator.h"
#include "support/errors.h"

namespace varkel {

// A JSON list of node ids (anything else in it is ignored); "" reads as none.
HiddenSet parseHiddenSet(const std::string& text);
// Arguments sent by the page; DocumentError when the text is not JSON.
Json parsePageArguments(const std::string& text);

// The page's reply to a call: {"ok": true, "result": f()} as text, or the refusal as a value
// ({"ok": false, errorClass, message}): exceptions must not cross into JavaScript, where they
// arrive as bare numbers.
template <typename F>
std::string pageReply(F&& f) {
  Json out;
  try {
    // The opening is written as text around the result's, sparing a copy of the result.
    std::string text = R"({"ok":true,"result":)";
    text += jsonStringify(f());
    text += '}';
    return text;
  } catch (const VarkelError& e) {
    out = Json{{"ok", false}, {"errorClass", e.errorClass()}, {"message", e.what()}};
  } catch (const std::exception& e) {
    out = Json{{"ok", false}, {"errorClass", "Error"}, {"message", e.what()}};
  }
  return jsonStringify(out);
}

// The same, for a result the core writes as text after the reply's opening, given to `f`.
template <typename F>
std::string pageReplyText(F&& f) {
  std::string text;
  try {
    text = f(R"({"ok":true,"result":)");
  } catch (...) {
    return pageReply([]() -> Json { throw; });
  }
  text += '}';
  return text;
}

class PageSession {
 public:
  // {changed, revision, result} or, refused, {changed: false, revision, errorClass, message}.
  Json apply(std::string_view command, const Json& args, const std::optional<std::string>& key,
             double nowMs);
  void beginGesture(const std::string& key) { store_.beginGesture(key); }
  void endGesture() { store_.endGesture(); }
  bool undo() { return store_.undo(); }
  bool redo() { return store_.redo(); }
  bool canUndo() const { return store_.canUndo(); }
  bool canRedo() const { return store_.canRedo(); }
  uint64_t revision() const { return store_.revision(); }
  std::vector<std::string> takeWarnings() { return store_.takeWarnings(); }

  // The present document as JSON text, for the page to read after a revision change.
  std::string snapshot() const;
  std::string modelText(double nowMs, bool pretty) const;
  std::string modelFileName() const;

  // Opens a model file; the history starts again around it. {name, revision}.
  Json open(const std::string& text);
  void reset() { store_.reset(); }
  // Restores the automatic save, else its backup: {restored, problem}.
  Json restore(const std::string& saved, const std::string& backup);

  // The view result text of the present document, each part with its content hashes, after
  // `prefix` (the start of whatever encloses it, so that the text is written only once).
  std::string evaluate(const HiddenSet& hidden, bool manufacturing, std::string_view prefix = {});
  // The review items of the present document's view result.
  Json review(const HiddenSet& hidden, bool manufacturing);
  // A query about the present document or about nothing in particular (session/page_queries.h).
  Json query(std::string_view op, const Json& args) const;

  const DocumentStore& store() const { return store_; }

 private:
  DocumentStore store_;
  ViewEvaluator view_;
  PartTextMemo texts_;
};

// Holds one document copy, replaced only when the page sends another, so its caches keep answering
// for the copy it has.
class PageEvaluator {
 public:
  void load(Json doc);
  // {"result": view result, "review": items} as text, after `prefix`.
  std::string evaluate(const HiddenSet& hidden, bool manufacturing, std::string_view prefix = {});
  // The loaded document's parts nested under other options (the optimise dialog's run), as the page
  // reads layouts; the control may stop a long search, which then answers with its best so far.
  Json nest(const HiddenSet& hidden, const Json& options, const NestingControl* control = nullptr);

 private:
  Document doc_;
  ViewEvaluator view_;
  PartTextMemo texts_;
};

}  // namespace varkel
