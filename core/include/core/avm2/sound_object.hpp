#pragma once
// SoundObject and SoundChannelObject: the AS3 Sound and SoundChannel. A
// sound still loading keeps the plays asked of it (at most 32) and starts
// them, in order, when its data arrives; a play starts one instance through
// the audio manager and binds it to its channel. A channel made before its
// instance exists keeps a transform and a stop asked of it meanwhile and
// applies them when the instance arrives. Both states change once: a loaded
// sound and a bound channel are final, and replacing either is fatal.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/avm2/object.hpp"
#include "core/runtime/backend/audio.hpp"
#include "swf/definitions/sound.hpp"

namespace kestrune::avm2 {

// What a channel holds: its instance once playing, else what script asked
// of it before (a transform, a stop); and the last position it read.
struct SoundChannelState {
  std::optional<SoundInstanceHandle> instance;
  std::optional<SoundTransform> pending_transform;
  bool pending_stop = false;
  double last_position_ms = 0.0;
};

class SoundChannelObjectData final : public ObjectBase {
public:
  using ObjectBase::ObjectBase;
  const BorrowCell<SoundChannelState>& state() const { return state_; }

private:
  BorrowCell<SoundChannelState> state_;
};

class SoundChannelObject
    : public TypedObject<ObjectKind::SoundChannelObject, SoundChannelObjectData, SoundChannelObject> {
public:
  using TypedObject::TypedObject;
  // A new SoundChannel, not yet playing; its constructor does not run.
  static SoundChannelObject make(Context& cx);
  static SoundChannelObject make(Context& cx, gc::Gc<ClassObjectData> class_object);

  // Binds the instance: the pending transform goes into the instance's
  // record of the audio manager (marked for a transform update), a pending
  // stop stops it at once and removes its record.
  void set_sound_instance(Context& cx, SoundInstanceHandle instance) const;
  std::optional<SoundInstanceHandle> instance() const { return (*this)->state().borrow()->instance; }
};

// One play asked of a sound.
struct QueuedPlay {
  swf::SoundInfo settings;  // start sample, loop count; no end, no envelope
  std::optional<SoundTransform> transform;
  double position_ms = 0.0;
  SoundChannelObject channel;
  void trace(gc::Tracer& tracer) const { tracer.trace(channel.ptr); }
};

// Not loaded: the plays waiting for the data; loaded: the backend's handle.
struct SoundData {
  std::optional<SoundHandle> handle;
  std::vector<QueuedPlay> queue;
  void trace(gc::Tracer& tracer) const {
    for (const QueuedPlay& play : queue) play.trace(tracer);
  }
};

// 0 nothing asked, 1 a load under way, 2 data present (or PCM announced).
enum class SoundLoadState : std::uint8_t { None = 0, Loading = 1, Loaded = 2 };

class SoundObjectData final : public ObjectBase {
public:
  using ObjectBase::ObjectBase;
  void trace(gc::Tracer& tracer) const override;
  const BorrowCell<SoundData>& data() const { return data_; }
  SoundLoadState load_state() const { return load_state_; }
  std::optional<avm2::Object> id3() const { return id3_; }

private:
  friend class SoundObject;
  BorrowCell<SoundData> data_;
  SoundLoadState load_state_ = SoundLoadState::None;
  std::optional<avm2::Object> id3_;
};

class SoundObject : public TypedObject<ObjectKind::SoundObject, SoundObjectData, SoundObject> {
public:
  using TypedObject::TypedObject;
  static constexpr std::size_t kMaxQueuedPlays = 32;

  static SoundObject make(Context& cx, gc::Gc<ClassObjectData> class_object);

  std::optional<SoundHandle> handle() const { return (*this)->data().borrow()->handle; }
  void set_load_state(gc::Mutation& mc, SoundLoadState state) const;

  // Loaded: starts the play now. Loading: queues it, unless 32 wait
  // already ("Sound.play: too many unloaded sounds queued", false).
  bool play(Context& cx, QueuedPlay play) const;
  // Starts one play of a loaded sound: false when its start lies past the
  // sound's known duration (logged); true otherwise, also when the backend
  // refused to start it.
  static bool play_queued(Context& cx, const QueuedPlay& play, SoundHandle handle);
  // The data arrived: the waiting plays start in the order they were asked,
  // then the sound is loaded (state 2).
  void set_sound(Context& cx, SoundHandle handle) const;
  // A new ID3Info from the bytes' tag becomes the sound's `id3`; "id3" is
  // dispatched to the sound only when a tag was read.
  void read_id3(Context& cx, std::span<const std::uint8_t> bytes) const;
};

}  // namespace kestrune::avm2
