// The page-to-host bridge in the web view: injected relay scripts and the native message handler.
#ifndef VARKEL_HOST_WEB_BRIDGE_H_
#define VARKEL_HOST_WEB_BRIDGE_H_

#include <webkit2/webkit2.h>

#include "command_dispatch.h"

namespace varkel::host {

// The page sees `window.varkelHost.invoke(cmd, args)`, a promise of the command's value that
// rejects with an Error carrying the command's message. Only the top frame of app://main gets it:
// the native handler lives in an isolated script world that no page script can enter, reached
// through a relay injected into the top frame alone, and every message is refused unless the
// view is showing the app's own origin.
class WebBridge {
 public:
  WebBridge(WebKitUserContentManager* manager, WebKitWebView* view, CommandServices& services);
  ~WebBridge();
  WebBridge(const WebBridge&) = delete;
  WebBridge& operator=(const WebBridge&) = delete;

 private:
  static gboolean onMessage(WebKitUserContentManager* manager, JSCValue* value,
                            WebKitScriptMessageReply* reply, gpointer data);

  WebKitUserContentManager* manager_;
  WebKitWebView* view_;
  CommandServices& services_;
};

}  // namespace varkel::host

#endif  // VARKEL_HOST_WEB_BRIDGE_H_
