// The page's commands: each line of the input names a command by its first byte and carries its
// arguments as JSON. Whatever arrives, the session answers with a reply (a refusal carries one of
// the core's own error classes), the model it holds still evaluates, and undo gets back to the
// start.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "model/model_file.h"
#include "page_model.h"
#include "session/commands.h"
#include "session/page_session.h"
#include "support/errors.h"

namespace {

const std::vector<std::string>& commandNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    const varkel::Json table = varkel::commandTable();
    for (auto it = table.begin(); it != table.end(); ++it) out.push_back(it.key());
    return out;
  }();
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varkel::PageSession session;
  session.open(varkel::fuzz::kPageModel);
  const std::string start = session.snapshot();
  const std::string_view text = varkel::fuzz::asText(data, size);
  size_t applied = 0;
  for (size_t at = 0; at < text.size() && applied < 8;) {
    size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    const std::string& name = commandNames()[static_cast<uint8_t>(line[0]) % commandNames().size()];
    varkel::Json args;
    try {
      args = varkel::parsePageArguments(std::string(line.substr(1)));
    } catch (const varkel::DocumentError&) {
      continue;
    }
    const varkel::Json reply = session.apply(name, args, std::nullopt, 1000.0 * ++applied);
    if (const varkel::Json* errorClass = varkel::member(reply, "errorClass")) {
      if (*errorClass == "Error") varkel::fuzz::broken("una orden dejó pasar un error ajeno");
    }
  }
  (void)session.evaluate({}, false);
  (void)session.review({}, true);
  while (session.undo()) {
  }
  if (session.snapshot() != start) varkel::fuzz::broken("deshacer no vuelve al modelo abierto");
  return 0;
}
