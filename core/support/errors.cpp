// Helpers for the texts carried by named errors.
#include "support/errors.h"

namespace varkel {

std::string prefixed(std::string_view name, std::string_view message) {
  std::string out = "\u00AB";
  out += name;
  out += "\u00BB: ";
  out += message;
  return out;
}

std::string joinMessages(const std::vector<std::string>& messages) {
  std::string out;
  for (size_t i = 0; i < messages.size(); ++i) {
    if (i) out += "; ";
    out += messages[i];
  }
  return out;
}

}  // namespace varkel
