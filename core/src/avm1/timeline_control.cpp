/*
 * Points an activation at another clip and moves a clip's playhead to a frame given by number,
 * label or path. Both jobs resolve text through the activation's path look-ups. A path or frame
 * that leads nowhere is not an error: set_target falls back to the root's scope, and goto_frame
 * leaves the playhead alone.
 */
#include "core/avm1/timeline_control.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/scope.hpp"

namespace kestrune::avm1 {

namespace {

constexpr std::string_view kTimelineControlLog = "kestrune_core::avm1::activation";

// A frame number from a script number: modulo 2^32 and read as signed, the
// infinities and NaN giving 0.
std::int32_t frame_number_of(double n) { return static_cast<std::int32_t>(f64_to_wrapping_u32(n)); }

}  // namespace

void Activation::retarget(std::optional<DisplayHandle> clip, Object scope_object) {
  target_clip_ = clip;
  scope_ = Scope::new_target_scope(context_.mc, scope_, scope_object);
}

Result<void> set_target(Activation& activation, AvmString path) {
  Context& context = activation.context();
  DisplayHost& host = context.display;
  const DisplayHandle base = activation.base_clip();
  const DisplayHandle root = host.avm1_root(base).value_or(base);
  std::optional<DisplayHandle> target;
  if (path.is_empty()) {
    target = base;
  } else {
    const auto object = OSTREL_TRY(
        activation.resolve_target_path(root, avm1_object_or_new(context, base), path, true, false));
    const auto display = object ? object->as_display_object() : std::nullopt;
    // A removed base clip makes every non-empty path fail, even one that resolved.
    if (display && !host.is_avm1_removed(base)) {
      target = display;
    } else {
      base::log::warn(kTimelineControlLog, "SetTarget failed: {} not found", path.display());
    }
  }
  if (target && host.is_avm1_removed(*target)) target.reset();
  // Without a target the activation has no target clip, yet names still resolve against the root's
  // object.
  activation.retarget(target, avm1_object_or_new(context, target ? *target : root));
  return {};
}

namespace globals::movie_clip {

Result<void> goto_frame(Activation& activation, DisplayHandle clip, Value frame, bool stop, std::uint16_t scene_bias) {
  DisplayHost& host = activation.context().display;
  std::int32_t number = 0;
  // Whole numbers skip the text route; 4294967297 wraps to 1. A fraction or NaN is handled as
  // text.
  if (frame.is_number() && std::trunc(frame.as_number_unchecked()) == frame.as_number_unchecked()) {
    number = frame_number_of(frame.as_number_unchecked());
  } else {
    const AvmString text = OSTREL_TRY(frame.to_string(activation));
    // The text may name another clip: "/a/b:c" seeks frame c of clip /a/b.
    const auto split = OSTREL_TRY(activation.resolve_variable_path(clip, text));
    if (!split) return {};
    const auto target = split->first.as_display_object();
    if (!target || host.kind(*target) != DisplayObjectKind::MovieClip) return {};
    clip = *target;
    const wstr::WStr part = split->second.as_wstr();
    // Numbers are tried before labels, so a label that reads as a number is not reached.
    if (const auto parsed = part.parse_f64()) {
      number = frame_number_of(*parsed);
    } else if (const auto labelled = host.frame_label_to_number(clip, part)) {
      number = *labelled;
    } else {
      return {};
    }
  }
  // Added in 64 bits, so 2147483647 plus a bias of 5 is capped at 2147483647 instead of
  // overflowing. A sum of zero or less is ignored.
  const std::int64_t biased = std::min<std::int64_t>(std::int64_t{number} + scene_bias,
                                                     std::numeric_limits<std::int32_t>::max());
  if (biased <= 0) return {};
  host.seek_frame(clip, static_cast<std::int32_t>(biased), stop);
  return {};
}

}  // namespace globals::movie_clip

}  // namespace kestrune::avm1
