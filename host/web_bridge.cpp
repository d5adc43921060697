// The page-to-host bridge in the web view: injected relay scripts and the native message handler.
#include "web_bridge.h"

#include <string>
#include <string_view>

#include "app_config.h"

namespace varkel::host {
namespace {

// Connects page script to native commands through two injected scripts and one native signal
// handler. A call to invoke stores a promise under a fresh id and fires a DOM event; the relay in
// the isolated world posts the command to the native handler, which checks the page's origin and
// passes the JSON to dispatchCommand. The result travels back as a second event whose id settles
// the stored promise. The handler name and world name tie these pieces together, so the scripts,
// the registration and the signal must agree on them.
constexpr char kHandlerName[] = "varkel";
constexpr char kBridgeWorld[] = "varkel-bridge";

// Runs in the page's own world before any page script: the only bridge the page can see.
// Requests and replies cross between worlds as JSON strings in DOM events, since objects do not.
constexpr char kPageShim[] = R"js((() => {
  'use strict';
  const pending = new Map();
  let nextId = 0;
  window.addEventListener('varkel:host-reply', (event) => {
    if (typeof event.detail !== 'string') return;
    let reply;
    try { reply = JSON.parse(event.detail); } catch { return; }
    const entry = pending.get(reply.id);
    if (!entry) return;
    pending.delete(reply.id);
    if (reply.ok) entry.resolve(reply.value ?? null);
    else entry.reject(new Error(reply.message));
  });
  const invoke = (cmd, args = {}) => new Promise((resolve, reject) => {
    const id = ++nextId;
    pending.set(id, { resolve, reject });
    const detail = JSON.stringify({ id, cmd, args });
    window.dispatchEvent(new CustomEvent('varkel:host-request', { detail }));
  });
  Object.defineProperty(window, 'varkelHost', { value: Object.freeze({ invoke }) });
})();)js";

// Runs in the isolated world of the top frame only, where the native handler is reachable.
constexpr char kRelay[] = R"js((() => {
  'use strict';
  const handler = window.webkit.messageHandlers.varkel;
  window.addEventListener('varkel:host-request', (event) => {
    if (typeof event.detail !== 'string') return;
    let request;
    try { request = JSON.parse(event.detail); } catch { return; }
    const answer = (reply) => window.dispatchEvent(new CustomEvent('varkel:host-reply',
        { detail: JSON.stringify({ id: request.id, ...reply }) }));
    handler.postMessage({ cmd: request.cmd, args: request.args }).then(
        (value) => answer({ ok: true, value: value ?? null }),
        (error) => answer({ ok: false, message: String(error?.message ?? error) }));
  });
})();)js";

// A null world selects the page's own world. The two trailing nulls leave out URL allow and block
// lists, so the origin check happens per message instead.
void addScript(WebKitUserContentManager* manager, const char* source, const char* world) {
  WebKitUserScript* script =
      world == nullptr
          ? webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
          : webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                             nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  // The manager holds its own reference to the script, so this one can go.
  webkit_user_script_unref(script);
}

bool isOnAppOrigin(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr) return false;
  std::string_view current(uri);
  return current.starts_with(kPageOrigin) && current.size() > kPageOrigin.size() &&
         current[kPageOrigin.size()] == '/';
}

}  // namespace

// Takes no reference to the manager, view or services, so they must outlive the bridge.
WebBridge::WebBridge(WebKitUserContentManager* manager, WebKitWebView* view,
                     CommandServices& services)
    : manager_(manager), view_(view), services_(services) {
  std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
  // Connected before the handler is registered, so no message can arrive without a listener.
  g_signal_connect(manager_, signal.c_str(), G_CALLBACK(onMessage), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager_, kHandlerName,
                                                                         kBridgeWorld);
  addScript(manager_, kPageShim, nullptr);
  addScript(manager_, kRelay, kBridgeWorld);
}

// The signal carries a raw pointer to this object, so it must be disconnected before the object
// goes away.
WebBridge::~WebBridge() { g_signal_handlers_disconnect_by_data(manager_, this); }

gboolean WebBridge::onMessage(WebKitUserContentManager*, JSCValue* value,
                              WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<WebBridge*>(data);
  if (!isOnAppOrigin(self->view_)) {
    webkit_script_message_reply_return_error_message(
        reply, "esta página no puede usar los comandos del programa");
    // TRUE tells WebKit the reply is taken care of, here and after dispatch.
    return TRUE;
  }
  // Stays empty when the message is not an object or cannot be serialized, and is dispatched all
  // the same.
  std::string json;
  if (jsc_value_is_object(value)) {
    char* text = jsc_value_to_json(value, 0);
    if (text != nullptr) json = text;
    g_free(text);
  }

  // The reply may come after the user closes the save dialog, so it keeps what it needs alive.
  webkit_script_message_reply_ref(reply);
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  // The callback holds raw pointers and drops both references at its end, so dispatchCommand must
  // run it exactly once. It does not capture the bridge itself.
  dispatchCommand(json, self->services_, [reply, context](CommandResult result) {
    if (result.ok) {
      // A missing value becomes JavaScript null, while an empty string stays a string.
      JSCValue* answer = result.value ? jsc_value_new_string(context, result.value->c_str())
                                      : jsc_value_new_null(context);
      webkit_script_message_reply_return_value(reply, answer);
      g_object_unref(answer);
    } else {
      webkit_script_message_reply_return_error_message(reply, result.error.c_str());
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  });
  return TRUE;
}

}  // namespace varkel::host
