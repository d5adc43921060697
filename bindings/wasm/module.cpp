// embind surface of the core: JSON text in, JSON text out, errors as values.
#include <emscripten/bind.h>

#include <optional>
#include <string>

#include "evaluate/evaluation.h"
#include "evaluate/result_json.h"
#include "fabrication/review.h"
#include "kernel/kernel_ops.h"
#include "model/commands.h"
#include "model/history.h"
#include "model/model_file.h"
#include "support/errors.h"
#include "support/js_number.h"
#include "support/json.h"

namespace {

using varkel::Json;

// Exceptions must not cross into JavaScript, where they arrive as bare numbers.
template <typename F>
std::string reply(F&& f) {
  Json out;
  try {
    out = Json{{"ok", true}, {"result", f()}};
  } catch (const varkel::VarkelError& e) {
    out = Json{{"ok", false}, {"errorClass", e.errorClass()}, {"message", e.what()}};
  } catch (const std::exception& e) {
    out = Json{{"ok", false}, {"errorClass", "Error"}, {"message", e.what()}};
  }
  return varkel::jsonStringify(out);
}

// The same, for a result the core has already written as text.
template <typename F>
std::string replyText(F&& f) {
  std::string text;
  try {
    text = f();
  } catch (...) {
    return reply([]() -> Json { throw; });
  }
  return "{\"ok\":true,\"result\":" + text + "}";
}

Json parsedArgs(const std::string& text) {
  auto args = varkel::parseJson(text);
  if (!args) throw varkel::DocumentError("los datos no son JSON válido");
  return *args;
}

varkel::HiddenSet hiddenFrom(const std::string& text) {
  varkel::HiddenSet hidden;
  Json list = parsedArgs(text.empty() ? "[]" : text);
  if (list.is_array()) {
    for (const Json& id : list) {
      if (id.is_string()) hidden.insert(id.get<std::string>());
    }
  }
  return hidden;
}

std::string kernelOp(const std::string& op, const std::string& argsJson) {
  return reply([&] { return varkel::runKernelOp(op, parsedArgs(argsJson)); });
}

std::string version() { return VARKEL_VERSION; }

// One model being edited: its store, history and evaluation caches. The page holds one on the
// interface thread; the worker only evaluates copies (Evaluator).
class Core {
 public:
  std::string apply(const std::string& command, const std::string& argsJson,
                    const std::string& historyKey, double nowMs) {
    return reply([&] {
      std::optional<std::string> key;
      if (!historyKey.empty()) key = historyKey;
      return varkel::applyCommand(store_, command, parsedArgs(argsJson), key, nowMs);
    });
  }
  void beginGesture(const std::string& key) { store_.beginGesture(key); }
  void endGesture() { store_.endGesture(); }
  bool undo() { return store_.undo(); }
  bool redo() { return store_.redo(); }
  bool canUndo() const { return store_.canUndo(); }
  bool canRedo() const { return store_.canRedo(); }
  double revision() const { return static_cast<double>(store_.revision()); }
  std::string takeWarnings() { return varkel::jsonStringify(Json(store_.takeWarnings())); }

  // The present document as JSON, for the page to read after a revision change.
  std::string snapshot() const { return varkel::jsonStringify(store_.present()->toJson()); }
  std::string modelText(double nowMs, bool pretty) const {
    return varkel::serializeModel(store_.present(), nowMs, pretty);
  }
  std::string modelFileName() const { return varkel::modelFileName(store_.present()); }

  // Opens a model file: the history starts again around it.
  std::string open(const std::string& text) {
    return reply([&] {
      store_.reset(varkel::parseModel(text));
      return Json{{"name", store_.present()->name()}, {"revision", revision()}};
    });
  }
  void reset() { store_.reset(); }
  // Restores the automatic save and its backup; the reply says what was recovered.
  std::string restore(const std::string& saved, const std::string& backup) {
    return reply([&] {
      auto restored = varkel::restoreSaved(saved.empty() ? std::nullopt : std::optional(saved),
                                           backup.empty() ? std::nullopt : std::optional(backup));
      if (!restored) return Json{{"restored", false}};
      store_.reset(restored->doc);
      return Json{{"restored", true},
                  {"problem", restored->problem ? Json(*restored->problem) : Json(nullptr)}};
    });
  }

  // The view result of the present document, each part with its content hashes.
  std::string evaluate(const std::string& hiddenJson, bool manufacturing) {
    return replyText([&] {
      return varkel::viewResultText(
          *view_.evaluateForView(store_.present(), hiddenFrom(hiddenJson), manufacturing),
          manufacturing);
    });
  }
  // The review items of the present document's view result (evaluated from the memo).
  std::string review(const std::string& hiddenJson, bool manufacturing) {
    return reply([&] {
      varkel::Document doc = store_.present();
      return varkel::reviewJson(doc,
                                *view_.evaluateForView(doc, hiddenFrom(hiddenJson), manufacturing));
    });
  }

 private:
  varkel::DocumentStore store_;
  varkel::ViewEvaluator view_;
};

// The background evaluator (the worker's side): it holds one document copy, replaced only when the
// page sends another record, so its caches keep answering for the copy it has.
class Evaluator {
 public:
  std::string load(const std::string& docJson) {
    return reply([&] {
      doc_ = varkel::DocumentData::fromJson(parsedArgs(docJson));
      return Json(nullptr);
    });
  }
  // {result, review} for the loaded document.
  std::string evaluate(const std::string& hiddenJson, bool manufacturing) {
    return replyText([&] {
      if (!doc_) throw varkel::DocumentError("no hay ningún documento cargado para evaluar");
      varkel::ViewResultPtr result =
          view_.evaluateForView(doc_, hiddenFrom(hiddenJson), manufacturing);
      return "{\"result\":" + varkel::viewResultText(*result, manufacturing) +
             ",\"review\":" + varkel::jsonStringify(varkel::reviewJson(doc_, *result)) + "}";
    });
  }

 private:
  varkel::Document doc_;
  varkel::ViewEvaluator view_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(varkel_core) {
  emscripten::function("version", &version);
  emscripten::function("kernelOp", &kernelOp);
  emscripten::function("jsNumber", &varkel::jsNumber);
  emscripten::function("jsToFixed", &varkel::jsToFixed);
  emscripten::function("jsRound", &varkel::jsRound);
  emscripten::class_<Core>("Core")
      .constructor<>()
      .function("apply", &Core::apply)
      .function("beginGesture", &Core::beginGesture)
      .function("endGesture", &Core::endGesture)
      .function("undo", &Core::undo)
      .function("redo", &Core::redo)
      .function("canUndo", &Core::canUndo)
      .function("canRedo", &Core::canRedo)
      .function("revision", &Core::revision)
      .function("takeWarnings", &Core::takeWarnings)
      .function("snapshot", &Core::snapshot)
      .function("modelText", &Core::modelText)
      .function("modelFileName", &Core::modelFileName)
      .function("open", &Core::open)
      .function("reset", &Core::reset)
      .function("restore", &Core::restore)
      .function("evaluate", &Core::evaluate)
      .function("review", &Core::review);
  emscripten::class_<Evaluator>("Evaluator")
      .constructor<>()
      .function("load", &Evaluator::load)
      .function("evaluate", &Evaluator::evaluate);
}
