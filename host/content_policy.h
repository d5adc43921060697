// Response headers of every page file: its type, the content security policy and no sniffing.
#ifndef VARKEL_HOST_CONTENT_POLICY_H_
#define VARKEL_HOST_CONTENT_POLICY_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varkel::host {

// WebAssembly compilation needs 'wasm-unsafe-eval'; plain eval stays refused. The page's worker
// is a file of its own, so workers are held to 'self' as well. A nesting worker reads an object
// address of the page's own (blob:) to hear a cancel while its core is busy.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; connect-src 'self' blob:; "
    "font-src 'self' data:; object-src 'none'; base-uri 'none'; frame-src 'none'; "
    "worker-src 'self'";

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The MIME type for a file name, from its extension; unknown kinds are opaque bytes.
std::string_view mimeTypeFor(std::string_view fileName);

// The Content-Type value: text kinds say they are UTF-8, which is how the page is built.
std::string contentTypeFor(std::string_view mimeType);

// Every header of a response with this MIME type, Content-Type included.
HeaderList responseHeaders(std::string_view mimeType);

}  // namespace varkel::host

#endif  // VARKEL_HOST_CONTENT_POLICY_H_
