// What the program finds stored when it starts: the automatic save and its backup (two texts
// split at the first NUL byte), the hidden set and the layout settings. Whatever they hold, a
// model comes back (the saved one, the backup or a new one with the reason) and nothing throws.
#include <algorithm>

#include "fabrication/nesting.h"
#include "fuzz_input.h"
#include "model/materials.h"
#include "model/tree_ops.h"
#include "session/history.h"
#include "session/page_session.h"
#include "support/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = varkel::fuzz::asText(data, size);
  const size_t split = std::min(text.find('\0'), text.size());
  const std::string saved(text.substr(0, split));
  const std::string backup(split < text.size() ? text.substr(split + 1) : std::string_view());
  std::optional<varkel::RestoredSave> restored = varkel::restoreSaved(saved, backup);
  if (!saved.empty() && (!restored || !restored->doc)) {
    varkel::fuzz::broken("un guardado presente no devuelve ningún modelo");
  }
  try {
    (void)varkel::parseHiddenSet(saved);
  } catch (const varkel::DocumentError&) {
  }
  // The same text as the layout settings and the material of a model.
  if (std::optional<varkel::Json> value = varkel::parseJson(saved)) {
    varkel::Document doc =
        varkel::newDocument(varkel::materialPreset("ply-3"), varkel::defaultFit(), "Modelo");
    const varkel::NestingOptions options =
        varkel::nestingOptionsOf(doc->withField("nestingOptions", *value));
    if (!(options.gap >= 0 && options.gap <= 30))
      varkel::fuzz::broken("una separación fuera de 0..30");
    (void)varkel::readMaterial(*value);
  }
  return 0;
}
