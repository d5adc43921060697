// The window's self-test: the stand-in page drives the bridge, one result line, then quit.
#ifndef VARKEL_HOST_SELF_TEST_H_
#define VARKEL_HOST_SELF_TEST_H_

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "gtk_save_dialog.h"

namespace varkel::host {

// With this set to 1 the host serves the stand-in page instead of the front end and, once it has
// loaded, checks from inside it what loaded under the policy and how the bridge answers. Set to
// "page" it keeps the real front end and checks that it started: the core, the 3D view and the
// evaluation worker.
inline constexpr char kSelfTestEnv[] = "VARKEL_HOST_SELFTEST";

enum class SelfTestMode { kNone, kStandIn, kPage };
SelfTestMode selfTestMode();
// The stand-in page's test: the page served is the stand-in.
bool selfTestRequested();

class SelfTest {
 public:
  // `finish` receives the exit code. The test gives up on its own after a bounded wait.
  SelfTest(WebKitWebView* view, GtkSaveDialog& dialog, SelfTestMode mode,
           std::function<void(int)> finish);
  ~SelfTest();
  SelfTest(const SelfTest&) = delete;
  SelfTest& operator=(const SelfTest&) = delete;

  // Starts the page checks; call when the page has finished loading.
  void start();

 private:
  static void onScriptDone(GObject* source, GAsyncResult* result, gpointer data);
  static gboolean onTimeout(gpointer data);
  void conclude(const std::string& failure);

  WebKitWebView* view_;
  GtkSaveDialog& dialog_;
  SelfTestMode mode_;
  std::function<void(int)> finish_;
  std::string dialogFilter_;
  // The front end's save is accepted in the dialog; otherwise the dialog is closed as cancelled.
  bool acceptSave_ = false;
  guint timeout_ = 0;
  bool started_ = false;
  bool done_ = false;
};

}  // namespace varkel::host

#endif  // VARKEL_HOST_SELF_TEST_H_
