// The app:// scheme: serves the embedded page to the web view with its response headers.
#ifndef VARKEL_HOST_PAGE_SCHEME_H_
#define VARKEL_HOST_PAGE_SCHEME_H_

#include <webkit2/webkit2.h>

#include <string_view>

namespace varkel::host {

// Registers the scheme on `context`, serving the embedded page under `pagePrefix` (a constant
// that outlives the context), and marks it secure and CORS-enabled, so the page gets a secure
// context (workers, storage, crypto) and module scripts load from it.
void registerPageScheme(WebKitWebContext* context, const std::string_view& pagePrefix);

}  // namespace varkel::host

#endif  // VARKEL_HOST_PAGE_SCHEME_H_
