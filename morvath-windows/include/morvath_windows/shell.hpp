#pragma once
// The process entry of the screensaver: console, logging, the choice of mode, and
// at most one event-loop run on the main thread.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "morvath/content.hpp"
#include "morvath/error.hpp"
#include "morvath/settings.hpp"

namespace morvath::windows {

inline constexpr std::string_view kProductName = "Ostrel";
inline constexpr std::string_view kVersionText = "2.2.0-3";
inline constexpr std::string_view kNoticeText = "A clock screensaver of the Morvath family.";
inline constexpr std::uint64_t kUpdateIntervalMs = 1000;

// What the clock-showing modes play when no face file is named.
using BuiltInContent = std::function<Content()>;

// Exit status of the process: 0 for a run that ended as the user wanted, 1 for
// failures (written to the standard error stream as "Error: {}"). A run of the
// event loop ends the process itself, with that status, once the loop is done.
int main(std::span<const std::string> arguments, const BuiltInContent& built_in);

// The settings for a clock run: the stored ones, overridden field by field by
// the command line (all arguments after the program name).
Settings run_settings(std::span<const std::string> arguments);

// Returns only when the loop could not be started; a run ends the process.
[[nodiscard]] Result<void> run_screensaver(std::span<const std::string> arguments, const BuiltInContent& built_in);

}  // namespace morvath::windows
