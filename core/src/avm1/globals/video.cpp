#include "core/avm1/globals/video.hpp"

#include "base/log.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/value_debug.hpp"
#include "core/display_object/video.hpp"

namespace kestrune::avm1::globals::video {

namespace {

constexpr std::string_view kLogTarget = "kestrune_core::avm1::globals::video";

// Only a net stream can be a video's source: the video shows it from now
// on. Any other source is refused with a warning, and the video keeps what
// it shows.
Result<Value> attach_video(Activation& activation, Object self, std::span<const Value> args) {
  const auto* video = self.native().get<native::Video>();
  if (!video) return Value();
  const Object source = OSTREL_TRY(args::at(args, 0).coerce_to_object(activation));
  if (const auto* stream = source.native().get<native::NetStream>()) {
    kestrune::video::attach_net_stream(activation.mc(), display_object_of(video->object), stream->stream);
    return Value();
  }
  base::log::warn(kLogTarget, "Cannot use object of type {} as video source", value_debug(Value(source)));
  return Value();
}

}  // namespace

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {decl::method("attachVideo", attach_video, DE_DD | VERSION_6)};
  return t;
}

}  // namespace kestrune::avm1::globals::video
