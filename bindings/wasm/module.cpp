// embind surface of the core: JSON text in, JSON text out, errors as values.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <optional>
#include <string>

#include "kernel/kernel_ops.h"
#include "session/commands.h"
#include "session/page_queries.h"
#include "session/page_session.h"
#include "session/sheet_output.h"
#include "support/errors.h"
#include "support/js_number.h"
#include "support/json.h"

namespace {

using varkel::Json;
using varkel::pageReply;
using varkel::pageReplyText;

// Large replies go out as bytes the page decodes in one call, sparing embind's per-byte copy into a
// JavaScript string; the view stays valid until the holder's next reply.
class ReplyBytes {
 public:
  emscripten::val hold(std::string text) {
    text_ = std::move(text);
    return emscripten::val(emscripten::typed_memory_view(
        text_.size(), reinterpret_cast<const unsigned char*>(text_.data())));
  }

 private:
  std::string text_;
};

// A long text from the page, written into the module's memory by the engine's own encoder. embind's
// copy of a string measures and encodes it one character at a time in JavaScript: for a document
// of a megabyte that took longer than reading its JSON. The buffer is sized for the worst case,
// three bytes per UTF-16 unit, and nothing allocates between making the view and filling it.
std::string textFrom(const emscripten::val& text) {
  if (!text.isString()) throw varkel::DocumentError("los datos no son texto");
  static const emscripten::val encoder = emscripten::val::global("TextEncoder").new_();
  const size_t units = text["length"].as<size_t>();
  std::unique_ptr<char[]> buffer(new char[3 * units + 1]);
  const emscripten::val view(
      emscripten::typed_memory_view(3 * units + 1, reinterpret_cast<unsigned char*>(buffer.get())));
  const size_t written =
      encoder.call<emscripten::val>("encodeInto", text, view)["written"].as<size_t>();
  return std::string(buffer.get(), written);
}

std::string kernelOp(const std::string& op, const std::string& argsJson) {
  return pageReply([&] { return varkel::runKernelOp(op, varkel::parsePageArguments(argsJson)); });
}

// Questions that change no model: catalogue, forms, bundles, library text, previews.
std::string pageQuery(const std::string& op, const std::string& argsJson) {
  return pageReply([&] { return varkel::runPageQuery(op, varkel::parsePageArguments(argsJson)); });
}

std::string version() { return VARKEL_VERSION; }

// The cut file ({text, mediaType}) and the PDF ({base64}) of a sheet the page shows.
std::string sheetFile(const std::string& argsJson) {
  return pageReply([&] { return varkel::sheetFileJson(varkel::parsePageArguments(argsJson)); });
}
std::string sheetPdf(const std::string& argsJson) {
  return pageReply([&] { return varkel::sheetPdfJson(varkel::parsePageArguments(argsJson)); });
}

std::string commandTable() { return varkel::jsonStringify(varkel::commandTable()); }

// One model being edited. The page holds one on the interface thread; the worker only evaluates
// copies (Evaluator).
class Core {
 public:
  std::string apply(const std::string& command, const std::string& argsJson,
                    const std::string& historyKey, double nowMs) {
    return pageReply([&] {
      std::optional<std::string> key;
      if (!historyKey.empty()) key = historyKey;
      return session_.apply(command, varkel::parsePageArguments(argsJson), key, nowMs);
    });
  }
  void beginGesture(const std::string& key) { session_.beginGesture(key); }
  void endGesture() { session_.endGesture(); }
  bool undo() { return session_.undo(); }
  bool redo() { return session_.redo(); }
  bool canUndo() const { return session_.canUndo(); }
  bool canRedo() const { return session_.canRedo(); }
  double revision() const { return static_cast<double>(session_.revision()); }
  std::string takeWarnings() { return varkel::jsonStringify(Json(session_.takeWarnings())); }
  std::string snapshot() const { return session_.snapshot(); }
  std::string modelText(double nowMs, bool pretty) const {
    return session_.modelText(nowMs, pretty);
  }
  std::string modelFileName() const { return session_.modelFileName(); }
  std::string open(const emscripten::val& text) {
    return pageReply([&] { return session_.open(textFrom(text)); });
  }
  void reset() { session_.reset(); }
  std::string restore(const std::string& saved, const std::string& backup) {
    return pageReply([&] { return session_.restore(saved, backup); });
  }
  emscripten::val evaluate(const std::string& hiddenJson, bool manufacturing) {
    return bytes_.hold(pageReplyText([&](std::string_view opening) {
      return session_.evaluate(varkel::parseHiddenSet(hiddenJson), manufacturing, opening);
    }));
  }
  std::string review(const std::string& hiddenJson, bool manufacturing) {
    return pageReply(
        [&] { return session_.review(varkel::parseHiddenSet(hiddenJson), manufacturing); });
  }
  std::string query(const std::string& op, const std::string& argsJson) const {
    return pageReply([&] { return session_.query(op, varkel::parsePageArguments(argsJson)); });
  }

 private:
  varkel::PageSession session_;
  ReplyBytes bytes_;
};

// The background evaluator (the worker's side).
class Evaluator {
 public:
  std::string load(const emscripten::val& docJson) {
    return pageReply([&] {
      evaluator_.load(varkel::parsePageArguments(textFrom(docJson)));
      return Json(nullptr);
    });
  }
  // The loaded document's parts nested under the options; `progress(fraction, sheets, unplaced)`
  // hears a long search and stops it by answering false.
  std::string nest(const std::string& hiddenJson, const std::string& optionsJson,
                   emscripten::val progress) {
    return pageReply([&] {
      varkel::NestingControl control;
      if (progress.typeOf().as<std::string>() == "function") {
        control.progress = [&progress](const varkel::NestingProgress& p) {
          return progress(p.fraction, p.sheets, p.unplaced).as<bool>();
        };
      }
      return evaluator_.nest(varkel::parseHiddenSet(hiddenJson),
                             varkel::parsePageArguments(optionsJson), &control);
    });
  }
  // {result, review} for the loaded document.
  emscripten::val evaluate(const std::string& hiddenJson, bool manufacturing) {
    return bytes_.hold(pageReplyText([&](std::string_view opening) {
      return evaluator_.evaluate(varkel::parseHiddenSet(hiddenJson), manufacturing, opening);
    }));
  }

 private:
  varkel::PageEvaluator evaluator_;
  ReplyBytes bytes_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(varkel_core) {
  emscripten::function("version", &version);
  emscripten::function("kernelOp", &kernelOp);
  emscripten::function("pageQuery", &pageQuery);
  emscripten::function("commandTable", &commandTable);
  emscripten::function("sheetFile", &sheetFile);
  emscripten::function("sheetPdf", &sheetPdf);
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
      .function("review", &Core::review)
      .function("query", &Core::query);
  emscripten::class_<Evaluator>("Evaluator")
      .constructor<>()
      .function("load", &Evaluator::load)
      .function("nest", &Evaluator::nest)
      .function("evaluate", &Evaluator::evaluate);
}
