#pragma once
// The settings dialog of "/c": edits a Settings record; its caller loads and saves it.
#include <optional>
#include <string>
#include <string_view>

#include "morvath/error.hpp"
#include "morvath/settings.hpp"
#include "morvath_windows/config_dialog_model.hpp"

namespace morvath::windows::config_dialog {

// Shows the dialog and blocks until it closes: the edited settings (OK), nothing
// (cancelled), or why the dialog could not be shown. With `save`, OK saves the
// settings before the dialog closes (see Model).
[[nodiscard]] Result<std::optional<Settings>> run(std::string_view product, std::string_view version,
                                                  std::string_view notice, const Settings& settings, Save save = {});

}  // namespace morvath::windows::config_dialog
