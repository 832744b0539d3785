// Timeline control: Play, Stop, NextFrame, PreviousFrame, GotoFrame,
// GotoLabel, GotoFrame2, SetTarget, SetTarget2 and WaitForFrame2. A wrong
// target is reported and the action list goes on.
#include <cmath>
#include <limits>

#include "action_handlers.hpp"
#include "base/log.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/timeline_control.hpp"

namespace kestrune::avm1::actions {

namespace {

// Playhead actions find their clip, check that it is a movie clip, and hand the change to the
// display host. Most do so through movie_clip_target, which logs a wrong target and returns
// nothing, so the handler just moves on. SetTarget and SetTarget2 change the target clip that the
// other handlers read, so their effect lasts into later actions. WaitForFrame2 instead moves the
// code cursor, passing over actions when a frame has not been loaded.
constexpr std::string_view kTimelineLog = "kestrune_core::avm1::activation";

// The target clip when it is a movie clip; otherwise "{action}: Invalid
// target" (no target) or "{action}: Target is not a MovieClip".
std::optional<DisplayHandle> movie_clip_target(Activation& activation, std::string_view action,
                                               base::log::Level level = base::log::Level::Warn) {
  const auto target = activation.target_clip();
  // Tested first because the kind check below needs a handle to ask about.
  if (!target) {
    base::log::log(level, kTimelineLog, "{}: Invalid target", action);
    return std::nullopt;
  }
  if (activation.context().display.kind(*target) != DisplayObjectKind::MovieClip) {
    base::log::log(level, kTimelineLog, "{}: Target is not a MovieClip", action);
    return std::nullopt;
  }
  return target;
}

}  // namespace

template <>
Result<FrameControl> handle<ActionKind::Play>(Activation& activation, const Action&, CodeCursor&) {
  if (const auto clip = movie_clip_target(activation, "Play"))
    activation.context().display.play(activation.mc(), *clip);
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::Stop>(Activation& activation, const Action&, CodeCursor&) {
  if (const auto clip = movie_clip_target(activation, "Stop"))
    activation.context().display.stop(activation.mc(), *clip);
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::NextFrame>(Activation& activation, const Action&, CodeCursor&) {
  if (const auto clip = movie_clip_target(activation, "NextFrame")) {
    DisplayHost& host = activation.context().display;
    const std::uint16_t frame = host.current_frame(*clip);
    // On the last frame nothing happens: in a ten-frame clip, 9 goes to 10 and 10 stays, with no
    // wrap to frame 1.
    if (frame < host.total_frames(*clip)) host.seek_frame(*clip, frame + 1, true);
  }
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::PreviousFrame>(Activation& activation, const Action&, CodeCursor&) {
  if (const auto clip = movie_clip_target(activation, "PrevFrame")) {
    DisplayHost& host = activation.context().display;
    const std::uint16_t frame = host.current_frame(*clip);
    // Frame 1 has nothing before it, so the clip stays put and frame 0 is never asked for.
    if (frame >= 2) host.seek_frame(*clip, frame - 1, true);
  }
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::GotoFrame>(Activation& activation, const Action& action, CodeCursor&) {
  if (const auto clip = movie_clip_target(activation, "GotoFrame failed", base::log::Level::Error)) {
    // The record counts frames from 0 and the host from 1, so a stored 0 seeks frame 1. Widening
    // comes before the addition.
    const std::int32_t frame = std::int32_t{action.as<swf::avm1::types::GotoFrame>().frame} + 1;
    activation.context().display.seek_frame(*clip, frame, true);
  }
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::GotoLabel>(Activation& activation, const Action& action, CodeCursor&) {
  if (const auto clip = movie_clip_target(activation, "GoToLabel")) {
    const AvmString label = activation.decode_string(action.as<swf::avm1::types::GotoLabel>().label);
    DisplayHost& host = activation.context().display;
    // An unknown label is only logged, and the clip keeps its current frame.
    if (const auto frame = host.frame_label_to_number(*clip, label.as_wstr())) {
      host.seek_frame(*clip, *frame, true);
    } else {
      base::log::warn(kTimelineLog, "GoToLabel: Frame label '{}' not found", label.display());
    }
  }
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::GotoFrame2>(Activation& activation, const Action& action, CodeCursor&) {
  const auto& goto_frame2 = action.as<swf::avm1::types::GotoFrame2>();
  // Without a target clip this falls back to the root, where the other playhead actions log an
  // invalid target and do nothing.
  const DisplayHandle clip = activation.target_clip_or_root();
  if (activation.context().display.kind(clip) != DisplayObjectKind::MovieClip) {
    // The frame value stays on the stack.
    base::log::warn(kTimelineLog, "GotoFrame2: Target is not a MovieClip");
    return FrameControl::next();
  }
  const Value frame = activation.pop();
  OSTREL_TRY(
      globals::movie_clip::goto_frame(activation, clip, frame, !goto_frame2.set_playing, goto_frame2.scene_bias));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::SetTarget>(Activation& activation, const Action& action, CodeCursor&) {
  const AvmString path = activation.decode_string(action.as<swf::avm1::types::SetTarget>().target);
  OSTREL_TRY(set_target(activation, path));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::SetTarget2>(Activation& activation, const Action&, CodeCursor&) {
  // Popped before any branch, so the stack loses one value even when the base clip is gone.
  const Value target = activation.pop();
  const DisplayHandle base = activation.base_clip();
  // With the base clip removed, the target is cleared and the popped value is never converted, so
  // no script code runs for it.
  if (activation.context().display.is_avm1_removed(base)) {
    activation.set_target_clip(std::nullopt);
    return FrameControl::next();
  }
  // Only undefined takes the path below; null is converted to text and used as a path.
  if (!target.is_undefined()) {
    const AvmString path = OSTREL_TRY(target.to_string(activation));
    OSTREL_TRY(set_target(activation, path));
    return FrameControl::next();
  }
  // From SWF 7 an undefined target leaves no target clip at all.
  const std::optional<DisplayHandle> clip = activation.swf_version() <= 6 ? std::optional<DisplayHandle>(base)
                                                                          : std::nullopt;
  // The base clip's object is passed in both cases, and only the clip differs: the base clip up to
  // SWF 6, none from SWF 7.
  activation.retarget(clip, avm1_object_or_new(activation.context(), base));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::WaitForFrame2>(Activation& activation, const Action& action,
                                                       CodeCursor& cursor) {
  const Value value = activation.pop();
  // Stays 0 for text that is not a finite whole number. Frame 0 never causes a skip below, since
  // no loaded count is under 0.
  double number = 0;
  // A whole number is used directly. Other values go through their text, where "7" gives 7, while
  // 2.5 fails the whole-number test again and leaves 0.
  if (value.is_number() && std::trunc(value.as_number_unchecked()) == value.as_number_unchecked()) {
    number = value.as_number_unchecked();
  } else {
    const AvmString text = OSTREL_TRY(value.to_string(activation));
    const auto parsed = text.as_wstr().parse_f64();
    if (parsed && std::isfinite(*parsed) && std::trunc(*parsed) == *parsed) number = *parsed;
  }
  const auto frame = static_cast<std::int32_t>(f64_to_wrapping_u32(number));
  // Frames from 16,002 on are never waited for; the least number stands for
  // the greatest here.
  const std::int32_t compared = frame == std::numeric_limits<std::int32_t>::min()
                                    ? std::numeric_limits<std::int32_t>::max()
                                    : frame;
  // Such frames skip the actions at once, without a look at the target. The value 2147483648 wraps
  // to the least number, is compared as the greatest, and so skips too.
  bool skip = compared >= 16002;
  if (!skip) {
    // With no target, or one that is not a movie clip, skip stays false and the following actions
    // run.
    if (const auto target = activation.target_clip()) {
      DisplayHost& host = activation.context().display;
      if (host.kind(*target) == DisplayObjectKind::MovieClip) {
        // The cap keeps a frame past the end from being waited for forever: frame 50 of a
        // ten-frame clip needs 10 loaded. A frame of -1 becomes 65535 in 16 bits, so it needs the
        // whole clip.
        const auto wanted = std::min(host.total_frames(*target), static_cast<std::uint16_t>(frame));
        skip = host.frames_loaded(*target) < wanted;
      }
    }
  }
  // The reader is moved past the given number of actions, so the list resumes after them.
  if (skip) Activation::skip_actions(cursor.reader, action.as<swf::avm1::types::WaitForFrame2>().num_actions_to_skip);
  return FrameControl::next();
}

}  // namespace kestrune::avm1::actions
