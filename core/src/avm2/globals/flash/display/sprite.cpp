// flash.display::Sprite and Shape natives: the Graphics object made on
// first use, the button switches, hit area and drop target of a sprite's
// clip, its sound transform, and the one mouse drag.
#include <algorithm>

#include "as3_builtins/slots.hpp"
#include "core/avm2/globals/display_containers.hpp"
#include "core/avm2/globals/media.hpp"
#include "core/avm2/vtable.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/audio/audio_manager.hpp"
#include "core/avm2/player_services.hpp"
#include "render/matrix.hpp"
#include "core/runtime/geometry_numbers.hpp"
#include "display_object_support.hpp"

namespace kestrune::avm2::globals::flash::display {

using namespace display_natives;

namespace {

// The receiver's Graphics object, made and kept in its slot on the first read.
Result<Value> lazy_graphics(Context& cx, const Value& receiver, std::uint32_t slot) {
  const auto self = receiver.object();
  const auto object = StageObject::display_object_of(receiver);
  // A receiver that is no script object, or has no display object behind it, reads as undefined
  // and its slot is left alone.
  if (!self || !object) return Value();
  // The slot is itself the cache: whatever it holds beyond null or undefined is returned as it is,
  // so repeated reads give the script one and the same object.
  if (const Value kept = (*self)->get_slot(slot); !kept.is_null_or_undefined()) return kept;
  const Value made(Object(StageObject::graphics(cx, *object)));
  // The new object is fitted to the slot's declared type before it is stored. If that fails the
  // error is returned from here and the slot stays empty, so a later read tries again.
  const Value coerced = OSTREL_TRY(VTable::coerce_slot_value(cx, (*self)->vtable(), slot, made));
  ScriptObject::set_slot(cx.mc, *self, slot, coerced);
  return coerced;
}

// Empty when the receiver is not a movie clip; the writers and the two object getters below test
// for that.
std::optional<MovieClip> sprite_clip(const Value& receiver) { return narrowed(receiver, MovieClip::from); }

template <class Read>
Result<Value> read_clip(const Value& receiver, Read read_value) {
  return read_narrowed(receiver, MovieClip::from, [&](MovieClip clip) { return read_value(clip.data()); });
}

// Runs `write_value` on the clip's mutable data and gives undefined either way; a receiver without
// a clip is skipped without an error. The lambda runs before this returns, so callers may capture
// their locals by reference.
template <class Write>
Result<Value> write_clip(Context& cx, const Value& receiver, Write write_value) {
  if (const auto clip = sprite_clip(receiver)) write_value(clip->data_mut(cx.mc));
  return Value();
}

// The rectangle a drag stays in, min and max in order whatever the signs
// of its width and height.
Result<swf::Rectangle> drag_bounds(Context& cx, const Value& bounds) {
  // The four reads happen in this order and the first one that fails ends the function, so the
  // drag never sees half-read bounds.
  const double x = OSTREL_TRY(number_property(cx, bounds, "x"));
  const double y = OSTREL_TRY(number_property(cx, bounds, "y"));
  const double width = OSTREL_TRY(number_property(cx, bounds, "width"));
  const double height = OSTREL_TRY(number_property(cx, bounds, "height"));
  // Edges saturate to 32 bits and truncate; NaN gives 0.
  const std::int32_t x1 = geometry::pixels_to_twips(x).value, x2 = geometry::pixels_to_twips(x + width).value;
  const std::int32_t y1 = geometry::pixels_to_twips(y).value, y2 = geometry::pixels_to_twips(y + height).value;
  // The far edges come from the sum in pixels, converted afterwards. With x = 100 and width = -30
  // the edges are 2000 and 1400 twips, and min and max turn them into 1400 to 2000.
  return swf::Rectangle{swf::Twips(std::min(x1, x2)), swf::Twips(std::max(x1, x2)), swf::Twips(std::min(y1, y2)),
                        swf::Twips(std::max(y1, y2))};
}

}  // namespace

namespace sprite {

namespace slots = as3_builtins::slots::flash::display::sprite;

// Sprite and Shape each keep the object in a slot of their own class, which is why the shared
// helper has to be told the slot.
Result<Value> get_graphics(Context& cx, Value receiver, std::span<const Value>) {
  return lazy_graphics(cx, receiver, slots::_graphics);
}

Result<Value> get_button_mode(Context&, Value receiver, std::span<const Value>) {
  return read_clip(receiver, [](const MovieClipData& d) { return Value(d.button_mode); });
}
Result<Value> set_button_mode(Context& cx, Value receiver, std::span<const Value> args) {
  const bool on = arg(args, 0).coerce_to_boolean();
  return write_clip(cx, receiver, [&](MovieClipData& d) { d.button_mode = on; });
}

Result<Value> get_use_hand_cursor(Context&, Value receiver, std::span<const Value>) {
  return read_clip(receiver, [](const MovieClipData& d) { return Value(d.avm2_use_hand_cursor); });
}
Result<Value> set_use_hand_cursor(Context& cx, Value receiver, std::span<const Value> args) {
  const bool on = arg(args, 0).coerce_to_boolean();
  return write_clip(cx, receiver, [&](MovieClipData& d) { d.avm2_use_hand_cursor = on; });
}

Result<Value> get_hit_area(Context&, Value receiver, std::span<const Value>) {
  const auto clip = sprite_clip(receiver);
  // A receiver without a clip reads as null, as this property holds an object rather than a
  // switch.
  return clip ? script_object(clip->data().hit_area) : Value::null();
}
Result<Value> set_hit_area(Context& cx, Value receiver, std::span<const Value> args) {
  // An argument with no display object behind it gives an empty result, which is stored as it is:
  // it clears the hit area and raises no error.
  const auto area = StageObject::display_object_of(arg(args, 0));
  return write_clip(cx, receiver, [&](MovieClipData& d) { d.hit_area = area; });
}

Result<Value> get_drop_target(Context&, Value receiver, std::span<const Value>) {
  const auto clip = sprite_clip(receiver);
  return clip ? script_object(clip->data().drop_target) : Value::null();
}

Result<Value> get_sound_transform(Context& cx, Value receiver, std::span<const Value>) {
  const auto object = StageObject::display_object_of(receiver);
  if (!object) return Value();
  // Taken from the base data that display objects share, not from the clip's data, so the receiver
  // need not be a movie clip. The conversion runs on each read; nothing is cached here.
  return sound_transform_to_avm2(cx, object->get().base.sound_transform);
}

Result<Value> set_sound_transform(Context& cx, Value receiver, std::span<const Value> args) {
  const auto transform = arg(args, 0).object();
  // Tested before the receiver is looked up, so a missing transform is an error even when there is
  // no display object to change.
  if (!transform) return std::unexpected(null_parameter(cx, "soundTransform"));
  const auto object = StageObject::display_object_of(receiver);
  if (!object) return Value();
  object->write(cx.mc).base.sound_transform = sound_transform_from_avm2(*transform);
  // The write above touches only the display object. This flag is what tells the audio manager
  // that a transform is different now; outside a player there is no manager to tell.
  if (cx.player) cx.player->audio_manager().transforms_changed = true;
  return Value();
}

Result<Value> start_drag(Context& cx, Value receiver, std::span<const Value> args) {
  const bool lock_center = arg(args, 0).coerce_to_boolean();
  const Value bounds = arg(args, 1);
  // The invalid rectangle is what the player receives when the script names no bounds; null and
  // undefined both count as none.
  swf::Rectangle constraint = render::invalid_rectangle();
  // The bounds are read before anything is started, so a failing property read returns its error
  // and leaves a drag already in progress as it was.
  if (!bounds.is_null_or_undefined()) constraint = OSTREL_TRY(drag_bounds(cx, bounds));
  const auto object = StageObject::display_object_of(receiver);
  if (object && cx.player) cx.player->start_drag(*object, lock_center, constraint);
  return Value();
}

// Whatever the receiver, the drag in progress ends.
Result<Value> stop_drag(Context& cx, Value, std::span<const Value>) {
  if (cx.player) cx.player->end_drag();
  return Value();
}

}  // namespace sprite

namespace shape {

Result<Value> get_graphics(Context& cx, Value receiver, std::span<const Value>) {
  return lazy_graphics(cx, receiver, as3_builtins::slots::flash::display::shape::_graphics);
}

}  // namespace shape

}  // namespace kestrune::avm2::globals::flash::display
