// Serves the embedded page over HTTP on the loopback interface, for use without a display.
#include "page_server.h"

#include <glib-unix.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "content_policy.h"
#include "page_files.h"

namespace varkel::host {
namespace {

// Answers loopback HTTP requests with files compiled into the program until a signal ends the
// loop. onRequest checks the Host header first, then the method, then the path, and each refusal
// goes out through setText with its own status. The handler reads a ServerState on servePage's
// stack, which works because servePage stays in the main loop for as long as requests are served.
struct ServerState {
  int port = 0;
  std::string_view prefix;
};

void setBody(SoupServerMessage* message, guint status, std::string_view mimeType, GBytes* body) {
  soup_server_message_set_status(message, status, nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  for (const auto& [name, value] : responseHeaders(mimeType)) {
    // Replaces rather than appends, so a header the message already carries ends up with one
    // value, not two.
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  soup_message_body_append_bytes(soup_server_message_get_response_body(message), body);
}

void setText(SoupServerMessage* message, guint status, std::string_view text) {
  GBytes* body = g_bytes_new(text.data(), text.size());
  setBody(message, status, "text/plain", body);
  g_bytes_unref(body);
}

// Another Host means a page of some other site reached us through a rebound name.
bool isOwnHost(SoupServerMessage* message, int port) {
  const char* host =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Host");
  if (host == nullptr) return false;
  std::string_view value(host);
  std::string portText = std::to_string(port);
  // Splits at the last colon: "localhost:8080" gives localhost and 8080, and passes if the
  // server's port is 8080. A Host with no port is refused.
  auto colon = value.rfind(':');
  if (colon == std::string_view::npos || value.substr(colon + 1) != portText) return false;
  std::string_view name = value.substr(0, colon);
  return name == "127.0.0.1" || name == "localhost";
}

void onRequest(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer data) {
  const auto* state = static_cast<const ServerState*>(data);
  if (!isOwnHost(message, state->port)) {
    setText(message, SOUP_STATUS_MISDIRECTED_REQUEST, "host no reconocido\n");
    return;
  }
  std::string_view method = soup_server_message_get_method(message);
  if (method != "GET" && method != "HEAD") {
    setText(message, SOUP_STATUS_METHOD_NOT_ALLOWED, "método no permitido\n");
    return;
  }
  const char* path = g_uri_get_path(soup_server_message_get_uri(message));
  std::optional<PageFile> file = findPageFile(path != nullptr ? path : "", state->prefix);
  if (!file) {
    setText(message, SOUP_STATUS_NOT_FOUND, "no existe\n");
    return;
  }
  setBody(message, SOUP_STATUS_OK, file->mimeType, file->bytes.get());
}

gboolean onSignal(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  // The source stays installed so that the g_source_remove calls after the loop still find it.
  return G_SOURCE_CONTINUE;
}

}  // namespace

int servePage(int port, std::string_view pagePrefix) {
  ServerState state{port, pagePrefix};
  SoupServer* server = soup_server_new("server-header", "VoduvaRarari", nullptr);
  // A null path makes this the handler for all paths.
  soup_server_add_handler(server, nullptr, onRequest, &state, nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(server, static_cast<guint>(port), SOUP_SERVER_LISTEN_IPV4_ONLY,
                                &error)) {
    std::fprintf(stderr, "no pude servir la página en el puerto %d: %s\n", port, error->message);
    g_error_free(error);
    g_object_unref(server);
    return 1;
  }
  GSList* uris = soup_server_get_uris(server);
  // With port 0 the system chose the port, and isOwnHost needs the real number. It is set before
  // the loop runs, so no request is compared with 0.
  state.port = uris != nullptr ? g_uri_get_port(static_cast<GUri*>(uris->data)) : port;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

  std::printf("http://127.0.0.1:%d/\n", state.port);
  // Standard output into a pipe is buffered, so a program waiting for the address would otherwise
  // not get it while the server runs.
  std::fflush(stdout);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  guint interrupt = g_unix_signal_add(SIGINT, onSignal, loop);
  guint terminate = g_unix_signal_add(SIGTERM, onSignal, loop);
  g_main_loop_run(loop);
  g_source_remove(interrupt);
  g_source_remove(terminate);
  g_main_loop_unref(loop);
  soup_server_disconnect(server);
  g_object_unref(server);
  return 0;
}

}  // namespace varkel::host
