// The main window: the web view on the app:// page, its bridge and its navigation lock.
#ifndef VARKEL_HOST_MAIN_WINDOW_H_
#define VARKEL_HOST_MAIN_WINDOW_H_

namespace varkel::host {

// Runs after gtk_init until the window closes; returns the process exit code.
int runMainWindow();

}  // namespace varkel::host

#endif  // VARKEL_HOST_MAIN_WINDOW_H_
