#pragma once
// A modal message box with one OK button, drawn by the dialog toolkit.
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/error.hpp"

namespace platform {

enum class MessageIcon { Error, Warning, Information };

// Blocks until the user closes the box. Fails when the dialog toolkit cannot
// start (no display).
[[nodiscard]] base::Result<void, Error> show_message_box(std::string_view title, std::string_view text,
                                                         MessageIcon icon);

}  // namespace platform
