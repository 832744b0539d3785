#pragma once
// The display list inside the player: the DisplayContext an update context
// lends, and the player's steps that the display list carries out (installing
// the root movie, laying the stage out in the viewport, the AVM1 frame).
#include <functional>
#include <vector>

#include "core/display_object/display_object.hpp"
#include "core/display_object/render_context.hpp"
#include "core/runtime/render_seam.hpp"

namespace kestrune {
struct EngineHooks;  // core/player/engine_hooks.hpp
}

namespace kestrune::display_object {

// Over the player's stage, display state, instance counter and mouse
// position, with the display hooks the player was built with. The player's
// arena always holds a stage.
DisplayContext display_context(UpdateContext& context);

// Fills every display step of `hooks` that the host left unset.
void install_player_hooks(EngineHooks& hooks);

// What a frame hands the backend, shown to an onlooker (a headless tool)
// before it is submitted.
using FrameInspector = std::function<void(const render::CommandList& commands,
                                          const std::vector<render::BitmapCacheEntry>& cache_entries)>;

// The renderer seam that draws the stage into a command list each frame and
// submits it to `backend` (which must outlive the player) with the frame's
// background colour. `render_base` draws an object's subtree (unset: the
// display tree's common routine).
RenderSeam render_seam(render::RenderBackend& backend,
                       std::function<void(RenderContext&, DisplayObject)> render_base = {},
                       FrameInspector inspect = {});

}  // namespace kestrune::display_object
