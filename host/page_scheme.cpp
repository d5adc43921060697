// The app:// scheme: serves the embedded page to the web view with its response headers.
#include "page_scheme.h"

#include <optional>
#include <string>
#include <string_view>

#include "app_config.h"
#include "content_policy.h"
#include "page_files.h"

namespace varkel::host {
namespace {

// Answers web view requests from the embedded files. onRequest filters the method, pathOnAppHost
// reduces the address to a path, findPageFile looks it up, and each outcome leaves through
// respond(), directly or by way of respondText(). A foreign host and a missing file both end as
// the same 404. The caller keeps its own reference to the body, and the stream holds another for
// as long as it is needed.
void respond(WebKitURISchemeRequest* request, guint status, std::string_view mimeType,
             GBytes* body) {
  gsize length = g_bytes_get_size(body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  // Copied because a string_view need not end in NUL and the setter takes a C string.
  std::string mime(mimeType);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  // These replace every header WebKit would add, so the content type has to be among them.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : responseHeaders(mimeType)) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // Ownership of the headers passes to the response here, so they are not released below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void respondText(WebKitURISchemeRequest* request, guint status, std::string_view text) {
  GBytes* body = g_bytes_new(text.data(), text.size());
  respond(request, status, "text/plain", body);
  g_bytes_unref(body);
}

// The request's path when it is addressed to the app's own host, else none.
std::optional<std::string> pathOnAppHost(const char* uri) {
  // ENCODED leaves percent escapes alone, so pageResourceName can still tell %2F from a real
  // slash.
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
  if (parsed == nullptr) return std::nullopt;
  std::optional<std::string> path;
  const char* host = g_uri_get_host(parsed);
  std::string_view expectedHost = kPageOrigin.substr(kPageScheme.size() + 3);
  if (host != nullptr && expectedHost == host && g_uri_get_port(parsed) == -1 &&
      g_uri_get_userinfo(parsed) == nullptr) {
    // Copied into the string before the unref below frees the GUri's text.
    path = g_uri_get_path(parsed);
  }
  g_uri_unref(parsed);
  return path;
}

void onRequest(WebKitURISchemeRequest* request, gpointer data) {
  const auto& prefix = *static_cast<const std::string_view*>(data);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A null method is let through and handled like GET.
  if (method != nullptr && std::string_view(method) != "GET" &&
      std::string_view(method) != "HEAD") {
    respondText(request, 405, "método no permitido\n");
    return;
  }
  std::optional<std::string> path = pathOnAppHost(webkit_uri_scheme_request_get_uri(request));
  std::optional<PageFile> file = path ? findPageFile(*path, prefix) : std::nullopt;
  if (!file) {
    respondText(request, 404, "no existe\n");
    return;
  }
  respond(request, 200, file->mimeType, file->bytes.get());
}

}  // namespace

void registerPageScheme(WebKitWebContext* context, const std::string_view& pagePrefix) {
  std::string scheme(kPageScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), onRequest,
                                         const_cast<std::string_view*>(&pagePrefix), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace varkel::host
