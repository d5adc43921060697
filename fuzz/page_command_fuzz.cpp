// The page's commands: each line of the input names a command by its first byte and carries its
// arguments as JSON. Whatever arrives, the session answers with a reply (a refusal carries one of
// the core's own error classes), the model it holds still evaluates, and undo gets back to the
// start.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "model/model_file.h"
#include "session/commands.h"
#include "session/page_session.h"
#include "support/errors.h"

namespace {

// A plate, a wall and a finger joint between them: enough for every command to find its target.
constexpr const char* kModel = R"({"format":"devav-varkel","version":1,"doc":{"id":"doc1",
"name":"Placa","rootId":"raiz1","nodes":{
"raiz1":{"id":"raiz1","name":"Modelo","kind":"group","placement":{"origin":{"x":0,"y":0,"z":0},
"u":{"x":1,"y":0,"z":0},"v":{"x":0,"y":1,"z":0},"n":{"x":0,"y":0,"z":1}},"visible":true,
"children":["g1","s3"]},
"g1":{"id":"g1","name":"Grupo","kind":"group","placement":{"origin":{"x":0,"y":0,"z":0},
"u":{"x":1,"y":0,"z":0},"v":{"x":0,"y":1,"z":0},"n":{"x":0,"y":0,"z":1}},"visible":true,
"children":["s2"]},
"s2":{"id":"s2","name":"Base","kind":"shape","placement":{"origin":{"x":0,"y":0,"z":0},
"u":{"x":1,"y":0,"z":0},"v":{"x":0,"y":1,"z":0},"n":{"x":0,"y":0,"z":1}},"visible":true,
"source":{"kind":"polygon","outer":[{"x":0,"y":0},{"x":120,"y":0},{"x":120,"y":80},{"x":0,"y":80}]}},
"s3":{"id":"s3","name":"Pared","kind":"shape","placement":{"origin":{"x":0,"y":0,"z":0},
"u":{"x":1,"y":0,"z":0},"v":{"x":0,"y":0,"z":1},"n":{"x":0,"y":-1,"z":0}},"visible":true,
"source":{"kind":"polygon","outer":[{"x":0,"y":0},{"x":120,"y":0},{"x":120,"y":40},{"x":0,"y":40}]}}},
"joints":[{"id":"j:s2/pieza|s3/pieza","kind":"finger","a":{"partPath":"s2/pieza",
"from":{"x":0,"y":0},"to":{"x":120,"y":0}},"b":{"partPath":"s3/pieza","from":{"x":0,"y":0},
"to":{"x":120,"y":0}},"fingers":4,"margin":0,"owner":"a"}],
"material":{"id":"ply-3","name":"Contrachapado 3 mm","thickness":3,"kerf":0.15,
"sheet":{"width":600,"height":400,"margin":5},"bendK":0.5,"cutSpeed":20},
"fit":{"clearance":0.1},"autoSlots":true}})";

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
  session.open(kModel);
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
