/*
 * Builds a parentless GTK dialog for one call, runs it in a nested main loop until it is answered,
 * then destroys it, so nothing is kept between calls.
 */
#include <gtk/gtk.h>

#include <string>

#include "platform/message_box.hpp"

namespace platform {

base::Result<void, Error> show_message_box(std::string_view title, std::string_view text, MessageIcon icon) {
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    return std::unexpected(Error{ErrorKind::Dialog, "cannot start the dialog toolkit (is there a display?)"});
  }
  // Error is the fallback for an icon matched by neither test below.
  GtkMessageType type = GTK_MESSAGE_ERROR;
  if (icon == MessageIcon::Warning) type = GTK_MESSAGE_WARNING;
  if (icon == MessageIcon::Information) type = GTK_MESSAGE_INFO;
  std::string message(text);
  // The text goes through "%s" because this parameter is a printf format: "50% done" would
  // otherwise be parsed as a conversion.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", message.c_str());
  std::string caption(title);
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Let the toolkit take the window off the screen before returning.
  while (gtk_events_pending() != FALSE) gtk_main_iteration();
  return {};
}

}  // namespace platform
