// The embedded page: request paths checked and resolved to files of the compiled-in resource.
#include "page_files.h"

#include <gio/gio.h>

#include "content_policy.h"

namespace varkel::host {

// Maps a request path to bytes compiled into the program. findPageFile relies on pageResourceName
// to decode the path and refuse odd segments before the name reaches the GResource lookup. With
// prefix /p, "/a%20b.js" becomes "/p/a b.js", while "/a//b" and "/a/" yield none because they
// contain an empty segment.
std::optional<std::string> pageResourceName(std::string_view requestPath, std::string_view prefix) {
  if (requestPath.empty() || requestPath.front() != '/') return std::nullopt;
  std::string encoded(requestPath);
  // Escaped slashes stay refused so one path has one spelling.
  char* raw = g_uri_unescape_string(encoded.c_str(), "/");
  if (raw == nullptr) return std::nullopt;
  std::string path(raw);
  g_free(raw);
  if (path == "/") path = "/index.html";
  if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) {
    return std::nullopt;
  }
  std::string_view rest(path);
  rest.remove_prefix(1);
  while (true) {
    auto slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return std::string(prefix) + path;
}

std::optional<PageFile> findPageFile(std::string_view requestPath, std::string_view prefix) {
  std::optional<std::string> name = pageResourceName(requestPath, prefix);
  if (!name) return std::nullopt;
  GBytes* bytes = g_resources_lookup_data(name->c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (bytes == nullptr) return std::nullopt;
  // BytesPtr takes over the reference the lookup returned. The MIME type comes from the resource
  // name, so "/" is typed as index.html.
  return PageFile{BytesPtr(bytes), mimeTypeFor(*name)};
}

}  // namespace varkel::host
