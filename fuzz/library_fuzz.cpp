// The stored library: any text reads as a list of bundles (an unreadable store is an empty one),
// and the list writes back to a text that reads as the same list.
#include "fuzz_input.h"
#include "model/bundle.h"
#include "support/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<varkel::Json> bundles = varkel::parseLibrary(varkel::fuzz::asText(data, size));
  const std::string written = varkel::serializeLibrary(bundles);
  const std::vector<varkel::Json> back = varkel::parseLibrary(written);
  if (back.size() != bundles.size() || varkel::serializeLibrary(back) != written) {
    varkel::fuzz::broken("la biblioteca escrita no se vuelve a leer igual");
  }
  if (!bundles.empty()) {
    std::vector<varkel::Json> changed = varkel::libraryPut(bundles, bundles.front());
    if (changed.size() != bundles.size())
      varkel::fuzz::broken("reemplazar un paquete cambia la lista");
    const varkel::Json* name = varkel::member(bundles.front(), "name");
    changed = varkel::libraryRemove(changed, name->get<std::string>());
    if (changed.size() >= bundles.size()) varkel::fuzz::broken("borrar un paquete no lo borra");
  }
  return 0;
}
