#pragma once
// How the screen-saver host (or a face author) asks for a run.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace morvath::windows {

enum class Mode {
  FullScreen,  // "/s", "-s", no argument, or anything unrecognised
  Settings,    // "/c", "-c": the settings dialog
  Preview,     // "/p", "-p" followed by the host's window handle
  File,        // a face file to play full screen
};

struct ModeChoice {
  Mode mode = Mode::FullScreen;
  std::string path;  // the face file of Mode::File
};

// Chooses the mode from the first argument after the program name. `exists`
// answers whether a path names an existing file or folder.
ModeChoice choose_mode(const std::optional<std::string>& first_argument,
                       const std::function<bool(const std::string&)>& exists);
bool path_exists(const std::string& path);

// The preview window handle: a decimal number, white space around it and one
// leading '+' allowed, no sign otherwise, fitting in 64 bits.
std::optional<std::uint64_t> parse_window_handle(std::string_view text);

}  // namespace morvath::windows
