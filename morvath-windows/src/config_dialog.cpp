#include "morvath_windows/config_dialog.hpp"

namespace morvath::windows::config_dialog {

// The dialog itself is not built yet; saying so lets "/c" fail visibly instead
// of pretending the settings were edited.
std::expected<std::optional<Settings>, std::string> run(std::string_view, std::string_view, std::string_view,
                                                        const Settings&) {
  return std::unexpected(std::string("the settings dialog is not available in this build"));
}

}  // namespace morvath::windows::config_dialog
