// Natives of flash.media::Sound: a sound bound to the movie's library, loaded
// from a URL or from MP3 bytes, and the plays asked of it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "as3_builtins/slots.hpp"
#include "base/log.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/media.hpp"
#include "core/avm2/movie_links.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/sound_object.hpp"
#include "core/library/movie_library.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm2::globals::flash::media::sound {

namespace {

// The target name under which this code's log messages are filed.
constexpr std::string_view kTarget = "kestrune_core::avm2::globals::flash::media::sound";
constexpr std::string_view kClass = "flash.media.Sound";
// Used to turn play's start time in milliseconds into a sample index.
constexpr double kSampleRate = 44100.0;

std::optional<SoundObject> self(Value receiver) { return SoundObject::from(receiver); }

// Notes a call to a method that isn't fully supported. The optional detail narrows the note to one
// case, such as load being given a context; without a player nothing is recorded.
void stub_method(Context& cx, std::string_view method, std::optional<std::string_view> detail = std::nullopt) {
  if (!cx.player) return;
  std::optional<StubText> text;
  if (detail) text = StubText(*detail);
  cx.player->stub_tracker().encounter(Stub::avm2_method(StubText(kClass), StubText(method), text));
}

void stub_getter(Context& cx, std::string_view getter) {
  if (cx.player) cx.player->stub_tracker().encounter(Stub::avm2_getter(StubText(kClass), StubText(getter)));
}

// Builds the error without raising it; callers wrap it in std::unexpected. The name is the
// parameter named in the message.
[[gnu::cold]] Error null_parameter(Context& cx, std::string_view name) {
  const error_messages::ErrorArg args[] = {name};
  return error::make_error_with(cx, ErrorId::NullParameter, args);
}

// A uint result: an int below 2^31, else a Number.
Value uint_value(std::uint32_t n) {
  if (n <= 0x7FFF'FFFFu) return Value(static_cast<std::int32_t>(n));
  return Value(static_cast<double>(n));
}

// The character SymbolClass bound to the object's own class.
const Character* bound_character(Context& cx, gc::Gc<Class> cls, std::uint16_t& id) {
  // Finds the library character for a class in three steps: class to symbol, symbol to movie,
  // movie to character. The id is written once a symbol matches, even if the character then can't
  // be found, so callers should use it only with a non-null result.
  if (!cx.player) return nullptr;
  for (const ClassSymbol& symbol : cx.avm2.movie_links.class_symbols) {
    if (symbol.cls != cls) continue;
    // The symbol holds its movie weakly, so the movie may be gone by now; the lookup then gives
    // null.
    const auto movie = symbol.movie.lock();
    const MovieLibrary* library = movie ? cx.player->library().library_for_movie(movie) : nullptr;
    id = symbol.id;
    // The first symbol with this class decides the result, and later entries for the same class
    // aren't tried.
    return library ? library->character_by_id(symbol.id) : nullptr;
  }
  return nullptr;
}

// Gives no handle both when the receiver isn't a Sound and when the sound has no audio registered
// yet. The getters that must tell these cases apart check self first.
std::optional<SoundHandle> registered_sound(Context& cx, Value receiver) {
  const auto sound = self(receiver);
  return sound ? sound->handle() : std::nullopt;
}

}  // namespace

// Makes the native object before init runs. Passing the class object on matters for subclasses,
// because init looks up the bound character by the instance's own class.
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(SoundObject::make(cx, class_object));
}

// Two sources are handled in turn: audio that the movie binds to the object's class, then a
// request passed to the constructor. Having neither is fine and leaves an empty sound that can be
// loaded later.
Result<Value> init(Context& cx, Value receiver, std::span<const Value> args) {
  const auto sound = self(receiver);
  if (!sound) return Value();
  std::uint16_t id = 0;
  if (const Character* character = bound_character(cx, (*sound)->instance_class(), id)) {
    if (character->tag == CharacterTag::Sound && character->sound_handle) {
      sound->set_sound(cx, *character->sound_handle);
    } else {
      // A class bound to the wrong kind of character, or to a sound without a handle, is only
      // logged; construction carries on without audio.
      base::log::warn(kTarget,
                      "Attempted to construct subclass of Sound, {}, which is associated with non-Sound character {}",
                      (*sound)->instance_class()->name().to_qualified_name_text(), id);
    }
  }
  if (arg(args, 0).is_null_or_undefined()) return Value();
  const Value load_args[] = {arg(args, 0), arg(args, 1)};
  // Calls load by its public name on the receiver instead of the native directly, so a subclass
  // that overrides load has its own version run. An error from load fails the construction.
  OSTREL_TRY(receiver.call_property(cx.public_name(cx.intern("load")), load_args, cx));
  return Value();
}

Result<Value> load(Context& cx, Value receiver, std::span<const Value> args) {
  const auto sound = self(receiver);
  if (!sound) return Value();
  // A Sound accepts one load: once the state has left None, further calls raise an error.
  if ((*sound)->load_state() != SoundLoadState::None)
    return std::unexpected(error::make_error(cx, ErrorId::CallOutOfSequence, ErrorClassRole::Error));
  const auto stream = arg(args, 0).object();
  // A null request is ignored and the state stays None, so a later load with a real request still
  // works.
  if (!stream) return Value();
  namespace request_slots = as3_builtins::slots::flash::net::url_request;
  // Converting the URL may throw. This comes before the loader is spawned and the state changes,
  // so a failed conversion leaves the sound ready for another attempt.
  const AvmString url = OSTREL_TRY((*stream)->get_slot(request_slots::_url).coerce_to_string(cx));
  if (!arg(args, 1).is_null_or_undefined()) stub_method(cx, "load", "with context");
  if (cx.player) {
    Request request;
    request.url = url.as_wstr().to_utf8_lossy().into_string();
    cx.player->spawn_sound_loader(*sound, std::move(request));
  }
  // The state changes as soon as the loader has been spawned, which makes a second load fail while
  // the first is still under way.
  sound->set_load_state(cx.mc, SoundLoadState::Loading);
  return Value();
}

// Registers MP3 bytes taken from the array's current position. A sound that is already loaded
// ignores the call before looking at its arguments, so even a null array raises nothing then.
Result<Value> load_compressed_data_from_byte_array(Context& cx, Value receiver, std::span<const Value> args) {
  const auto sound = self(receiver);
  if (!sound || (*sound)->load_state() == SoundLoadState::Loaded) return Value();
  const auto target = arg(args, 0).object();
  const auto array = target ? ByteArrayObject::from(*target) : std::nullopt;
  if (!array) return std::unexpected(null_parameter(cx, "bytes"));
  const std::uint32_t count = OSTREL_TRY(arg(args, 1).coerce_to_u32(cx));
  std::vector<std::uint8_t> bytes;
  {
    // The borrow lasts only for this block. It has to end before the progress event below, whose
    // listeners may use the same array.
    auto storage = (*array)->storage().borrow_mut(cx.mc, array->ptr);
    // Subtracting avoids a 32-bit sum that could wrap: with position 10 and count 4294967295 the
    // sum would come out as 9 and pass. The first test keeps the subtraction itself from going
    // below zero.
    if (storage->position > storage->length() || storage->length() - storage->position < count)
      return std::unexpected(error::make_error(cx, ErrorId::AmfArgumentsTooLarge));
    const auto first = storage->bytes.begin() + storage->position;
    bytes.assign(first, first + count);
    // The bytes count as read from here on, so the position stays advanced even if registering
    // them fails afterwards.
    storage->position += count;
  }
  if (!cx.player) return Value();
  auto registered = cx.player->audio().register_mp3(bytes);
  if (!registered)
    return std::unexpected(Error::internal_from_str(
        fmt::format("Failed to register sound from bytearray: {}", registered.error().message)));
  const double n = count;
  // Reports the whole amount as loaded in one event. Listeners run before the ID3 data is read and
  // the new handle is set, and the result of the dispatch is ignored, so it can't stop the load.
  if (const auto progress = EventObject::progress_event(cx, "progress", n, n))
    (void)avm2::events::dispatch_event(cx, *sound, *progress);
  sound->read_id3(cx, bytes);
  sound->set_sound(cx, *registered);
  return Value();
}

Result<Value> load_pcm_from_byte_array(Context& cx, Value receiver, std::span<const Value>) {
  const auto sound = self(receiver);
  if (!sound || (*sound)->load_state() == SoundLoadState::Loaded) return Value();
  sound->set_load_state(cx.mc, SoundLoadState::Loaded);
  stub_method(cx, "loadPCMFromByteArray");
  return Value();
}

// Starts the sound and returns the channel that controls it, or null when the sound refuses the
// play. The channel is made up front and travels inside the request, so script can hold it while
// the play is still queued.
Result<Value> play(Context& cx, Value receiver, std::span<const Value> args) {
  const auto sound = self(receiver);
  if (!sound) return Value::null();
  const double start_ms = OSTREL_TRY(arg(args, 0).as_f64(cx));
  const std::int32_t loops = OSTREL_TRY(arg(args, 1).coerce_to_i32(cx));
  QueuedPlay request{
      .settings = {}, .transform = std::nullopt, .position_ms = start_ms, .channel = SoundChannelObject::make(cx)};
  request.settings.event = swf::SoundEvent::Start;
  // Zero, negative and NaN start times all fail this test and leave in_sample unset. A start of
  // 1500 ms becomes sample 66150, and the clamp keeps huge or infinite times within 32 bits, where
  // the cast is defined.
  if (start_ms > 0)
    request.settings.in_sample = static_cast<std::uint32_t>(
        std::clamp(start_ms / 1000.0 * kSampleRate, 0.0, 4294967295.0));
  // Zero, one and negative counts all mean a single play.
  request.settings.num_loops = loops < 2 ? 1 : static_cast<std::uint16_t>(loops);
  // The factors are copied now, so later changes to the script's SoundTransform don't affect this
  // play.
  if (const auto transform = arg(args, 2).object()) request.transform = sound_transform_from_avm2(*transform);
  // Taken before the request is moved away on the next line, as it is the value returned to
  // script.
  const SoundChannelObject channel = request.channel;
  if (!sound->play(cx, std::move(request))) return Value::null();
  return Value(channel);
}

Result<Value> extract(Context& cx, Value, std::span<const Value> args) {
  stub_method(cx, "extract");
  const auto target = arg(args, 0).object();
  const auto array = target ? ByteArrayObject::from(*target) : std::nullopt;
  if (!array) return Value();
  const double length = OSTREL_TRY(arg(args, 1).as_f64(cx));
  const double n = std::isnan(length) || length <= 0 ? 0.0 : std::ceil(length);
  auto storage = (*array)->storage().borrow_mut(cx.mc, array->ptr);
  // The end is computed as a double so that a large or infinite length can't wrap around before it
  // is checked against the limit.
  const double end = static_cast<double>(storage->position) + n;
  if (end > static_cast<double>(ByteArrayStorage::kMaxEnd))
    return std::unexpected(byte_array::make_error_2006_or_2030(cx, StorageOutcome::Range));
  const auto start = storage->position;
  const auto stop = static_cast<std::uint32_t>(end);
  // Must be taken before the array grows, as it marks where the old bytes end. With position 4,
  // length 10 and 20 bytes asked for, stop is 24 and kept is 10, so the old bytes 4 to 9 are
  // zeroed and the array grows to 24.
  const std::uint32_t kept = std::min(storage->length(), stop);
  if (stop > storage->length()) OSTREL_TRY(byte_array::check(cx, storage->set_length(stop, byte_array::growth(cx))));
  // The test also covers a position at or past the old end, where there are no old bytes to
  // overwrite.
  if (start < kept) std::fill(storage->bytes.begin() + start, storage->bytes.begin() + kept, 0);
  storage->position = stop;
  return Value();
}

Result<Value> close(Context& cx, Value, std::span<const Value>) {
  stub_method(cx, "close");
  return Value();
}

// A receiver that isn't a Sound gives undefined, while a Sound without registered audio, or whose
// duration isn't known, gives 0.
Result<Value> get_length(Context& cx, Value receiver, std::span<const Value>) {
  if (!self(receiver)) return Value();
  const auto handle = registered_sound(cx, receiver);
  if (!handle || !cx.player) return Value(0.0);
  return Value(cx.player->audio().sound_duration(*handle).value_or(0.0));
}

Result<Value> get_bytes_total(Context& cx, Value receiver, std::span<const Value>) {
  if (!self(receiver)) return Value();
  const auto handle = registered_sound(cx, receiver);
  if (!handle || !cx.player) return Value(0);
  return uint_value(cx.player->audio().sound_size(*handle).value_or(0));
}

Result<Value> get_bytes_loaded(Context& cx, Value receiver, std::span<const Value> args) {
  stub_getter(cx, "bytesLoaded");
  return get_bytes_total(cx, receiver, args);
}

Result<Value> get_is_buffering(Context& cx, Value, std::span<const Value>) {
  stub_getter(cx, "isBuffering");
  return Value(false);
}

Result<Value> get_is_url_inaccessible(Context& cx, Value, std::span<const Value>) {
  stub_getter(cx, "isURLInaccessible");
  return Value(false);
}

Result<Value> get_url(Context& cx, Value, std::span<const Value>) {
  stub_getter(cx, "url");
  return Value::null();
}

// Null means that the sound holds no ID3 data.
Result<Value> get_id3(Context&, Value receiver, std::span<const Value>) {
  const auto sound = self(receiver);
  if (!sound) return Value();
  const auto id3 = (*sound)->id3();
  return id3 ? Value(*id3) : Value::null();
}

}  // namespace kestrune::avm2::globals::flash::media::sound
