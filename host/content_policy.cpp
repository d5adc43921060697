// Response headers of every page file: its type, the content security policy and no sniffing.
#include "content_policy.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace varkel::host {
namespace {

// Finds the MIME type of a file name through a fixed extension table, and builds the header list
// for a given MIME type. The two halves are joined by the caller: responseHeaders takes a type,
// not a file name, and has contentTypeFor add the charset. No state is kept, and the views
// mimeTypeFor returns point at string literals, so they outlive the name passed in.
struct MimeEntry {
  std::string_view extension;
  std::string_view mime;
};

constexpr std::array<MimeEntry, 19> kMimeTypes = {{
    {"html", "text/html"},       {"js", "text/javascript"},    {"mjs", "text/javascript"},
    {"css", "text/css"},         {"wasm", "application/wasm"}, {"json", "application/json"},
    {"map", "application/json"}, {"svg", "image/svg+xml"},     {"png", "image/png"},
    {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},       {"webp", "image/webp"},
    {"ico", "image/x-icon"},     {"woff2", "font/woff2"},      {"woff", "font/woff"},
    {"ttf", "font/ttf"},         {"otf", "font/otf"},          {"txt", "text/plain"},
    {"pdf", "application/pdf"},
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // The size test comes first because std::equal would otherwise read past a shorter b. The casts
  // matter too: std::tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string_view mimeTypeFor(std::string_view fileName) {
  auto slash = fileName.find_last_of('/');
  // Dropping the folders first keeps a dot in a folder name from counting: "v1.2/LICENSE" has no
  // extension and gets the opaque type, while "img/A.PNG" gives image/png.
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string_view extension = fileName.substr(dot + 1);
  for (const MimeEntry& entry : kMimeTypes) {
    if (equalsIgnoringCase(entry.extension, extension)) return entry.mime;
  }
  return "application/octet-stream";
}

std::string contentTypeFor(std::string_view mimeType) {
  bool text = mimeType.starts_with("text/") || mimeType == "application/json" ||
              mimeType == "image/svg+xml";
  std::string value(mimeType);
  if (text) value += "; charset=utf-8";
  return value;
}

HeaderList responseHeaders(std::string_view mimeType) {
  // With nosniff the browser relies on the declared type, and no-cache makes it revalidate a
  // stored copy before reusing it.
  return {
      {"Content-Type", contentTypeFor(mimeType)},
      {"Content-Security-Policy", std::string(kContentSecurityPolicy)},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"Cache-Control", "no-cache"},
  };
}

}  // namespace varkel::host
