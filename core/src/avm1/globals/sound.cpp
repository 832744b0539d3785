/*
 * Implements script sound objects on top of the audio manager. Each object carries a
 * garbage-collected SoundRecord with its load state, sound handle, queued starts, timing and the
 * text naming its owner clip. attach_sound finds a sound in a movie's library, while load_sound
 * asks the host to fetch one and load_completed takes the result; both routes end in
 * define_duration_and_position, which marks the record loaded and plays what was queued. The owner
 * is looked up anew in each method that needs it. With an owner clip, volume and pan belong to
 * that clip; without one they belong to the global transform.
 */
#include "core/avm1/globals/sound.hpp"

#include <algorithm>
#include <cmath>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "core/audio/audio_manager.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/geometry_objects.hpp"
#include "core/avm1/globals/id3.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/runtime.hpp"
#include "stub_native.hpp"

namespace kestrune::avm1::globals::sound {

namespace {

constexpr std::string_view kTarget = "kestrune_core::avm1::globals::sound";
constexpr double kSampleRate = 44100.0;

using Cell = gc::GcCell<SoundRecord>;

std::optional<Cell> record_of(Object self) {
  const NativeObject& native = self.native();
  if (const auto* payload = native.get<native::Sound>()) return payload->record;
  return std::nullopt;
}

DisplayHost& display(Activation& a) { return a.context().display; }

// The sound list reads its owners through the script machine's hosts.
class ScriptSoundOwners final : public SoundOwners {
public:
  // Holds references to the activation and the host, so it must not outlive the native call; play
  // and stop build it on the stack.
  ScriptSoundOwners(Activation& a, SystemHost& host) : a_(a), host_(host) {}

  // Reports one level and the next parent, or no parent at the top, so the caller can climb the
  // display tree step by step.
  SoundLevel level(SoundOwner object) const override {
    SoundLevel out{.transform = host_.sound_transform(DisplayHandle{object}), .parent = std::nullopt};
    if (const auto parent = display(a_).parent(DisplayHandle{object})) out.parent = parent->object;
    return out;
  }
  // Two owners without a name count as having the same name; the paths must be equal in any case.
  bool same_name_and_path(SoundOwner x, SoundOwner y) const override {
    const DisplayHandle hx{x}, hy{y};
    const auto nx = display(a_).name(a_.mc(), hx);
    const auto ny = display(a_).name(a_.mc(), hy);
    if (nx.has_value() != ny.has_value()) return false;
    if (nx && nx->as_wstr() != ny->as_wstr()) return false;
    return display(a_).path(a_.mc(), hx).as_wstr() == display(a_).path(a_.mc(), hy).as_wstr();
  }
  // Timeline streams are the player's; no script starts one.
  std::optional<StreamClip> stream_clip(SoundOwner) const override { return std::nullopt; }

private:
  Activation& a_;
  SystemHost& host_;
};

// The owner resolved anew: none when the object has no owner; `found` false
// when it names nothing (a failed resolution counts as not found).
struct Owner {
  bool found = true;
  std::optional<DisplayHandle> clip;
};

// An object without an owner counts as found but has no clip, which callers take to mean the
// global scope. They must therefore test `found` first and `clip` second, or a lost owner would be
// treated as global.
Owner resolve_owner(Activation& a, const SoundRecord& record) {
  if (!record.owner) return {};
  // An owner given as empty text names nothing, unlike an owner left out.
  if (record.owner->is_empty()) return {false, std::nullopt};
  const Value path(AvmString::new_wstr(a.mc(), record.owner->as_wstr()));
  auto resolved = a.resolve_target_display_object(a.target_clip_or_root(), path, false);
  if (!resolved || !*resolved) return {false, std::nullopt};
  return {true, **resolved};
}

Owner owner_of(Activation& a, Cell cell) {
  // Copies the record so that no borrow of the cell is held while the path is resolved.
  const SoundRecord copy = *cell.borrow();
  return resolve_owner(a, copy);
}

// The clip whose movie's library is searched: the owner's, or the base
// clip's root.
DisplayHandle library_clip(Activation& a, const Owner& owner) {
  if (owner.clip) return *owner.clip;
  // Falls back to the base clip itself when it has no root.
  return display(a).avm1_root(a.base_clip()).value_or(a.base_clip());
}

// NaN gives 0, the signed 32-bit range truncates, anything beyond gives the
// lowest value.
std::int32_t to_i32_saturating_low(double n) {
  // NaN has to go first: it passes both range tests below, and casting it to an integer is
  // undefined. In the next step 3000000000 gives -2147483648.
  if (std::isnan(n)) return 0;
  if (n < -2147483648.0 || n >= 2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(std::trunc(n));
}

void warn_not_sound(std::string_view text) { base::log::warn(kTarget, "{}", text); }

// ----- playing -----

void play(Activation& a, Object self, Cell cell, SoundPlayRequest request) {
  SystemHost* host = system_host(a);
  // A snapshot for reading; changes go through the cell, since writing to this copy would be lost.
  SoundRecord record = *cell.borrow();
  switch (record.state) {
    case SoundLoadState::NotLoaded:
      base::log::warn(kTarget, "Ignoring Sound playback, because it's not loaded.");
      return;
    // The start is kept with its own offset and loop count until define_duration_and_position
    // replays the queue in order.
    case SoundLoadState::Loading: cell.borrow_mut(a.mc())->queued.push_back(request); return;
    case SoundLoadState::Loaded: break;
  }
  if (!host || !record.sound) return;
  // A streaming sound has one instance at a time, so the former one is stopped first. Other sounds
  // may overlap, and current_instance then refers to the latest start only.
  if (record.streaming && record.current_instance) {
    audio::stop_instance(host->audio_manager(), host->audio(), *record.current_instance);
    cell.borrow_mut(a.mc())->current_instance.reset();
  }
  const Owner owner = resolve_owner(a, record);
  swf::SoundInfo settings;
  settings.event = swf::SoundEvent::Start;
  // An offset of zero, below zero or NaN leaves the start sample unset. Otherwise 1.5 seconds
  // become sample 66150, and the clamp keeps large offsets within 32 bits.
  if (request.offset_seconds > 0)
    settings.in_sample = static_cast<std::uint32_t>(
        std::clamp(std::trunc(request.offset_seconds * kSampleRate), 0.0, 4294967295.0));
  settings.num_loops = request.loops;
  const ScriptSoundOwners owners(a, *host);
  std::optional<SoundOwner> owner_object;
  // A queued start can arrive here after its owner has gone; it then plays without an owner. A
  // direct call has been turned away in start.
  if (owner.found && owner.clip) owner_object = owner.clip->object;
  const auto started = audio::start_sound(host->audio_manager(), host->audio(), owners, *record.sound, settings,
                                          std::nullopt, owner_object, Avm1ObjectHandle(self));
  // Stored even when nothing started, so the record does not keep an old instance.
  cell.borrow_mut(a.mc())->current_instance = started;
}

// ----- natives -----

Result<Value> attach_sound(Activation& a, Object self, std::span<const Value> args) {
  const auto cell = record_of(self);
  if (!cell) {
    warn_not_sound("Sound.attachSound: this is not a Sound");
    return Value();
  }
  // The name is converted before the owner is looked up, so a conversion error reaches the script
  // even when the owner is gone.
  const AvmString name = OSTREL_TRY(args::at(args, 0).to_string(a));
  const Owner owner = owner_of(a, *cell);
  if (!owner.found) return Value();
  SystemHost* host = system_host(a);
  // The library searched depends on the owner, so the same export name can give different sounds
  // for different objects. A handle can only come from a host, which is why `host` is used below
  // without another test.
  const auto handle = host ? host->exported_sound(library_clip(a, owner), name.as_wstr()) : std::nullopt;
  if (!handle) {
    base::log::warn(kTarget, "Sound.attachSound: Sound '{}' not found", name.as_wstr().to_utf8_lossy().into_string());
    return Value();
  }
  // This runs before the fields below are reset, so starts waiting from an unfinished load play
  // with the new sound but still under the old streaming flag.
  define_duration_and_position(a, self, *handle);
  auto record = cell->borrow_mut(a.mc());
  record->streaming = false;
  // Cleared first, so that a sound whose length the backend cannot tell has no duration instead of
  // the previous one. A length of 1234.6 ms is stored as 1235.
  record->duration_ms.reset();
  if (const auto ms = host->audio().sound_duration(*handle))
    record->duration_ms = static_cast<std::uint32_t>(std::clamp(std::round(*ms), 0.0, 4294967295.0));
  record->position_ms = 0;
  return Value();
}

Result<Value> load_sound(Activation& a, Object self, std::span<const Value> args) {
  const auto cell = record_of(self);
  if (!cell || args.empty()) return Value();
  const Owner owner = owner_of(a, *cell);
  if (!owner.found) return Value();
  const AvmString url = OSTREL_TRY(args[0].to_string(a));
  const bool streaming = args::at(args, 1).as_bool(a.swf_version());
  SystemHost* host = system_host(a);
  const auto current = cell->borrow()->current_instance;
  // Only a new streaming load silences the current instance; after a load that does not stream,
  // what was playing goes on.
  if (streaming && current && host) audio::stop_instance(host->audio_manager(), host->audio(), *current);
  {
    auto record = cell->borrow_mut(a.mc());
    if (streaming) record->current_instance.reset();
    record->streaming = streaming;
    // From here until the load ends, start queues its requests. The record still has the former
    // sound's handle, but play does not reach it in this state.
    record->state = SoundLoadState::Loading;
    // Starts meant for an earlier, unfinished load must not fire on the new sound.
    record->queued.clear();
  }
  if (host) host->load_sound(self, url.as_wstr().to_utf8_lossy().into_string(), streaming);
  return Value();
}

Result<Value> start(Activation& a, Object self, std::span<const Value> args) {
  const auto cell = record_of(self);
  if (!cell) {
    warn_not_sound("Sound.start: Invalid sound");
    return Value();
  }
  // With a lost owner the call ends before the arguments are converted.
  if (!owner_of(a, *cell).found) return Value();
  const double offset = args.size() > 0 ? OSTREL_TRY(args[0].to_number(a)) : 0.0;
  const double loops = args.size() > 1 ? OSTREL_TRY(args[1].to_number(a)) : 1.0;
  // Truncates and clamps to 16 bits, then turns zero into one: 2.9 gives 2, 70000 gives 65535, and
  // NaN, 0.5 or -3 give 1. The NaN test is needed because clamp would pass NaN through.
  double clamped = std::isnan(loops) ? 0.0 : std::clamp(std::trunc(loops), 0.0, 65535.0);
  if (clamped == 0) clamped = 1;
  play(a, self, *cell, SoundPlayRequest{offset, static_cast<std::uint16_t>(clamped)});
  return Value();
}

// The reach depends on the call. A name stops that library sound, no argument with an owner clip
// stops what belongs to that clip, and no argument without an owner stops everything, including
// sounds other objects started.
Result<Value> stop(Activation& a, Object self, std::span<const Value> args) {
  const auto cell = record_of(self);
  if (!cell) {
    warn_not_sound("Sound.stop: this is not a Sound");
    return Value();
  }
  SystemHost* host = system_host(a);
  if (!args.empty()) {
    // Here the owner only selects the library to search; the stop itself goes by the sound handle.
    const AvmString name = OSTREL_TRY(args[0].to_string(a));
    const Owner owner = owner_of(a, *cell);
    if (!owner.found) return Value();
    const auto handle = host ? host->exported_sound(library_clip(a, owner), name.as_wstr()) : std::nullopt;
    if (!handle) {
      base::log::warn(kTarget, "Sound.stop: Sound '{}' not found", name.as_wstr().to_utf8_lossy().into_string());
      return Value();
    }
    audio::stop_sound(host->audio_manager(), host->audio(), *handle);
    return Value();
  }
  const Owner owner = owner_of(a, *cell);
  if (!owner.found || !host) return Value();
  if (owner.clip) {
    // Ownership is decided from the live display tree, so the adapter is built for this one pass
    // over the instances.
    const ScriptSoundOwners owners(a, *host);
    host->audio_manager().retain([&](const SoundInstance& s) {
      return audio::stop_if_owned(owners, owner.clip->object, host->audio(), s);
    });
    cell->borrow_mut(a.mc())->current_instance.reset();
    return Value();
  }
  audio::stop_all(host->audio_manager(), host->audio());
  return Value();
}

// The transform of the owner, or the global one; none when the owner names
// nothing.
std::optional<SoundTransform> read_transform(Activation& a, Object self) {
  const auto cell = record_of(self);
  // An object that is not a sound gets a default Owner, which is found and has no clip, so the
  // getters read the global transform for it. The setters, in contrast, ignore such an object.
  const Owner owner = cell ? owner_of(a, *cell) : Owner{};
  if (!owner.found) return std::nullopt;
  SystemHost* host = system_host(a);
  if (!host) return SoundTransform{};
  if (owner.clip) return host->sound_transform(*owner.clip);
  return host->audio_manager().global_transform;
}

// Stores into the owner's transform or the global one.
void write_transform(Activation& a, Object self, const auto& change) {
  const auto cell = record_of(self);
  if (!cell) return;
  const Owner owner = owner_of(a, *cell);
  if (!owner.found) return;
  SystemHost* host = system_host(a);
  if (!host) return;
  if (owner.clip) {
    // A clip's transform is fetched, changed and stored back through the host, whereas the global
    // one is edited in place.
    SoundTransform t = host->sound_transform(*owner.clip);
    change(t);
    host->set_sound_transform(*owner.clip, t);
  } else {
    change(host->audio_manager().global_transform);
  }
  // Set on both branches, to tell the audio manager that stored levels have changed.
  host->audio_manager().transforms_changed = true;
}

Result<Value> get_volume(Activation& a, Object self, std::span<const Value>) {
  const auto t = read_transform(a, self);
  if (!t) return Value();
  return Value(static_cast<double>(t->volume));
}

Result<Value> get_pan(Activation& a, Object self, std::span<const Value>) {
  const auto t = read_transform(a, self);
  if (!t) return Value();
  // Pan is not stored but worked out from the two direct channels. After setPan(30) left is 70 and
  // right 100, giving 30; after setPan(-30) left is 100 and right 70, giving -30. The absolute
  // values mean that a negative channel reads like a positive one.
  const double ll = t->left_to_left, rr = t->right_to_right;
  return Value(t->left_to_left != 100 ? 100.0 - std::abs(ll) : std::abs(rr) - 100.0);
}

Result<Value> get_transform(Activation& a, Object self, std::span<const Value>) {
  const auto t = read_transform(a, self);
  if (!t) return Value();
  // Each call builds a new object, so changing it has no effect until it is handed to
  // setTransform.
  const Object out = Object::make(a.strings(), Value(a.prototypes().object));
  OSTREL_TRY(geometry::write(a, out, "ll", Value(static_cast<double>(t->left_to_left))));
  OSTREL_TRY(geometry::write(a, out, "lr", Value(static_cast<double>(t->left_to_right))));
  OSTREL_TRY(geometry::write(a, out, "rr", Value(static_cast<double>(t->right_to_right))));
  OSTREL_TRY(geometry::write(a, out, "rl", Value(static_cast<double>(t->right_to_left))));
  return Value(out);
}

// A missing argument counts as 0, so setVolume without arguments silences the sound. Values are
// not limited to 0 to 100.
Result<std::int32_t> percent_argument(Activation& a, std::span<const Value> args) {
  const double n = OSTREL_TRY((args.empty() ? Value(0.0) : args[0]).to_number(a));
  return to_i32_saturating_low(n);
}

Result<Value> set_volume(Activation& a, Object self, std::span<const Value> args) {
  if (!record_of(self)) return Value();
  const std::int32_t v = OSTREL_TRY(percent_argument(a, args));
  write_transform(a, self, [&](SoundTransform& t) { t.volume = v; });
  return Value();
}

Result<Value> set_pan(Activation& a, Object self, std::span<const Value> args) {
  if (!record_of(self)) return Value();
  const std::int32_t p = OSTREL_TRY(percent_argument(a, args));
  const auto wrap = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
  // Panning lowers the channel on the far side and keeps the other at 100. It also resets both
  // cross channels to 0, discarding a mix set earlier by setTransform.
  write_transform(a, self, [&](SoundTransform& t) {
    t.left_to_left = p >= 0 ? wrap(100 - std::int64_t{p}) : 100;
    t.right_to_right = p >= 0 ? 100 : wrap(100 + std::int64_t{p});
    t.left_to_right = t.right_to_left = 0;
  });
  return Value();
}

// Only own properties of the transform object count; a read that fails
// leaves the transform as it was.
Result<Value> set_transform(Activation& a, Object self, std::span<const Value> args) {
  if (!record_of(self)) return Value();
  const Object source = OSTREL_TRY(args::at(args, 0).coerce_to_object(a));
  // Starts from the present values, so channels missing from the object stay as they are.
  const auto current = read_transform(a, self);
  if (!current) return Value();
  SoundTransform t = *current;
  const std::pair<std::string_view, std::int32_t SoundTransform::*> fields[] = {
      {"ll", &SoundTransform::left_to_left},
      {"rl", &SoundTransform::right_to_left},
      {"lr", &SoundTransform::left_to_right},
      {"rr", &SoundTransform::right_to_right},
  };
  for (const auto& [name, field] : fields) {
    const AvmString key = geometry::key(a, name);
    if (!source.has_own_property(a, key)) continue;
    const Value v = OSTREL_TRY(source.get(a, key));
    // The unsigned result is reinterpreted as signed, so 4294967295 is stored as -1.
    t.*field = static_cast<std::int32_t>(OSTREL_TRY(v.to_u32(a)));
  }
  // Copies just the four channels instead of the whole struct, so the volume keeps whatever value
  // it has at this moment, even if reading the properties ran script that changed it.
  write_transform(a, self, [&](SoundTransform& target) {
    target.left_to_left = t.left_to_left;
    target.right_to_left = t.right_to_left;
    target.left_to_right = t.left_to_right;
    target.right_to_right = t.right_to_right;
  });
  return Value();
}

Result<Value> get_duration(Activation& a, Object self, std::span<const Value>) {
  const auto cell = record_of(self);
  if (!cell) {
    warn_not_sound("Sound.duration: this is not a Sound");
    return Value();
  }
  if (!owner_of(a, *cell).found) return Value();
  const auto duration = cell->borrow()->duration_ms;
  // Undefined when no length is known. Unlike get_position, this does not look at the load state.
  return duration ? Value(static_cast<double>(*duration)) : Value();
}

Result<Value> get_position(Activation& a, Object self, std::span<const Value>) {
  const auto cell = record_of(self);
  if (!cell) {
    warn_not_sound("Sound.position: this is not a Sound");
    return Value();
  }
  if (!owner_of(a, *cell).found) return Value();
  const auto record = cell->borrow();
  if (record->state != SoundLoadState::Loaded) return Value();
  return Value(static_cast<double>(record->position_ms));
}

}  // namespace

// Keeps only the owner's text, not the clip, so a clip that later appears under the same path
// becomes the owner. Null, undefined or no argument means no owner.
Result<Value> construct(Activation& a, Object self, std::span<const Value> args) {
  SoundRecord record;
  if (!args.empty() && !args[0].is_nullish()) {
    const AvmString owner = OSTREL_TRY(args[0].to_string(a));
    record.owner = owner.as_wstr().to_owned();
  }
  self.set_native(a.mc(), NativeObject(native::Sound{Cell::make(a.mc(), std::move(record))}));
  return Value(self);
}

// Shared last step of attaching and loading. The record becomes loaded, waiting starts are played,
// and the object gets its two properties if it lacks them.
void define_duration_and_position(Activation& a, Object self, SoundHandle handle) {
  const auto cell = record_of(self);
  if (!cell) return;
  std::vector<SoundPlayRequest> queued;
  {
    auto record = cell->borrow_mut(a.mc());
    // Must come before the queue is replayed, since play would otherwise put each request straight
    // back.
    record->state = SoundLoadState::Loaded;
    record->sound = handle;
    // Takes the queue out of the record and ends the borrow with this block, because play borrows
    // the same cell again.
    queued.swap(record->queued);
  }
  for (const SoundPlayRequest& request : queued) play(a, self, *cell, request);
  const AvmString position = geometry::key(a, "position");
  const AvmString duration = geometry::key(a, "duration");
  // Found on the object or inherited, the pair is left alone, so attaching a second sound does not
  // define it again. If either is absent, both are added.
  if (self.has_property(a, position) && self.has_property(a, duration)) return;
  const auto getter = [&](NativeFunction f) {
    return function_object::make(a.strings(), Executable(f), Value(a.prototypes().function));
  };
  // Added with a getter and no setter; the value is computed from the record at each read.
  self.add_property(a.mc(), position, getter(get_position), std::nullopt, DE_DD);
  self.add_property(a.mc(), duration, getter(get_duration), std::nullopt, DE_DD);
}

// Answers false for an object that is not a sound, so the caller can tell that nothing was stored.
bool set_position(gc::Mutation& mc, Object sound, std::uint32_t ms) {
  const auto cell = record_of(sound);
  if (!cell) return false;
  cell->borrow_mut(mc)->position_ms = ms;
  return true;
}

// The host's answer to load_sound. With a registered handle the sound is made playable before
// onLoad runs, so the handler can already start it; without one the record stays as it was and
// onLoad receives false.
Result<void> load_completed(Activation& a, Object self, std::optional<SoundHandle> registered,
                            std::span<const std::uint8_t> file, bool streaming) {
  const auto cell = record_of(self);
  // Unlike the script methods, which ignore a wrong object, this treats one as a broken caller and
  // ends the program.
  if (!cell) [[unlikely]]
    base::fatal("NativeObject must be Sound");
  bool loaded = false;
  if (registered) {
    define_duration_and_position(a, self, *registered);
    // Replaces the length left from an earlier sound, and stays in place if the tag step below
    // fails.
    cell->borrow_mut(a.mc())->duration_ms = 0;
    // A tag that cannot be stored leaves the sound attached and playable,
    // but the load counts as failed and its duration stays 0.
    if (id3::apply_id3(a, self, file)) {
      loaded = true;
      SystemHost* host = system_host(a);
      const auto ms = host ? host->audio().sound_duration(*registered) : std::nullopt;
      // The real length is written only after the tag succeeded; it becomes unknown if the backend
      // cannot tell it.
      cell->borrow_mut(a.mc())->duration_ms = ms ? std::optional(audio::position_ms(*ms)) : std::nullopt;
    }
  }
  // The handler's result is dropped, errors included, so a failing onLoad does not prevent the
  // streaming start below.
  const Value outcome[] = {Value(loaded)};
  (void)self.call_method(a, geometry::key(a, "onLoad"), outcome, ExecutionReason::Special);
  // A streaming sound starts whatever the outcome: on a record still
  // loading the start waits in its queue.
  if (streaming) OSTREL_TRY(start(a, self, {}));
  return {};
}

std::span<const Declaration> codec_declarations() {
  static const Declaration t[] = {decl::string("NELLYMOSER", "NellyMoser", DE_DD_RO),
                                  decl::string("SPEEX", "Speex", DE_DD_RO)};
  return t;
}

std::span<const Declaration> prototype_declarations() {
  constexpr Attribute A = DE_DD_RO;
  // The entries with this attribute set carry the extra version flag. setDuration and setPosition
  // are bound to an empty native, so they do not touch the record.
  constexpr Attribute A6 = DE_DD_RO | VERSION_6;
  static const Declaration t[] = {
      decl::method("getPan", get_pan, A),
      decl::method("getTransform", get_transform, A),
      decl::method("getVolume", get_volume, A),
      decl::method("setPan", set_pan, A),
      decl::method("setTransform", set_transform, A),
      decl::method("setVolume", set_volume, A),
      decl::method("stop", stop, A),
      decl::method("attachSound", attach_sound, A),
      decl::method("start", start, A),
      decl::method("getDuration", get_duration, A6),
      decl::method("setDuration", empty_native, A6),
      decl::method("getPosition", get_position, A6),
      decl::method("setPosition", empty_native, A6),
      decl::method("loadSound", load_sound, A6),
      decl::method("getBytesLoaded", stub<"Sound", "getBytesLoaded", Answer::One>, A6),
      decl::method("getBytesTotal", stub<"Sound", "getBytesTotal", Answer::One>, A6),
  };
  // Adding or removing an entry breaks the build until the count is changed with it.
  static_assert(std::size(t) == 16);
  return t;
}

}  // namespace kestrune::avm1::globals::sound
