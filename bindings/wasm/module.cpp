// embind surface of the core: JSON text in, JSON text out, errors as values.
#include <emscripten/bind.h>

#include <string>

#include "kernel/kernel_ops.h"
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

std::string kernelOp(const std::string& op, const std::string& argsJson) {
  return reply([&] {
    auto args = varkel::parseJson(argsJson);
    if (!args) throw varkel::GeometryError("los argumentos no son JSON válido");
    return varkel::runKernelOp(op, *args);
  });
}

std::string version() { return VARKEL_VERSION; }

}  // namespace

EMSCRIPTEN_BINDINGS(varkel_core) {
  emscripten::function("version", &version);
  emscripten::function("kernelOp", &kernelOp);
  emscripten::function("jsNumber", &varkel::jsNumber);
  emscripten::function("jsToFixed", &varkel::jsToFixed);
  emscripten::function("jsRound", &varkel::jsRound);
}
