// The main window: the web view on the app:// page, its bridge and its navigation lock.
#include "main_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "app_config.h"
#include "command_dispatch.h"
#include "gtk_save_dialog.h"
#include "page_files.h"
#include "page_scheme.h"
#include "self_test.h"
#include "spawn_launcher.h"
#include "web_bridge.h"

namespace varkel::host {
namespace {

// A page whose web process keeps dying is not reloaded for ever.
constexpr int kMaxReloads = 3;

// Shared by the signal handlers, which receive its address as user data. It lives on the stack of
// showAndRun, so handlers holding that address are disconnected before that function returns.
struct WindowState {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  int exitCode = 0;
  // Set by the first finished load and not cleared by a reload; a web process that ends before
  // then is not retried.
  bool loaded = false;
  bool closing = false;
  // Counts over the whole run; a successful reload does not reset it.
  int reloads = 0;
  std::unique_ptr<SelfTest> selfTest;
};

bool isAppUri(const char* uri) {
  if (uri == nullptr) return false;
  std::string_view value(uri);
  return value.starts_with(kPageOrigin) && value.size() > kPageOrigin.size() &&
         value[kPageOrigin.size()] == '/';
}

void quit(WindowState* state, int exitCode) {
  state->exitCode = exitCode;
  gtk_main_quit();
}

// The page never leaves app://main: links elsewhere go through `open_external`.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  // FALSE leaves the decision on responses to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    if (isAppUri(webkit_uri_request_get_uri(request))) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
  }
  // Reached by navigations outside the page's origin and by requests for a new window, whatever
  // their address.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Returning null tells WebKit that no new view is provided, so the page cannot open a second
// window.
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  if (event != WEBKIT_LOAD_FINISHED) return;
  state->loaded = true;
  if (state->selfTest) state->selfTest->start();
}

void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  // While the window is closing, the end of the web process needs neither a reload nor an error.
  if (state->closing) return;
  std::fprintf(stderr, "voduvararari: el proceso de la página terminó (motivo %d)\n",
               static_cast<int>(reason));
  // With a limit of 3, the first three terminations after a finished load each cause a reload, and
  // the fourth ends the program with code 1.
  if (!state->loaded || state->reloads >= kMaxReloads) {
    std::fprintf(stderr, "%s\n", std::string(kWindowFailure).c_str());
    quit(state, 1);
    return;
  }
  ++state->reloads;
  webkit_web_view_load_uri(view, std::string(kPageStartUri).c_str());
}

// The first close request lets the page run its unload handlers (to flush a pending save); a
// second one, or a page that never answers, closes at once.
gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  // FALSE lets GTK go on to destroy the window; TRUE below keeps it open while the page runs its
  // handlers. The flag is set before try_close so that a further request takes this branch.
  if (state->closing || !webkit_web_view_get_is_web_process_responsive(state->view)) return FALSE;
  state->closing = true;
  webkit_web_view_try_close(state->view);
  return TRUE;
}

void onViewClose(WebKitWebView*, gpointer data) {
  // The last step of an orderly close: the view agrees to close, the window is destroyed, and
  // onDestroy ends the main loop.
  gtk_widget_destroy(static_cast<WindowState*>(data)->window);
}

void onDestroy(GtkWidget*, gpointer) { gtk_main_quit(); }

WebKitWebContext* newWebContext() {
  std::string folder(kDataFolder);
  char* dataDir = g_build_filename(g_get_user_data_dir(), folder.c_str(), nullptr);
  char* cacheDir = g_build_filename(g_get_user_cache_dir(), folder.c_str(), nullptr);
  // Persistent directories keep local storage and IndexedDB (the automatic save, the library)
  // between runs.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", dataDir, "base-cache-directory", cacheDir, nullptr);
  g_free(dataDir);
  g_free(cacheDir);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  // The context keeps its own reference to the data manager, so only the local one is dropped. The
  // context itself is handed to the caller, who must release it.
  g_object_unref(data);
  return context;
}

void configureSettings(WebKitWebView* view, bool selfTest) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Console messages from the page reach stdout only in a self-test run.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, selfTest);
}

GtkWidget* newWindow() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (window == nullptr) return nullptr;
  gtk_window_set_title(GTK_WINDOW(window), std::string(kProductName).c_str());
  gtk_window_set_role(GTK_WINDOW(window), std::string(kMainWindowLabel).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), kWindowWidth, kWindowHeight);
  GdkGeometry hints{};
  hints.min_width = kWindowMinWidth;
  hints.min_height = kWindowMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  return window;
}

// Shows the window on the page and runs the loop; every object that talks to the view is gone
// when this returns.
int showAndRun(WebKitWebView* view, WebKitUserContentManager* content, SelfTestMode testMode) {
  // True for every mode but kNone, unlike the flag of the same name in runMainWindow, which is
  // true for kStandIn alone.
  const bool selfTest = testMode != SelfTestMode::kNone;
  WindowState state;
  state.view = view;
  state.window = newWindow();
  if (state.window == nullptr) {
    std::fprintf(stderr, "%s\n", std::string(kWindowFailure).c_str());
    return 1;
  }
  // Closing the window destroys it; the weak pointer says when.
  g_object_add_weak_pointer(G_OBJECT(state.window), reinterpret_cast<gpointer*>(&state.window));
  configureSettings(view, selfTest);

  GtkSaveDialog dialog(GTK_WINDOW(state.window));
  SpawnLauncher launcher;
  // The services hold references to the dialog and launcher, so both are declared earlier.
  // Destruction runs in reverse, and the bridge goes before the objects it uses.
  CommandServices services{dialog, launcher, findResourceDir};
  WebBridge bridge(content, view, services);
  if (selfTest) {
    state.selfTest = std::make_unique<SelfTest>(view, dialog, testMode,
                                                [&state](int code) { quit(&state, code); });
  }

  // These two handlers need no state and get null data, so the disconnect by &state after the loop
  // does not match them.
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(onCreate), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), &state);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), &state);
  g_signal_connect(view, "close", G_CALLBACK(onViewClose), &state);
  g_signal_connect(state.window, "delete-event", G_CALLBACK(onDeleteEvent), &state);
  // onDestroy ignores its data, but &state is passed so that the disconnect after the loop finds
  // this handler too.
  g_signal_connect(state.window, "destroy", G_CALLBACK(onDestroy), &state);

  gtk_container_add(GTK_CONTAINER(state.window), GTK_WIDGET(view));
  // Loading starts after the signals are connected, so onLoadChanged cannot miss the end of the
  // first load.
  webkit_web_view_load_uri(view, std::string(kPageStartUri).c_str());
  gtk_widget_show_all(state.window);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  gtk_main();

  // Released by hand because state was declared before the dialog and would otherwise outlive it,
  // leaving the self-test with a reference to a destroyed object.
  state.selfTest.reset();
  g_signal_handlers_disconnect_by_data(view, &state);
  // Still set when the loop was ended by quit, as after a self-test or repeated process failures;
  // null when the user closed the window.
  if (state.window != nullptr) {
    // Disconnecting first keeps the destroy below from calling gtk_main_quit when the loop has
    // already ended. The weak pointer must go as well, since it points into this stack frame.
    g_signal_handlers_disconnect_by_data(state.window, &state);
    g_object_remove_weak_pointer(G_OBJECT(state.window),
                                 reinterpret_cast<gpointer*>(&state.window));
    gtk_widget_destroy(state.window);
  }
  return state.exitCode;
}

}  // namespace

int runMainWindow() {
  SelfTestMode testMode = selfTestMode();
  const bool selfTest = testMode == SelfTestMode::kStandIn;
  static constexpr std::string_view kPage = kPagePrefix;
  static constexpr std::string_view kPlaceholder = kPlaceholderPrefix;
  // Both choices are named statics of the same type, so the reference binds to an object that
  // lasts for the whole program rather than to a temporary.
  const std::string_view& prefix = selfTest ? kPlaceholder : kPage;
  // Checked before any window exists, so a build without the page ends with a message and code 1
  // instead of an empty view.
  if (!findPageFile("/index.html", prefix)) {
    std::fprintf(stderr, "%s: la página no está dentro del programa\n",
                 std::string(kWindowFailure).c_str());
    return 1;
  }

  WebKitWebContext* context = newWebContext();
  // The scheme has to be known to the context before the view loads its first address.
  registerPageScheme(context, prefix);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Context and content manager are set at construction, as WebKit does not let them be replaced
  // on an existing view.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  // Held until the end so a view destroyed with its window never leaves us a dangling pointer.
  g_object_ref_sink(view);
  int exitCode = showAndRun(view, content, testMode);
  // These drop the references taken here, once showAndRun has removed the window and the objects
  // that used the view.
  g_object_unref(view);
  g_object_unref(content);
  g_object_unref(context);
  return exitCode;
}

}  // namespace varkel::host
