// The embedded page: request paths checked and resolved to files of the compiled-in resource.
#ifndef VARKEL_HOST_PAGE_FILES_H_
#define VARKEL_HOST_PAGE_FILES_H_

#include <glib.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace varkel::host {

// Where the build puts the front end, and the stand-in page that the self-test serves, inside
// the program's resources.
inline constexpr std::string_view kPagePrefix = "/app/voduvararari/page";
inline constexpr std::string_view kPlaceholderPrefix = "/app/voduvararari/placeholder";

struct BytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using BytesPtr = std::unique_ptr<GBytes, BytesUnref>;

struct PageFile {
  BytesPtr bytes;
  std::string_view mimeType;
};

// The resource name under `prefix` for a percent-encoded request path, or none when the path is
// not a plain absolute path: escaped slashes, empty, "." or ".." segments and backslashes are
// refused rather than normalised. "/" is the index page.
std::optional<std::string> pageResourceName(std::string_view requestPath, std::string_view prefix);

// The file under `prefix` for a request path, or none (served as 404).
std::optional<PageFile> findPageFile(std::string_view requestPath, std::string_view prefix);

}  // namespace varkel::host

#endif  // VARKEL_HOST_PAGE_FILES_H_
