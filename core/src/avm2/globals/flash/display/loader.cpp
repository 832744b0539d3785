// The natives of flash.display::Loader: its allocator (the display object
// and the LoaderInfo that belong to it for life), load, loadBytes and unload.
// The loads themselves are the player's: these reset the LoaderInfo, make
// the placeholder clip the content goes into and hand the request over.
#include <fmt/format.h>

#include <algorithm>

#include "display_object_support.hpp"
#include "as3_builtins/slots.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/loader.hpp"
#include "core/avm2/loader_info_object.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/avm2/url_request.hpp"
#include "core/avm2/vtable.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/frame_phases.hpp"
#include "core/display_object/loader_display.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm2::globals::flash::display::loader {

namespace {

namespace slots = as3_builtins::slots::flash::display::loader;

constexpr std::string_view kClass = "flash.display.Loader";

std::shared_ptr<const SwfMovie> caller_movie(Context& cx) {
  if (auto movie = calling_movie(cx.avm2)) return movie;
  return cx.player ? cx.player->root_movie() : nullptr;
}

std::optional<LoaderInfoObject> info_of(const Value& receiver) {
  const auto object = receiver.object();
  if (!object) return std::nullopt;
  return LoaderInfoObject::from((*object)->get_slot(slots::_content_loader_info));
}

// The first two steps of every load: the stub of a loader used again, and
// the reset that removes the old content.
void begin_load(Context& cx, LoaderInfoObject info, std::string_view member) {
  if (info->init_event_fired && cx.player)
    cx.player->stub_tracker().encounter(Stub::avm2_method(kClass, member, StubText("reusing a Loader")));
  info.reset_for_load(cx);
}

// How deep the new content sits: one below the calling movie's content,
// and one below every Loader the receiving Loader sits in. (A loaded movie
// whose classes its parent domain defines already runs its parent's code,
// so the calling movie alone does not tell.)
std::uint32_t nesting_of(Context& cx, const std::shared_ptr<const SwfMovie>& movie, const Value& receiver) {
  std::uint32_t nesting = 1;
  for (const MovieDomain& entry : cx.avm2.movie_links.domains)
    if (!entry.movie.owner_before(movie) && !movie.owner_before(entry.movie)) nesting = entry.load_depth + 1;
  std::uint32_t loaders = 1;
  if (const auto display = StageObject::display_object_of(receiver)) {
    for (auto up = display->get().base.parent; up && loaders <= kMaxLoadNesting; up = up->get().base.parent)
      if (up->kind == DisplayObjectKind::LoaderDisplay) ++loaders;
  }
  return std::max(nesting, loaders);
}

LoaderLoad load_of(Context& cx, const Value& receiver, LoaderInfoObject info, MovieClip placeholder,
                   const Value& context) {
  const auto movie = caller_movie(cx);
  LoaderLoad load{info, placeholder.as_display_object(), movie ? movie->url : std::string(), std::nullopt,
                  cx.domain, std::nullopt, nesting_of(cx, movie, receiver)};
  if (const auto object = context.object()) load.context = *object;
  return load;
}

}  // namespace

Result<Object> loader_allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  const ClassObject cls(class_object);
  if (!cx.player) return Object(StageObject(ScriptObject::instance_record<StageObjectData>(cx.mc, class_object, std::nullopt)));
  DisplayContext ctx = cx.player->display_context();
  const DisplayObject display = loader_display::empty(ctx, cx.player->root_movie());
  const StageObject made = StageObject::for_display_object(cx, cls, display);
  kestrune::display_object::set_avm2_object(ctx, display, Object(made));
  display.write(cx.mc).base.set(display_flags::script_placed, true);
  display.write(cx.mc).base.set(display_flags::skip_next_enter_frame, true);
  kestrune::display_object::set_default_instance_name(ctx, display);
  kestrune::display_object::construct_frame(ctx, display);
  kestrune::display_object::on_construction_complete(ctx, display);
  const LoaderInfoObject info =
      OSTREL_TRY(LoaderInfoObject::from_movie(cx, empty_loader_movie(cx), Object(made), std::nullopt, false));
  const Value stored =
      OSTREL_TRY(VTable::coerce_slot_value(cx, made->vtable(), slots::_content_loader_info, Value(Object(info))));
  ScriptObject::set_slot(cx.mc, made, slots::_content_loader_info, stored);
  return Object(made);
}

Result<Value> load(Context& cx, Value receiver, std::span<const Value> args) {
  const auto request = display_natives::arg(args, 0).object();
  if (!request) return std::unexpected(display_natives::null_parameter(cx, "request"));
  const auto info = info_of(receiver);
  if (!info || !cx.player) return Value();
  begin_load(cx, *info, "load");
  const MovieClip placeholder = MovieClip::new_empty(cx.mc, empty_loader_movie(cx));
  info->set_loader_stream(cx.mc, LoaderStreamNotYetLoaded{empty_loader_movie(cx), placeholder.as_display_object(), false});
  Request converted = OSTREL_TRY(request_from_url_request(cx, *request));
  cx.player->load_into_loader(load_of(cx, receiver, *info, placeholder, display_natives::arg(args, 1)), std::move(converted));
  return Value();
}

Result<Value> load_bytes(Context& cx, Value receiver, std::span<const Value> args) {
  const auto data = display_natives::arg(args, 0).object();
  const auto bytes = data ? ByteArrayObject::as_bytearray(*data) : std::nullopt;
  if (!bytes) return std::unexpected(display_natives::null_parameter(cx, "data"));
  std::vector<std::uint8_t> copy = (*bytes)->storage().borrow()->bytes;
  const auto info = info_of(receiver);
  if (!info || !cx.player) return Value();
  begin_load(cx, *info, "loadBytes");
  const MovieClip placeholder = MovieClip::new_empty(cx.mc, empty_loader_movie(cx));
  LoaderLoad load = load_of(cx, receiver, *info, placeholder, display_natives::arg(args, 1));
  const auto movie = caller_movie(cx);
  load.sandbox_type = movie ? movie->sandbox_type : SandboxType::LocalTrusted;
  // A movie that loads its own bytes as it starts would nest without end:
  // each level is made during the call that asks for it.
  if (load.nesting > kMaxLoadNesting)
    return std::unexpected(Error::internal_from_str(
        fmt::format("Error in Loader.loadBytes: loaded content nests deeper than {} levels", kMaxLoadNesting)));
  const auto done = cx.player->load_bytes_into_loader(load, std::move(copy));
  if (!done) return std::unexpected(Error::internal_from_str("Error in Loader.loadBytes: " + done.error()));
  return Value();
}

Result<Value> unload(Context& cx, Value receiver, std::span<const Value>) {
  const auto info = info_of(receiver);
  if (!info) return Value();
  display_natives::stub_method(cx, kClass, "unload");
  info->reset_for_load(cx);
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::display::loader
