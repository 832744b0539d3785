#pragma once
// The natives of flash.media's Sound, SoundChannel, SoundMixer,
// SoundTransform and Video, and the sound transform of SimpleButton (which is the
// mixer's).
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/runtime/backend/audio.hpp"

namespace kestrune::avm2 {

// A new SoundTransform (its constructor run) holding the engine's
// percentages divided by 100.
Result<Value> sound_transform_to_avm2(Context& cx, const SoundTransform& transform);
// Each factor times 100, truncated to a 32-bit integer with saturation; NaN
// gives 0.
SoundTransform sound_transform_from_avm2(Object transform);

}  // namespace kestrune::avm2

namespace kestrune::avm2::globals::flash {

#define OSTREL_AVM2_NATIVE(name) Result<Value> name(Context& cx, Value receiver, std::span<const Value> args)

namespace media::sound_mixer {
OSTREL_AVM2_NATIVE(get_sound_transform);
OSTREL_AVM2_NATIVE(set_sound_transform);
OSTREL_AVM2_NATIVE(get_buffer_time);
OSTREL_AVM2_NATIVE(set_buffer_time);
OSTREL_AVM2_NATIVE(stop_all);
OSTREL_AVM2_NATIVE(are_sounds_inaccessible);
OSTREL_AVM2_NATIVE(compute_spectrum);
}  // namespace media::sound_mixer

namespace media::sound_transform {
OSTREL_AVM2_NATIVE(get_volume);
OSTREL_AVM2_NATIVE(set_volume);
OSTREL_AVM2_NATIVE(get_left_to_left);
OSTREL_AVM2_NATIVE(set_left_to_left);
OSTREL_AVM2_NATIVE(get_left_to_right);
OSTREL_AVM2_NATIVE(set_left_to_right);
OSTREL_AVM2_NATIVE(get_right_to_left);
OSTREL_AVM2_NATIVE(set_right_to_left);
OSTREL_AVM2_NATIVE(get_right_to_right);
OSTREL_AVM2_NATIVE(set_right_to_right);
OSTREL_AVM2_NATIVE(get_pan);
OSTREL_AVM2_NATIVE(set_pan);
}  // namespace media::sound_transform

namespace media::sound {
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
OSTREL_AVM2_NATIVE(init);
OSTREL_AVM2_NATIVE(load);
OSTREL_AVM2_NATIVE(load_compressed_data_from_byte_array);
OSTREL_AVM2_NATIVE(load_pcm_from_byte_array);
OSTREL_AVM2_NATIVE(play);
OSTREL_AVM2_NATIVE(extract);
OSTREL_AVM2_NATIVE(close);
OSTREL_AVM2_NATIVE(get_length);
OSTREL_AVM2_NATIVE(get_bytes_total);
OSTREL_AVM2_NATIVE(get_bytes_loaded);
OSTREL_AVM2_NATIVE(get_is_buffering);
OSTREL_AVM2_NATIVE(get_is_url_inaccessible);
OSTREL_AVM2_NATIVE(get_url);
OSTREL_AVM2_NATIVE(get_id3);
}  // namespace media::sound

namespace media::sound_channel {
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
OSTREL_AVM2_NATIVE(get_position);
OSTREL_AVM2_NATIVE(get_left_peak);
OSTREL_AVM2_NATIVE(get_right_peak);
OSTREL_AVM2_NATIVE(get_sound_transform);
OSTREL_AVM2_NATIVE(set_sound_transform);
OSTREL_AVM2_NATIVE(stop);
}  // namespace media::sound_channel

namespace media::video {
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
OSTREL_AVM2_NATIVE(init);
OSTREL_AVM2_NATIVE(attach_net_stream);
}  // namespace media::video

namespace display::simple_button {
using media::sound_mixer::get_sound_transform;
using media::sound_mixer::set_sound_transform;
}  // namespace display::simple_button

#undef OSTREL_AVM2_NATIVE

}  // namespace kestrune::avm2::globals::flash
