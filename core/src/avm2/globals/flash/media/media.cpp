// Natives of flash.media's SoundMixer (the player's global sound transform,
// buffer time, stopping and the output's spectrum) and SoundTransform (five
// factors, 1 for unity, kept in the object's private slots).
#include "core/avm2/globals/media.hpp"

#include <bit>
#include <cmath>

#include "as3_builtins/slots.hpp"
#include "core/audio/audio_manager.hpp"
#include "core/audio/spectrum.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/player_services.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm2 {

namespace {

namespace slots = as3_builtins::slots::flash::media::sound_transform;

// Script factor to engine percentage.
std::int32_t percent(double factor) {
  // Turns a script factor into a whole percentage: 0.5 becomes 50 and -1 becomes -100. Every input
  // has a defined result, because converting a NaN or out-of-range double to an integer is
  // undefined in C++.
  const double n = factor * 100.0;
  // NaN has to be caught first, since it fails both range comparisons below and would otherwise
  // reach the cast.
  if (std::isnan(n)) return 0;
  if (n <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  if (n >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  // The cast drops the fraction instead of rounding, so a factor of 0.29, whose product is just
  // under 29, gives 28.
  return static_cast<std::int32_t>(n);
}

// Reads a slot without running script conversions: a value that isn't numeric counts as 0 and no
// error can arise, which lets sound_transform_from_avm2 return a plain struct instead of a Result.
double slot_number(Object o, std::uint32_t slot) {
  const Value v = o->get_slot(slot);
  return v.is_numeric() ? v.expect_f64() : 0.0;
}

}  // namespace

// Builds a fresh script object from engine percentages. The object is a snapshot: changing its
// factors afterwards has no effect on the engine until script assigns it back through one of the
// soundTransform setters.
Result<Value> sound_transform_to_avm2(Context& cx, const SoundTransform& t) {
  // The constructor gets no arguments; whatever it leaves in the five factor slots is overwritten
  // below. An error it raises goes to the caller.
  const Value made = OSTREL_TRY(ClassObject::construct(cx, cx.avm2.classes().sound_transform, {}));
  const Object o = *made.object();
  const auto set = [&](std::uint32_t slot, std::int32_t value) {
    // Dividing by 100.0 keeps the fraction, so 75 is stored as 0.75; integer division would turn
    // everything below 100 into 0.
    ScriptObject::set_slot(cx.mc, o, slot, Value(static_cast<double>(value) / 100.0));
  };
  set(slots::_left_to_left, t.left_to_left);
  set(slots::_left_to_right, t.left_to_right);
  set(slots::_right_to_left, t.right_to_left);
  set(slots::_right_to_right, t.right_to_right);
  set(slots::_volume, t.volume);
  return made;
}

// The reverse of sound_transform_to_avm2. It copies the five factors by value, so the result keeps
// no tie to the script object. The object must have the SoundTransform slots, as nothing here
// checks its class.
SoundTransform sound_transform_from_avm2(Object o) {
  return SoundTransform{.volume = percent(slot_number(o, slots::_volume)),
                        .left_to_left = percent(slot_number(o, slots::_left_to_left)),
                        .left_to_right = percent(slot_number(o, slots::_left_to_right)),
                        .right_to_left = percent(slot_number(o, slots::_right_to_left)),
                        .right_to_right = percent(slot_number(o, slots::_right_to_right))};
}

}  // namespace kestrune::avm2

namespace kestrune::avm2::globals::flash::media {

namespace {

// Only builds the error; callers return it wrapped in std::unexpected. The name is the parameter
// name that goes into the message.
[[gnu::cold]] Error null_parameter(Context& cx, std::string_view name) {
  const error_messages::ErrorArg args[] = {name};
  return error::make_error_with(cx, ErrorId::NullParameter, args);
}

}  // namespace

namespace sound_mixer {

Result<Value> get_sound_transform(Context& cx, Value, std::span<const Value>) {
  // Without a player, script gets an object made from a default SoundTransform instead of an
  // error.
  const SoundTransform global = cx.player ? cx.player->audio_manager().global_transform : SoundTransform{};
  return sound_transform_to_avm2(cx, global);
}

Result<Value> set_sound_transform(Context& cx, Value, std::span<const Value> args) {
  const auto transform = arg(args, 0).object();
  // The argument is checked before the player, so a null transform raises the error even when
  // there is no player to apply it to.
  if (!transform) return std::unexpected(null_parameter(cx, "sndTransform"));
  if (!cx.player) return Value();
  AudioManager& manager = cx.player->audio_manager();
  manager.global_transform = sound_transform_from_avm2(*transform);
  // Storing the new value isn't enough: the flag tells the audio manager that transforms have
  // changed. The SoundChannel setter raises the same flag, so any new code that edits a transform
  // should do so too.
  manager.transforms_changed = true;
  return Value();
}

Result<Value> get_buffer_time(Context& cx, Value, std::span<const Value>) {
  return Value(cx.player ? cx.player->audio_manager().stream_buffer_time : 0);
}

Result<Value> set_buffer_time(Context& cx, Value, std::span<const Value> args) {
  // expect_i32 reads the argument as an int that is already converted; it doesn't coerce as
  // coerce_to_i32 does.
  if (cx.player) cx.player->audio_manager().stream_buffer_time = arg(args, 0).expect_i32();
  return Value();
}

Result<Value> stop_all(Context& cx, Value, std::span<const Value>) {
  if (cx.player) audio::stop_all(cx.player->audio_manager(), cx.player->audio());
  return Value();
}

Result<Value> are_sounds_inaccessible(Context& cx, Value, std::span<const Value>) {
  if (cx.player) cx.player->stub_tracker().encounter(Stub::avm2_getter("flash.media.SoundMixer", "areSoundsInaccessible"));
  return Value(false);
}

// Fills the script's ByteArray with the spectrum of the output's recent samples, as 32-bit floats.
// The contents the array had before are replaced.
Result<Value> compute_spectrum(Context& cx, Value, std::span<const Value> args) {
  const auto target = arg(args, 0).object();
  const auto array = target ? ByteArrayObject::from(*target) : std::nullopt;
  if (!array) return std::unexpected(null_parameter(cx, "sound"));
  // With no player the history is empty, but the spectrum is still computed and written, so the
  // array gets its usual length either way.
  const SampleHistory history = cx.player ? cx.player->audio().sample_history() : SampleHistory{};
  const auto values = audio::compute_spectrum(history, arg(args, 1).coerce_to_boolean(), arg(args, 2).expect_i32());
  auto storage = (*array)->storage().borrow_mut(cx.mc, array->ptr);
  const StorageGrowth growth = byte_array::growth(cx);
  // Sets the exact final size, four bytes per value, before anything is written. A longer array is
  // cut to this size, so no old bytes remain after the spectrum, and a failure to resize is
  // returned as a script error.
  OSTREL_TRY(byte_array::check(cx, storage->set_length(audio::kSpectrumValues * 4, growth)));
  storage->position = 0;
  // Each float is written through its bit pattern, which keeps the value exact; converting it to
  // an unsigned integer would lose the fraction and the sign.
  for (const float v : values)
    OSTREL_TRY(byte_array::check(cx, storage->write_uint(std::bit_cast<std::uint32_t>(v), 4, growth)));
  // The writes moved the position to the end; putting it back to 0 lets script read the first
  // value at once.
  storage->position = 0;
  return Value();
}

}  // namespace sound_mixer

namespace sound_transform {

namespace {

// The receiver of a native of the class: the library's class guarantees it
// holds the slots.
Object self(Value receiver) { return *receiver.object(); }

Result<Value> read(Value receiver, std::uint32_t slot) { return Value(slot_number(self(receiver), slot)); }

// The argument is converted before the slot is touched, so a conversion that throws leaves the old
// factor in place. The number is stored as given, with no clamping; limits apply only when percent
// converts it for the engine.
Result<Value> write(Context& cx, Value receiver, std::span<const Value> args, std::uint32_t slot) {
  ScriptObject::set_slot(cx.mc, self(receiver), slot, Value(OSTREL_TRY(arg(args, 0).as_f64(cx))));
  return Value();
}

}  // namespace

Result<Value> get_volume(Context&, Value r, std::span<const Value>) { return read(r, slots::_volume); }
Result<Value> set_volume(Context& cx, Value r, std::span<const Value> a) { return write(cx, r, a, slots::_volume); }
Result<Value> get_left_to_left(Context&, Value r, std::span<const Value>) { return read(r, slots::_left_to_left); }
Result<Value> set_left_to_left(Context& cx, Value r, std::span<const Value> a) {
  return write(cx, r, a, slots::_left_to_left);
}
Result<Value> get_left_to_right(Context&, Value r, std::span<const Value>) { return read(r, slots::_left_to_right); }
Result<Value> set_left_to_right(Context& cx, Value r, std::span<const Value> a) {
  return write(cx, r, a, slots::_left_to_right);
}
Result<Value> get_right_to_left(Context&, Value r, std::span<const Value>) { return read(r, slots::_right_to_left); }
Result<Value> set_right_to_left(Context& cx, Value r, std::span<const Value> a) {
  return write(cx, r, a, slots::_right_to_left);
}
Result<Value> get_right_to_right(Context&, Value r, std::span<const Value>) {
  return read(r, slots::_right_to_right);
}
Result<Value> set_right_to_right(Context& cx, Value r, std::span<const Value> a) {
  return write(cx, r, a, slots::_right_to_right);
}

// Pan isn't stored; it is worked out from the left-to-left factor, as the inverse of set_pan. For
// a factor of 0.5 the result is 1 - 0.25 = 0.75.
Result<Value> get_pan(Context&, Value receiver, std::span<const Value>) {
  const Object o = self(receiver);
  // A single pan value can't describe a transform that mixes one side into the other, so any cross
  // factor that isn't zero makes the answer 0.
  if (slot_number(o, slots::_left_to_right) != 0.0 || slot_number(o, slots::_right_to_left) != 0.0)
    return Value(0.0);
  const double ll = slot_number(o, slots::_left_to_left);
  return Value(1.0 - ll * ll);
}

Result<Value> set_pan(Context& cx, Value receiver, std::span<const Value> args) {
  // Converted before any slot is written, so an argument that throws leaves all four factors as
  // they were.
  const double p = OSTREL_TRY(arg(args, 0).as_f64(cx));
  const Object o = self(receiver);
  // The squares of the two factors add up to 2 for any pan from -1 to 1. A pan of 0 gives 1 and 1,
  // a pan of 1 gives 0 and about 1.414, and a pan of 0.5 gives about 0.707 and 1.225, from which
  // get_pan recovers 0.5.
  ScriptObject::set_slot(cx.mc, o, slots::_left_to_left, Value(std::sqrt(1.0 - p)));
  ScriptObject::set_slot(cx.mc, o, slots::_right_to_right, Value(std::sqrt(1.0 + p)));
  // Clearing both cross factors discards any earlier cross-mix, and get_pan needs them at zero to
  // report the pan just set. Volume is left alone.
  ScriptObject::set_slot(cx.mc, o, slots::_left_to_right, Value(0.0));
  ScriptObject::set_slot(cx.mc, o, slots::_right_to_left, Value(0.0));
  return Value();
}

}  // namespace sound_transform

}  // namespace kestrune::avm2::globals::flash::media
