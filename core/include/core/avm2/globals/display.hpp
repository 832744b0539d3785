#pragma once
// The natives of flash.display::MovieClip and flash.display::Sprite that
// drive a timeline: frame scripts, play and stop, gotos, the playhead.
// They act on the clip behind the receiving object; on any other receiver
// a getter gives undefined and the rest do nothing.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::display {

namespace movie_clip {
Result<Value> add_frame_script(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> play(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> stop(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> goto_and_play(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> goto_and_stop(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_current_frame(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_total_frames(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace movie_clip

namespace sprite {
// Constructs the children of the receiver's clip (the Sprite constructor calls it).
Result<Value> construct_children(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace sprite

}  // namespace kestrune::avm2::globals::flash::display
