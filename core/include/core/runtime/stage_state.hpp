#pragma once
// The stage settings the player's host entry points and its render step set
// and read: background colour, window mode, quality, alignment and scaling,
// full-screen state and the invalidated flag. The display list's Stage owns
// the stage object itself; this record is its player-facing state.
#include <cstdint>
#include <memory>
#include <optional>

#include "common/swf_movie.hpp"
#include "core/runtime/lifecycle.hpp"
#include "swf/types.hpp"

namespace kestrune {

enum class WindowMode : std::uint8_t { Window = 0, Opaque = 1, Transparent = 2, Direct = 3, Gpu = 4 };

struct StageState {
  std::shared_ptr<const SwfMovie> movie;
  std::optional<swf::Color> background_color;
  WindowMode window_mode = WindowMode::Window;
  bool fullscreen = false;  // the display state is a full-screen one
  bool allow_fullscreen = true;
  bool invalidated = false;  // a script asked for a "render" event
  StageQuality quality = StageQuality::High;
  bool use_bitmap_downsampling = false;
  LetterboxMode letterbox = LetterboxMode::Off;
  std::uint8_t align = 0;
  bool forced_align = false;
  ScaleMode scale_mode = ScaleMode::ShowAll;
  bool forced_scale_mode = false;
  bool show_menu = true;  // the context menu offers its built-in entries
};

}  // namespace kestrune
