#pragma once
// The natives of flash.display::MovieClip and flash.display::Sprite that
// drive a timeline: frame scripts, play and stop, gotos, the playhead; and
// the allocators that give script-made Sprites, Shapes, Bitmaps and
// SimpleButtons their display objects; the Bitmap's and SimpleButton's
// properties.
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
Result<Value> get_is_playing(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_current_frame_label(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_current_label(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_current_labels(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_current_scene(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_scenes(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_frames_loaded(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_enabled(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_enabled(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> next_frame(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> prev_frame(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> next_scene(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> prev_scene(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace movie_clip

namespace sprite {
// Constructs the children of the receiver's clip (the Sprite constructor calls it).
Result<Value> construct_children(Context& cx, Value receiver, std::span<const Value> args);
// A new empty clip of the calling movie, or the library symbol the class
// (or a superclass below Sprite) is bound to; #2136 when the symbol's
// character is missing.
Result<Object> sprite_allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
}  // namespace sprite

namespace shape {
// A new empty shape, or the bound library symbol, as for sprites.
Result<Object> shape_allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
}  // namespace shape

namespace bitmap {
// A Bitmap showing the image of the bitmap symbol the class (or a superclass
// below Bitmap) is bound to, as a new BitmapData; else the empty data.
Result<Object> bitmap_allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
Result<Value> get_bitmap_data(Context& cx, Value receiver, std::span<const Value> args);
// null shows a new empty BitmapData.
Result<Value> set_bitmap_data(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_pixel_snapping(Context& cx, Value receiver, std::span<const Value> args);
// ArgumentError #2008 for a name other than "always", "auto", "never".
Result<Value> set_pixel_snapping(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_smoothing(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_smoothing(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> init(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace bitmap

namespace simple_button {
// The button of the library symbol the class (or a superclass below
// SimpleButton) is bound to, brought to the frame; else an empty button of
// the root movie, named, with no frame phases run.
Result<Object> simple_button_allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
// The four state objects, null for an empty slot; setting one moves the
// object into the slot (ArgumentError #2024 for the button itself, #2150
// for one of its ancestors, nothing changed).
Result<Value> get_up_state(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_up_state(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_over_state(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_over_state(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_down_state(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_down_state(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_hit_test_state(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_hit_test_state(Context& cx, Value receiver, std::span<const Value> args);
// false also shows the up state.
Result<Value> get_enabled(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_enabled(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_track_as_menu(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_track_as_menu(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_use_hand_cursor(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_use_hand_cursor(Context& cx, Value receiver, std::span<const Value> args);
// The constructor's four states (null leaves a slot alone), then the
// button's construct step.
Result<Value> init(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace simple_button

}  // namespace kestrune::avm2::globals::flash::display
