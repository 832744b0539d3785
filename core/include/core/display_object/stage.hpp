#pragma once
// The stage: its creation, the installation of a root movie, the viewport
// recomputation with its "resize" notice, and the full-screen notice.
#include <memory>
#include <string>
#include <string_view>

#include "core/display_object/display_object.hpp"
#include "core/player/stage_state.hpp"

namespace kestrune::stage {

// The stage with its defaults: movie_root set, projection 55 degrees about (250, 250).
DisplayObject empty(gc::Mutation& mc, std::shared_ptr<const SwfMovie> placeholder);

// Whether bars are drawn around the movie: ShowAll, centred, letterbox on (or
// full-screen-only in full screen), not the transparent window mode.
bool letterbox_applies(const StageState& settings);

void update_viewport_matrices(DisplayContext& ctx, const StageState& settings, render::ViewportDimensions viewport);

// "WIN", "MAC", "LNX" or "" and the player version: "LNX 32,0,0,0".
std::string version_string(std::string_view os_code, std::uint32_t player_version);

struct RootMovieOptions {
  std::string_view os_code;
  std::uint32_t player_version = 32;
};

// Installs `movie` as the root movie: a new root clip at depth 0, AVM1
// parameters and "$version" on it, and the viewport recomputed. Returns the
// root clip.
DisplayObject set_root_movie(DisplayContext& ctx, StageState& settings, std::shared_ptr<const SwfMovie> movie,
                             render::ViewportDimensions viewport, const RootMovieOptions& options);

void fire_fullscreen_event(DisplayContext& ctx, const StageState& settings);

}  // namespace kestrune::stage
