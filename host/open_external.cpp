// The `open_external` command: an allow-listed link opened in the default browser.
#include "open_external.h"

#include <cstdint>
#include <string>

namespace varkel::host {
namespace {

bool startsWithPrefix(std::string_view url, std::string_view prefix) {
  if (prefix.empty() || !url.starts_with(prefix)) return false;
  if (prefix.ends_with('/')) return true;
  if (url.size() == prefix.size()) return true;
  char next = url[prefix.size()];
  return next == '/' || next == '?' || next == '#';
}

bool isRefusedCodePoint(std::uint32_t cp) {
  // A raw space is never part of a well-formed link; refusing it also stops a link that a
  // careless opener might split in two.
  return cp <= 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == '"';
}

// Walks the UTF-8 text; false on malformed sequences too, since the C1 range cannot be checked
// in text that does not decode.
bool hasOnlyAcceptedCodePoints(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::uint32_t cp;
    std::size_t length;
    if (lead < 0x80) {
      cp = lead;
      length = 1;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
      cp = lead & 0x1f;
      length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      cp = lead & 0x0f;
      length = 3;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      cp = lead & 0x07;
      length = 4;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3f);
    }
    bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    bool surrogate = cp >= 0xd800 && cp <= 0xdfff;
    if (overlong || surrogate || cp > 0x10ffff || isRefusedCodePoint(cp)) return false;
    i += length;
  }
  return true;
}

}  // namespace

bool isAllowedLink(std::string_view url, std::span<const std::string_view> prefixes) {
  bool prefixed = false;
  for (std::string_view prefix : prefixes) prefixed = prefixed || startsWithPrefix(url, prefix);
  return prefixed && hasOnlyAcceptedCodePoints(url);
}

CommandResult open_external(std::string_view url, std::span<const std::string_view> prefixes,
                            Launcher& launcher) {
  if (!isAllowedLink(url, prefixes)) return CommandResult::failure("enlace no permitido");
  if (auto error = launcher.launch(std::string(url))) {
    return CommandResult::failure("no pude abrir el navegador: " + *error);
  }
  return CommandResult::success();
}

}  // namespace varkel::host
