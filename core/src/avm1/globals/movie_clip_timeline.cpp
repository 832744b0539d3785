// MovieClip's timeline, loading and navigation members: thin steps over the
// clip's timeline, the load manager and the navigator.
#include "base/log.hpp"
#include "core/avm1/form_values.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/timeline_control.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "core/runtime/external_interface.hpp"
#include "movie_clip_access.hpp"

namespace kestrune::avm1::globals::movie_clip {

namespace {

using args::at;

// Lossy: text that is not valid UTF-16, such as a lone surrogate, is replaced instead of failing
// the call.
std::string utf8(AvmString text) { return text.as_wstr().to_utf8_lossy().into_string(); }

// "get" or "post" in any case; anything else names no method.
std::optional<NavigationMethod> method_of(AvmString text) {
  // The whole string must match apart from case: "GET" and "Post" are accepted, " get" is not.
  if (text.as_wstr().eq_ignore_case(wstr::WStr::from_latin1("get"))) return NavigationMethod::Get;
  if (text.as_wstr().eq_ignore_case(wstr::WStr::from_latin1("post"))) return NavigationMethod::Post;
  return std::nullopt;
}

// The request of loadMovie and loadVariables: the clip's variables travel
// with it when a method is named.
Result<Request> clip_request(Activation& activation, ClipAccess& access, std::span<const Value> args) {
  // The order is visible to scripts: the URL is converted first, then the method, and only then
  // are the variables collected, so a conversion that changes a variable affects what is sent.
  const AvmString url = OSTREL_TRY(at(args, 0).to_string(activation));
  const AvmString method = OSTREL_TRY(at(args, 1).to_string(activation));
  // A clip that has no script object yet is given one here, so there is always something to
  // collect variables from.
  const Object object = avm1_object_or_new(activation.context(), access.handle());
  return request::form_urlencode_object(activation, object, url, method_of(method));
}

// Shared body of gotoAndPlay and gotoAndStop, which differ only in `stop`. The frame argument is
// passed on unconverted; `goto_frame` interprets it, and its failure reaches the script.
Result<Value> go_to(Activation& activation, Object self, std::span<const Value> args, bool stop) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  OSTREL_TRY(goto_frame(activation, access->handle(), at(args, 0), stop, 0));
  return Value();
}

}  // namespace

Result<Value> play(Activation& activation, Object self, std::span<const Value>) {
  // The timeline methods quietly return undefined when `self` yields no clip.
  if (auto access = clip_access(activation, self)) access->host.play(activation.mc(), access->handle());
  return Value();
}

Result<Value> stop(Activation& activation, Object self, std::span<const Value>) {
  if (auto access = clip_access(activation, self)) access->host.stop(activation.mc(), access->handle());
  return Value();
}

Result<Value> next_frame(Activation& activation, Object self, std::span<const Value>) {
  if (auto access = clip_access(activation, self)) {
    const std::uint16_t frame = access->clip.current_frame();
    // On the last frame nothing happens, with no wrap to the first: frame 4 of 5 seeks to 5, and
    // frame 5 of 5 stays.
    if (frame < access->clip.total_frames()) access->host.seek_frame(access->handle(), frame + 1, true);
  }
  return Value();
}

Result<Value> prev_frame(Activation& activation, Object self, std::span<const Value>) {
  if (auto access = clip_access(activation, self)) {
    const std::uint16_t frame = access->clip.current_frame();
    // Frames count from 1, so the first frame has nothing before it; the test also keeps `frame -
    // 1` from reaching 0.
    if (frame > 1) access->host.seek_frame(access->handle(), frame - 1, true);
  }
  return Value();
}

Result<Value> goto_and_play(Activation& activation, Object self, std::span<const Value> args) {
  return go_to(activation, self, args, false);
}

Result<Value> goto_and_stop(Activation& activation, Object self, std::span<const Value> args) {
  return go_to(activation, self, args, true);
}

Result<Value> get_bytes_loaded(Activation& activation, Object self, std::span<const Value>) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  return Value(static_cast<double>(kestrune::movie_clip::bytes_loaded(access->clip)));
}

Result<Value> get_bytes_total(Activation& activation, Object self, std::span<const Value>) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  // A root counts its whole file as the header declares it; any other clip
  // the tag data of its definition.
  if (access->object().get().base.has(display_flags::movie_root)) {
    const auto& movie = access->clip.movie();
    // A root without a movie reports 0 bytes. The length is the uncompressed one, so it can exceed
    // the size of the file as it was delivered.
    return Value(movie ? static_cast<double>(movie->header.uncompressed_len) : 0.0);
  }
  return Value(static_cast<double>(access->clip.shared()->swf.len()));
}

Result<Value> get_swf_version(Activation& activation, Object self, std::span<const Value>) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  const auto& movie = access->clip.movie();
  // Version 0 stands in for a missing movie, so both a clip without a movie and a movie whose
  // header says 0 read as -1.
  const std::uint8_t version = movie ? movie->header.header.version : 0;
  return Value(version == 0 ? -1.0 : static_cast<double>(version));
}

Result<Value> load_movie(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  // The request is complete before the player is called, so a failed argument conversion leaves
  // the clip's present content in place.
  Request request = OSTREL_TRY(clip_request(activation, *access, args));
  activation.context().player.load_movie_into_clip(access->handle(), std::move(request));
  return Value();
}

Result<Value> load_variables(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  // Builds the same request as `load_movie`, but the player loads the response into the clip as
  // form variables instead of replacing its movie.
  Request request = OSTREL_TRY(clip_request(activation, *access, args));
  activation.context().player.load_form_into_clip(access->handle(), std::move(request));
  return Value();
}

Result<Value> unload_movie(Activation& activation, Object self, std::span<const Value>) {
  if (auto access = clip_access(activation, self)) activation.context().player.unload_movie(access->handle());
  return Value();
}

// Either runs an fscommand or navigates, never both. Unlike loadMovie, it sends the variables of
// the current scope, not those of the clip.
Result<Value> get_url(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access || args.empty()) return Value();
  const AvmString url = OSTREL_TRY(args[0].to_string(activation));
  PlayerServices& player = activation.context().player;
  // This test comes before the window and method are read: for an fscommand the second argument is
  // the command's argument text, not a window name, and nothing is navigated.
  if (const auto command = ExternalInterface::fs_command_of(url.as_wstr())) {
    const AvmString arguments = OSTREL_TRY(at(args, 1).to_string(activation));
    player.fs_command(*command, arguments.as_wstr());
    return Value();
  }
  std::string window;
  // An omitted window stays an empty string, whereas one that is passed is converted whatever its
  // type.
  if (args.size() > 1) window = utf8(OSTREL_TRY(args[1].to_string(activation)));
  // Only a String names the method; nothing else is converted.
  std::optional<NavigationVariables> variables;
  if (args.size() > 2 && args[2].is_string()) {
    // A String that is neither "get" nor "post" leaves `variables` unset, so the navigation goes
    // ahead without sending any.
    if (const auto method = method_of(args[2].as_string_unchecked()))
      variables = NavigationVariables{*method, locals_into_form_values(activation, activation.scope()->values)};
  }
  player.navigate_to_url(utf8(url), window, variables);
  return Value();
}

Result<Value> attach_audio(Activation& activation, Object self, std::span<const Value> args) {
  const auto access = clip_access(activation, self);
  if (!access) return Value();
  const Value source = at(args, 0);
  const auto object = source.as_object();
  // Null for a value that is not an object and for an object that is not a NetStream; from here on
  // a non-null `payload` means attach.
  const auto* payload = object ? object->native().get<native::NetStream>() : nullptr;
  // Only a real Boolean false detaches; 0, null and undefined do not.
  const bool detach = source.is_bool() && !source.as_bool_unchecked();
  // false detaches the clip's stream; a NetStream replaces it; anything
  // else changes nothing.
  if (!detach && !payload) return Value();
  const auto attached = access->clip.data().attached_net_stream;
  // Taken before the clip's field is overwritten, since the stream to detach could not be found
  // afterwards.
  const std::optional<NetStreamHandle> previous =
      attached ? std::optional(attached->cast<kestrune::NetStream>()) : std::nullopt;
  // Attaching the stream that is already attached returns early, so its audio is not detached and
  // started again.
  if (payload && previous == payload->stream) return Value();
  // The write goes through `data_mut` with the collector's mutation context, because the field
  // refers to a garbage-collected stream.
  access->clip.data_mut(activation.mc()).attached_net_stream =
      payload ? std::optional(gc::Gc<gc::Object>(payload->stream)) : std::nullopt;
  // The old stream is released before the new one is attached, so the clip does not hold two at
  // once. With false and nothing attached, neither step runs.
  activation.context().player.with_streams([&](StreamContext& streams) {
    if (previous) net_stream::detach_audio(streams, *previous);
    if (payload) net_stream::attach_audio(streams, payload->stream, access->object());
  });
  return Value();
}

}  // namespace kestrune::avm1::globals::movie_clip
