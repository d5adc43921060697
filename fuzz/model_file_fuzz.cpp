// Model files: any text is read or refused with a DocumentError, and a model that is read writes
// back to a file that reads back to the same text.
#include "fuzz_input.h"
#include "model/model_file.h"
#include "support/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto read = varkel::fuzz::readOrRefused(
      [&] { return varkel::parseModel(varkel::fuzz::asText(data, size)); });
  if (!read) return 0;
  const varkel::Document& doc = *read;
  const std::string written = varkel::serializeModel(doc, 0);
  varkel::Document back;
  try {
    back = varkel::parseModel(written);
  } catch (const varkel::DocumentError&) {
    varkel::fuzz::broken("un modelo leído no se vuelve a leer después de escribirlo");
  }
  if (varkel::serializeModel(back, 0) != written) {
    varkel::fuzz::broken("un modelo escrito y vuelto a leer no se escribe igual");
  }
  (void)varkel::modelFileName(doc);
  return 0;
}
