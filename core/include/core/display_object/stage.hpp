#pragma once
// The stage: its creation, the installation of a root movie, the viewport
// recomputation with its "resize" notice, and the full-screen notice.
#include <memory>
#include <string>
#include <string_view>

#include "core/display_object/display_object.hpp"
#include "core/display_object/render_context.hpp"
#include "core/library/movie_library.hpp"
#include "core/runtime/backend/audio.hpp"
#include "core/runtime/backend/ui.hpp"
#include "core/runtime/stage_state.hpp"
#include "core/runtime/system_info.hpp"

namespace kestrune::stage {

// The stage with its defaults: movie_root set, projection 55 degrees about (250, 250).
DisplayObject empty(gc::Mutation& mc, std::shared_ptr<const SwfMovie> placeholder);

// Whether bars are drawn around the movie: ShowAll, centred, letterbox on (or
// full-screen-only in full screen), not the transparent window mode.
bool letterbox_applies(const StageState& settings);

void update_viewport_matrices(DisplayContext& ctx, const StageState& settings, render::ViewportDimensions viewport);

// What installing a root movie reaches besides the display list. The
// player fills every field; a missing one is a step with no receiver.
struct RootMovieOptions {
  std::string_view os_code{};
  std::uint32_t player_version = 32;
  double* frame_rate = nullptr;  // taken from the header unless forced
  bool frame_rate_forced = false;
  std::shared_ptr<const SwfMovie>* root_movie = nullptr;
  Library* library = nullptr;
  UiBackend* ui = nullptr;
  AudioBackend* audio = nullptr;
};

// Installs `movie` as the root movie: the frame rate, the stage's movie and
// sizes, a new root clip at depth 0 with the AVM1 parameters and "$version"
// on it, the viewport recomputed and the audio backend told the frame rate.
// Returns the root clip.
DisplayObject set_root_movie(DisplayContext& ctx, StageState& settings, std::shared_ptr<const SwfMovie> movie,
                             render::ViewportDimensions viewport, const RootMovieOptions& options);

void fire_fullscreen_event(DisplayContext& ctx, const StageState& settings);

// The script setters' rules. A forced scale mode or alignment stays; a
// change lays the stage out again.
void set_scale_mode(DisplayContext& ctx, StageState& settings, ScaleMode mode, render::ViewportDimensions viewport);
void set_align(DisplayContext& ctx, StageState& settings, wstr::WStr align, render::ViewportDimensions viewport);
// The AVM1 setter knows "fullScreen" and "normal", the AS3 setter also
// "fullScreenInteractive" (letter case ignored). Returns whether the name was
// known; the state changes only when full screen is allowed, the state is
// another, and the UI backend agrees, and then scripts are told.
bool set_display_state(DisplayContext& ctx, StageState& settings, wstr::WStr name, bool from_avm2, UiBackend& ui);
void set_quality(StageState& settings, StageQuality quality, render::RenderBackend& backend);
// The quality kept on the stage: best and the higher ones also downsample bitmaps.
void store_quality(StageState& settings, StageQuality quality);
// Stored opaque.
void set_background_color(StageState& settings, swf::Color color);

// Draws the stage: under its own transform the display list, then the focus
// highlight; then the letterbox bars in window space.
void render(RenderContext& context, const StageState& settings, const DisplayState& display);

}  // namespace kestrune::stage
