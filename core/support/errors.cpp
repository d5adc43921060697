// Helpers for the texts carried by named errors.
#include "support/errors.h"

namespace varkel {

std::string prefixed(std::string_view name, std::string_view message) {
  std::string out;
  out.reserve(name.size() + message.size() + 6);
  out.append("\u00AB").append(name).append("\u00BB: ").append(message);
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
