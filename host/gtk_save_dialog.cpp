// The save dialog on GTK: a GtkFileChooserNative per request, answered when the user responds.
#include "gtk_save_dialog.h"

#include <string>
#include <utility>

namespace varkel::host {

// Runs save dialogs without blocking: each request gets a heap record that ties its native chooser
// to the callback awaiting the answer. The record sits in the owner's pending_ list and is also
// the signal's user data, so it must stay alive until the handler is disconnected. A user's
// response goes through onResponse, which builds the outcome, to finish, which releases everything
// and calls back. acceptAll and cancelAll drive the same path from code, while the destructor
// frees the records without answering.
struct GtkSaveDialog::Pending {
  GtkSaveDialog* owner;
  GtkFileChooserNative* chooser;
  Done done;
};

GtkSaveDialog::~GtkSaveDialog() {
  // At shutdown there is no page left to answer.
  for (GList* item = pending_; item != nullptr; item = item->next) {
    auto* pending = static_cast<Pending*>(item->data);
    // The handler holds the record as its data, so it is cut off before the record is deleted.
    g_signal_handlers_disconnect_by_data(pending->chooser, pending);
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(pending->chooser));
    g_object_unref(pending->chooser);
    delete pending;
  }
  g_list_free(pending_);
}

void GtkSaveDialog::ask(const SaveRequest& request, Done done) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      "Guardar archivo", parent_, GTK_FILE_CHOOSER_ACTION_SAVE, "_Guardar", "_Cancelar");
  GtkFileChooser* fileChooser = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(fileChooser, TRUE);
  gtk_file_chooser_set_current_name(fileChooser, request.suggestedName.c_str());
  if (request.filter) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter->name.c_str());
    gtk_file_filter_add_pattern(filter, request.filter->pattern.c_str());
    // The new filter is a floating reference that the chooser takes over, so it is not released
    // here.
    gtk_file_chooser_add_filter(fileChooser, filter);
    gtk_file_chooser_set_filter(fileChooser, filter);
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);

  auto* pending = new Pending{this, chooser, std::move(done)};
  pending_ = g_list_prepend(pending_, pending);
  g_signal_connect(chooser, "response", G_CALLBACK(onResponse), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  // The hook runs last, when the request is already listed, so acceptAll or cancelAll called from
  // it finds this dialog. Either would delete the record, which is why nothing after this line
  // uses it.
  if (shownHook_) shownHook_(request);
}

void GtkSaveDialog::onResponse(GtkNativeDialog* chooser, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  // A response other than accept leaves this default outcome, the same one cancelAll passes.
  SaveOutcome outcome;
  if (response == GTK_RESPONSE_ACCEPT) {
    GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser));
    char* path = file != nullptr ? g_file_get_path(file) : nullptr;
    if (path != nullptr) {
      // The path keeps the file system's own bytes; the display name is a UTF-8 form meant for
      // showing.
      char* display = g_filename_display_name(path);
      outcome = {SaveOutcome::Kind::kChosen, path, display, {}};
      g_free(display);
    } else {
      // Locations such as remote shares have a URI but no local path to write to.
      char* uri = file != nullptr ? g_file_get_uri(file) : nullptr;
      outcome.kind = SaveOutcome::Kind::kUnusable;
      outcome.error = std::string(uri != nullptr ? uri : "la ubicación elegida") +
                      " no es una ruta del sistema de archivos";
      g_free(uri);
    }
    g_free(path);
    if (file != nullptr) g_object_unref(file);
  }
  pending->owner->finish(pending, std::move(outcome));
}

void GtkSaveDialog::finish(Pending* pending, SaveOutcome outcome) {
  pending_ = g_list_remove(pending_, pending);
  g_signal_handlers_disconnect_by_data(pending->chooser, pending);
  g_object_unref(pending->chooser);
  // The callback is moved out so the record can be deleted before the call. By then the list no
  // longer holds the request, so the callback may open another dialog.
  Done done = std::move(pending->done);
  delete pending;
  done(std::move(outcome));
}

void GtkSaveDialog::acceptAll() {
  // Each round takes the head afresh, since finish removes it. A dialog opened by a callback joins
  // the list and is accepted as well.
  while (pending_ != nullptr) {
    auto* pending = static_cast<Pending*>(pending_->data);
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(pending->chooser));
    // The response handler reads the chosen file and finishes the request.
    onResponse(GTK_NATIVE_DIALOG(pending->chooser), GTK_RESPONSE_ACCEPT, pending);
  }
}

void GtkSaveDialog::cancelAll() {
  while (pending_ != nullptr) {
    auto* pending = static_cast<Pending*>(pending_->data);
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(pending->chooser));
    finish(pending, SaveOutcome{});
  }
}

}  // namespace varkel::host
