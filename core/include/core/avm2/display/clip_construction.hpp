#pragma once
// The AS3 side of clips: their objects made and constructed in the construct
// step, and the frame scripts addFrameScript registers and the frame-script
// step calls. The display list reaches these through its hooks.
#include <cstdint>
#include <optional>

#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune::avm2 {

// The clip's AS3 object, of its symbol's class or else MovieClip, stored
// without running a constructor; nothing outside a player.
void allocate_clip_object(DisplayContext& ctx, MovieClip clip);
// Runs the constructor of the clip's class on its AS3 object; a failure
// marks the clip's construction failed and is reported as uncaught.
void construct_clip_object(DisplayContext& ctx, MovieClip clip);
// An AVM1 movie loaded by an AS3 Loader gets an AVM1Movie object for its root.
void allocate_avm1movie_object(DisplayContext& ctx, MovieClip clip);
// A Sprite class on a timeline: the clip does not play on, unless it is a movie's root.
void finish_clip_construction(DisplayContext& ctx, MovieClip clip);

// addFrameScript's store: none removes the script of the frame. A script for
// the current frame is due at once (queued while the frame-script step runs).
void register_frame_script(DisplayContext& ctx, MovieClip clip, std::uint16_t frame,
                           std::optional<Avm2ObjectHandle> callable);
// The clip's frame script of its queued frame, when it is due and none of
// the clip's frame scripts runs; an error is reported as uncaught.
void call_frame_script(DisplayContext& ctx, MovieClip clip);
// The goto a frame script asked for. The nesting of goto phases started from
// frame scripts counts as calls, so that scripts jumping back and forth from
// their goto phases meet the call depth limit rather than exhausting the
// native stack.
void run_script_goto(DisplayContext& ctx, MovieClip clip, std::uint16_t frame);

// The display hooks above, by the names DisplayHooks gives them.
void install_display_hooks(DisplayHooks& hooks);

}  // namespace kestrune::avm2
