#include "core/avm1/globals/video.hpp"

#include "base/log.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/value_debug.hpp"

namespace kestrune::avm1::globals::video {

namespace {

constexpr std::string_view kLogTarget = "kestrune_core::avm1::globals::video";

// Only a net stream can be a video's source. No script object carries a
// stream yet (the NetStream class has no payload), so every source given is
// refused with the warning; the video keeps what it shows.
Result<Value> attach_video(Activation& activation, Object self, std::span<const Value> args) {
  if (!self.native().get<native::Video>()) return Value();
  const Object source = OSTREL_TRY(args::at(args, 0).coerce_to_object(activation));
  base::log::warn(kLogTarget, "Cannot use object of type {} as video source", value_debug(Value(source)));
  return Value();
}

}  // namespace

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {decl::method("attachVideo", attach_video, DE_DD | VERSION_6)};
  return t;
}

}  // namespace kestrune::avm1::globals::video
