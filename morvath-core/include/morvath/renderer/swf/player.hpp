#pragma once
// Loading the SWF face's movie and building the engine's player for it: the
// movie from a file or from the program's own bytes, the movie parameters made
// from the user's settings, and a player with the backends a screensaver needs
// (a render backend and null or in-memory ones for the rest).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "common/swf_movie.hpp"
#include "core/player/shared_player.hpp"
#include "core/runtime/backend/navigator.hpp"
#include "morvath/error.hpp"
#include "morvath/renderer_factories.hpp"
#include "morvath/settings.hpp"
#include "morvath/renderer/swf/unchanged_frame_filter.hpp"
#include "render/backend.hpp"

namespace morvath::renderer::swf {

// The URL a file's movie gets: the file URL of its canonical path, or
// "file:///" and the path as given when it cannot be made canonical.
std::string file_movie_url(const std::string& path);
inline constexpr std::string_view kEmbeddedMovieUrl = "file:///embedded.swf";

// Logs "Loading SWF file: {}"; fails with "Failed to read SWF: {}" (the file
// cannot be read) or "Failed to load SWF: {}" (it is no movie the engine reads).
[[nodiscard]] Result<kestrune::SwfMovie> load_file(const std::string& path);
// Logs "Loading embedded SWF: {} bytes"; fails with "Failed to load embedded SWF: {}".
[[nodiscard]] Result<kestrune::SwfMovie> load_embedded(std::span<const std::uint8_t> bytes);

// The movie parameters of the settings that are present: "seconds_visible",
// then "glass_visible", each "true" or "false".
std::vector<std::pair<std::string, std::string>> flash_vars(const Settings& settings);

struct Viewport {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  double scale_factor = 1.0;
};

// A player for `movie` drawing through `backend`, which the player keeps for
// its whole life; `navigator` (the null one when none), null audio, user
// interface and video, storage in
// memory, FSCommands refused. Frames that would show what is already on the
// screen do not reach the backend (UnchangedFrameFilter). The background setting, when present, replaces
// the movie's own colour (opaque). `clock` must outlive the player. A script
// that has run kAskRunEndAfter in one update asks `run_end`, at most every
// kAskRunEndEvery, and stops when the run must end (every later question is
// then answered yes at once). `filter`, when given,
// receives the player's filter, which lives as long as the player.
kestrune::PlayerHandle build_player(std::unique_ptr<render::RenderBackend> backend, const Settings& settings,
                                    Viewport viewport, std::shared_ptr<const kestrune::SwfMovie> movie,
                                    const base::Clock& clock = base::SystemClock::instance(), RunEndCheck run_end = {},
                                    UnchangedFrameFilter** filter = nullptr,
                                    std::unique_ptr<kestrune::NavigatorBackend> navigator = nullptr);
// The folder of the movie file at `path`, symbolic links resolved.
std::string movie_folder(const std::string& path);

// Far beyond what a frame of a movie that plays takes, so that its frames never
// pay for the question; soon enough for the user.
inline constexpr std::chrono::milliseconds kAskRunEndAfter{100};
inline constexpr std::chrono::milliseconds kAskRunEndEvery{50};

// The engine's script interrupt made from `run_end`, by the rule above.
std::function<bool(std::chrono::nanoseconds running)> script_interrupt(RunEndCheck run_end);

}  // namespace morvath::renderer::swf
