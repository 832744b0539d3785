// Natives of flash.media::Video: its size, checked against the limits of
// the calling movie's version, and the net stream it shows.
#include <cstdint>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/media.hpp"
#include "core/avm2/net_stream_object.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/display_object/video.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm2::globals::flash::media::video {

namespace {

// The receiver's display object when it is a video.
std::optional<DisplayObject> self(Value receiver) {
  const auto object = StageObject::display_object_of(receiver);
  if (!object || object->kind != DisplayObjectKind::Video || !object->get().video) return std::nullopt;
  return object;
}

std::uint8_t calling_version(Context& cx) {
  if (const auto movie = avm2::calling_movie(cx.avm2)) return movie->version();
  if (cx.player && cx.player->root_movie()) return cx.player->root_movie()->version();
  return 0;
}

// Whether a video of `width` × `height` (both non-zero) may be made in a
// movie of `version`; the pixel count in 64 bits.
bool size_allowed(std::uint8_t version, std::int64_t width, std::int64_t height) {
  const std::int64_t pixels = width * height;
  if (version < 10) return width <= 2'880 && height <= 2'880;
  if (version <= 12) return width <= 8'191 && height <= 8'191 && pixels <= 16'777'215;
  return width <= 107'374'182 && height <= 107'374'182 && pixels <= 536'870'911;
}

}  // namespace

Result<Value> init(Context& cx, Value receiver, std::span<const Value> args) {
  const auto video = self(receiver);
  if (!video) return Value();
  std::int64_t width = OSTREL_TRY(arg(args, 0).coerce_to_i32(cx));
  std::int64_t height = OSTREL_TRY(arg(args, 1).coerce_to_i32(cx));
  const auto out_of_bounds = [&] { return std::unexpected(error::make_error(cx, ErrorId::IndexOutOfBounds)); };
  if (width < 0 || height < 0) return out_of_bounds();
  if (width != 0 && height != 0 && !size_allowed(calling_version(cx), width, height)) return out_of_bounds();
  if (width == 0 || height == 0) {
    width = 320;
    height = 240;
  }
  auto& node = video->write(cx.mc);
  node.pixel_width = static_cast<std::uint32_t>(width);
  node.pixel_height = static_cast<std::uint32_t>(height);
  return Value();
}

Result<Value> attach_net_stream(Context& cx, Value receiver, std::span<const Value> args) {
  const auto video = self(receiver);
  if (!video) return Value();
  const auto stream = NetStreamObject::from(arg(args, 0));
  if (!stream) {
    if (cx.player)
      cx.player->stub_tracker().encounter(
          Stub::avm2_method("flash.media.Video", "attachNetStream", "with null argument"));
    return Value();
  }
  kestrune::video::attach_net_stream(cx.mc, *video, stream->stream());
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::media::video
