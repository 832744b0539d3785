/*
 * Ties script sounds and their channels to the audio backend. A play asked for before the sound
 * has its handle waits in a bounded queue; set_sound starts the queued plays in order and then
 * stores the handle, after which play starts them directly. A started play gives its instance to
 * the channel, which then applies any transform or stop it had been holding back. read_id3 fills
 * an ID3Info object from the tag's bytes and announces it to script.
 */
#include "core/avm2/sound_object.hpp"

#include <charconv>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "as3_builtins/slots.hpp"
#include "base/fatal.hpp"
#include "base/log.hpp"
#include "core/audio/audio_manager.hpp"
#include "core/audio/id3_reader.hpp"
#include "core/audio/sound_owners.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/system_classes.hpp"

namespace kestrune::avm2 {

namespace {

constexpr std::string_view kTarget = "kestrune_core::avm2::object::sound_object";

std::string describe(SoundHandle h) { return fmt::format("SoundHandle({}, {})", h.key.index, h.key.version); }
std::string describe(SoundInstanceHandle h) {
  return fmt::format("SoundInstanceHandle({}, {})", h.key.index, h.key.version);
}

// Nothing the sounds of script play belongs to a display object: only the
// global transform governs them.
const DisplayListSoundOwners kNoOwners;

// The leading decimal number of a frame's text ("3/12" gives 3).
template <class T>
std::optional<T> leading_number(std::string_view text) {
  // from_chars stops at the first character that does not fit. Text without a leading number, or
  // with one too large for T, gives nullopt.
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

}  // namespace

// ----- channels -----

SoundChannelObject SoundChannelObject::make(Context& cx) { return make(cx, cx.avm2.classes().sound_channel.ptr); }

SoundChannelObject SoundChannelObject::make(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return SoundChannelObject(ScriptObject::instance_record<SoundChannelObjectData>(cx.mc, class_object));
}

// Works on a copy of the state, so no borrow is held during the calls into audio. A channel takes
// an instance once; a second is fatal.
void SoundChannelObject::set_sound_instance(Context& cx, SoundInstanceHandle instance) const {
  SoundChannelState state = *(*this)->state().borrow();
  if (state.instance) [[unlikely]]
    base::fatal(fmt::format("Tried to replace loaded sound instance {} with {}", describe(*state.instance),
                            describe(instance)));
  if (cx.player) {
    AudioManager& manager = cx.player->audio_manager();
    if (state.pending_transform) {
      if (SoundInstance* entry = manager.entry(instance)) {
        entry->transform = *state.pending_transform;
        // Raised together with the entry's new transform, since writing the entry does not by
        // itself tell the manager of a change.
        manager.transforms_changed = true;
      }
    }
    // The sound was started before the channel could pass on its stop, so it is stopped in the
    // backend and taken off the manager's list. The instance is still recorded below.
    if (state.pending_stop) {
      cx.player->audio().stop_sound(instance);
      if (const auto index = manager.find(instance)) manager.remove_at(*index);
    }
  }
  (*this)->state().borrow_mut(cx.mc, ptr)->instance = instance;
}

// ----- sounds -----

void SoundObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  data_.borrow()->trace(tracer);
  if (id3_) tracer.trace(*id3_);
}

SoundObject SoundObject::make(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return SoundObject(ScriptObject::instance_record<SoundObjectData>(cx.mc, class_object));
}

void SoundObject::set_load_state(gc::Mutation& mc, SoundLoadState state) const {
  gc::Gc<SoundObjectData>::write(mc, ptr).load_state_ = state;
}

// True means started or queued, not that sound will be heard. False means that the queue is full
// or the position lies past the sound's end.
bool SoundObject::play(Context& cx, QueuedPlay play) const {
  if (const auto loaded = handle()) return play_queued(cx, play, *loaded);
  auto data = (*this)->data().borrow_mut(cx.mc, ptr);
  if (data->queue.size() >= kMaxQueuedPlays) {
    base::log::warn(kTarget, "Sound.play: too many unloaded sounds queued");
    return false;
  }
  data->queue.push_back(std::move(play));
  return true;
}

bool SoundObject::play_queued(Context& cx, const QueuedPlay& play, SoundHandle handle) {
  if (!cx.player) return true;
  AudioBackend& backend = cx.player->audio();
  // An unknown duration skips this check, and a position equal to the duration passes.
  if (const auto duration = backend.sound_duration(handle); duration && *duration < play.position_ms) {
    base::log::error(kTarget, "Sound.play: position={} is greater than duration={}", play.position_ms, *duration);
    return false;
  }
  AudioManager& manager = cx.player->audio_manager();
  const auto started = audio::start_sound(manager, backend, kNoOwners, handle, play.settings, play.transform,
                                          std::nullopt, std::nullopt);
  // A sound that did not start still counts as success; its channel is left without an instance.
  if (!started) return true;
  // The channel is linked first because set_sound_instance may remove this entry for a pending
  // stop. The pointer must not be used after that call.
  if (SoundInstance* entry = manager.entry(*started)) entry->avm2_channel = Object(play.channel);
  play.channel.set_sound_instance(cx, *started);
  return true;
}

void SoundObject::set_sound(Context& cx, SoundHandle handle) const {
  std::vector<QueuedPlay> queue;
  {
    auto data = (*this)->data().borrow_mut(cx.mc, ptr);
    if (data->handle) [[unlikely]]
      base::fatal(fmt::format("Tried to replace sound {} with {}", describe(*data->handle), describe(handle)));
    // Taken out under a short borrow, so that none is held while the plays start.
    queue.swap(data->queue);
  }
  // The sound holds an empty queue while the plays start; each play touches
  // only its channel and the audio list.
  for (const QueuedPlay& play : queue) play_queued(cx, play, handle);
  (*this)->data().borrow_mut(cx.mc, ptr)->handle = handle;
  // Comes last, once the handle is in place. The results of the queued plays are ignored, so a
  // refused one does not stop the load.
  set_load_state(cx.mc, SoundLoadState::Loaded);
}

// Without a readable tag the sound still gets an ID3Info object, with no fields filled in here,
// and no id3 event is sent.
void SoundObject::read_id3(Context& cx, std::span<const std::uint8_t> bytes) const {
  namespace slots = as3_builtins::slots::flash::media::id3info;
  const auto made = ClassObject::construct(cx, cx.avm2.classes().id3_info, {});
  const auto info = made ? made->object() : std::nullopt;
  if (!info) [[unlikely]]
    base::fatal("failed to construct ID3Info object");
  const auto frames = audio::id3::read_tag(bytes);
  if (frames) {
    const struct {
      std::string_view frame;
      std::uint32_t slot;
    } texts[] = {{"TALB", slots::album}, {"TPE1", slots::artist}, {"TCON", slots::genre}, {"TIT2", slots::song_name}};
    const auto set = [&](std::uint32_t slot, std::string_view text) {
      ScriptObject::set_slot(cx.mc, *info, slot, Value(AvmString::new_utf8(cx.mc, text)));
    };
    // When a tag repeats a frame, the first match wins.
    const auto first = [&](auto&& match) -> const audio::id3::Frame* {
      for (const audio::id3::Frame& f : *frames)
        if (match(f)) return &f;
      return nullptr;
    };
    for (const auto& [id, slot] : texts)
      if (const auto* f = first([&](const auto& f) { return f.id == id && f.kind == audio::id3::FrameKind::Text; }))
        set(slot, f->text);
    if (const auto* f = first([](const auto& f) { return f.kind == audio::id3::FrameKind::Comment; }))
      set(slots::comment, f->text);
    // Going through a number keeps the leading digits alone and drops leading zeros: "03/12" is
    // stored as "3".
    if (const auto* f = first([](const auto& f) { return f.id == "TRCK" && f.kind == audio::id3::FrameKind::Text; }))
      if (const auto track = leading_number<std::uint32_t>(f->text)) set(slots::track, std::to_string(*track));
    // A version 2.4 tag keeps its year in its recording time.
    if (const auto* f = first(
            [](const auto& f) { return (f.id == "TYER" || f.id == "TDRC") && f.kind == audio::id3::FrameKind::Text; }))
      if (const auto year = leading_number<std::int32_t>(f->text)) set(slots::year, std::to_string(*year));
  }
  // Stored before the event goes out, so that a listener already finds the new object on the
  // sound.
  gc::Gc<SoundObjectData>::write(cx.mc, ptr).id3_ = *info;
  if (frames) (void)events::dispatch_event(cx, *this, EventObject::bare_default_event(cx, "id3"));
}

}  // namespace kestrune::avm2
