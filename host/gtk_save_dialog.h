// The save dialog on GTK: a GtkFileChooserNative per request, answered when the user responds.
#ifndef VARKEL_HOST_GTK_SAVE_DIALOG_H_
#define VARKEL_HOST_GTK_SAVE_DIALOG_H_

#include <gtk/gtk.h>

#include <functional>

#include "save_dialog.h"

namespace varkel::host {

class GtkSaveDialog : public SaveDialog {
 public:
  explicit GtkSaveDialog(GtkWindow* parent) : parent_(parent) {}
  ~GtkSaveDialog() override;
  GtkSaveDialog(const GtkSaveDialog&) = delete;
  GtkSaveDialog& operator=(const GtkSaveDialog&) = delete;

  void ask(const SaveRequest& request, Done done) override;

  // Closes every open dialog as cancelled; hiding one programmatically emits no response.
  void cancelAll();

  // Answers every open dialog as the user pressing "Guardar" on what it offers: the suggested name
  // in the folder it opened in.
  void acceptAll();

  // Called with each request once its dialog is on screen.
  void setShownHook(std::function<void(const SaveRequest&)> hook) { shownHook_ = std::move(hook); }

 private:
  struct Pending;
  static void onResponse(GtkNativeDialog* chooser, gint response, gpointer data);
  void finish(Pending* pending, SaveOutcome outcome);

  GtkWindow* parent_;
  GList* pending_ = nullptr;
  std::function<void(const SaveRequest&)> shownHook_;
};

}  // namespace varkel::host

#endif  // VARKEL_HOST_GTK_SAVE_DIALOG_H_
