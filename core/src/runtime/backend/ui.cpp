/*
 * Answers for a player without a user interface: the language is fixed to en-US, and both file
 * dialogs give a task that returns a default answer.
 */
#include "core/runtime/backend/ui.hpp"

namespace kestrune {

LanguageIdentifier NullUiBackend::language() const { return LanguageIdentifier{"en", std::nullopt, "US", {}}; }

std::optional<FileDialogTask> NullUiBackend::display_file_open_dialog(const std::vector<FileFilter>&) {
  return FileDialogTask([] { return FileDialogAnswer(); });
}

std::optional<FileDialogTask> NullUiBackend::display_file_list_dialog(const std::vector<FileFilter>& filters) {
  return display_file_open_dialog(filters);
}

}  // namespace kestrune
