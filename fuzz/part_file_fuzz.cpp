// Part files and bundles: any text is read or refused with a DocumentError; a part that is read
// writes back and reads again, and pastes into a model or is refused with a LibraryError.
#include <string>

#include "fuzz_input.h"
#include "model/bundle.h"
#include "model/materials.h"
#include "model/tree_ops.h"
#include "support/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto read = varkel::fuzz::readOrRefused(
      [&] { return varkel::parsePartFile(varkel::fuzz::asText(data, size)); });
  if (!read) return 0;
  const varkel::Json& bundle = *read;
  try {
    varkel::parsePartFile(varkel::serializePartFile(bundle, 0));
  } catch (const varkel::DocumentError&) {
    varkel::fuzz::broken("una pieza leída no se vuelve a leer después de escribirla");
  }
  (void)varkel::bundleCounts(bundle);
  (void)varkel::partFileName(bundle);
  varkel::Document doc =
      varkel::newDocument(varkel::materialPreset("ply-3"), varkel::defaultFit(), "Modelo");
  int next = 0;
  try {
    varkel::PasteResult pasted = varkel::pasteBundle(doc, doc->rootId(), bundle,
                                                     [&] { return "p" + std::to_string(++next); });
    varkel::indexTree(pasted.doc);  // a DocumentError here is a broken tree: not caught
    if (pasted.doc->nodes().size() != doc->nodes().size() + varkel::bundleCounts(bundle).nodes) {
      varkel::fuzz::broken("pegar una pieza leída no trae todos sus nodos");
    }
    varkel::extractBundle(pasted.doc, pasted.rootId);
  } catch (const varkel::LibraryError&) {
  }
  return 0;
}
