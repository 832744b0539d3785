#pragma once
// AVM1 callbacks that the player runs outside any clip's actions (answers
// and status reports of connections): an activation on the root movie, the
// stage's lowest level, in the global environment of its SWF version.
#include <optional>
#include <string>
#include <string_view>

#include "base/log.hpp"
#include "base/result.hpp"
#include "core/amf/value.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/runtime.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm1_context.hpp"

namespace kestrune::avm1 {

// The root movie's clip; none when the stage has no lowest level.
std::optional<DisplayHandle> root_movie_clip(UpdateContext& context);

// Runs `body(activation, environment)` in an activation named `name` on the
// root movie. Without a root movie, `missing` is logged as a warning under
// `log_target` and nothing runs. The error is the body's, as text.
template <class F>
base::Result<void, std::string> call_on_root_movie(UpdateContext& context, std::string_view log_target,
                                                   std::string_view name, std::string_view missing, F&& body) {
  const auto clip = root_movie_clip(context);
  if (!clip) {
    base::log::warn(log_target, "{}", missing);
    return {};
  }
  PlayerContext player(context);
  Context& cx = player.get();
  const std::uint8_t version = cx.display.swf_version(*clip);
  Environment& env = cx.avm1.environment(version);
  Activation activation(cx, ActivationIdentifier::root(name), version, env.global_scope, cx.avm1.constant_pool(), *clip,
                        Value(env.global()));
  auto result = body(activation, env);
  if (!result) return std::unexpected(result.error().message());
  return {};
}

AvmString interned_name(Activation& activation, std::string_view ascii);
AvmString utf8_text(Activation& activation, std::string_view utf8);
// The AVM1 value of one AMF value with a reference cache of its own (the
// full conversion of avm1/amf/conversion.hpp; the name stays for its callers).
Value amf_primitive_to_avm1(Activation& activation, const kestrune::amf::ValueRef& node);

}  // namespace kestrune::avm1
