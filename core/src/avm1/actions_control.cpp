// The actions the dispatcher carries out itself: ends, jumps, Pop, Return,
// Throw, WaitForFrame and the two player calls.
#include "action_handlers.hpp"

namespace kestrune::avm1::actions {

// Pops nothing: unlike Return, the code ends without handing a value from the stack to its caller.
template <>
Result<FrameControl> handle<ActionKind::End>(Activation&, const Action&, CodeCursor&) {
  return FrameControl::return_implicit();
}

template <>
Result<FrameControl> handle<ActionKind::EndDrag>(Activation& activation, const Action&, CodeCursor&) {
  activation.context().player.end_drag();
  return FrameControl::next();
}

// The condition is popped whether or not the jump is taken, so both paths leave the stack equally
// deep. A taken jump only moves the reader, hence next() in either case.
template <>
Result<FrameControl> handle<ActionKind::If>(Activation& activation, const Action& action, CodeCursor& cursor) {
  if (activation.pop().as_bool(activation.swf_version())) branch(cursor, action.as<swf::avm1::types::If>().offset);
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::Jump>(Activation&, const Action& action, CodeCursor& cursor) {
  branch(cursor, action.as<swf::avm1::types::Jump>().offset);
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::Pop>(Activation& activation, const Action&, CodeCursor&) {
  activation.pop();
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::Return>(Activation& activation, const Action&, CodeCursor&) {
  return FrameControl::return_explicit(activation.pop());
}

template <>
Result<FrameControl> handle<ActionKind::StopSounds>(Activation& activation, const Action&, CodeCursor&) {
  activation.context().player.stop_sounds();
  return FrameControl::next();
}

// The popped value leaves as the error of the Result, not as a FrameControl.
template <>
Result<FrameControl> handle<ActionKind::Throw>(Activation& activation, const Action&, CodeCursor&) {
  return std::unexpected(Error::thrown(activation.pop()));
}

template <>
Result<FrameControl> handle<ActionKind::WaitForFrame>(Activation& activation, const Action& action,
                                                      CodeCursor& cursor) {
  const auto& wait = action.as<swf::avm1::types::WaitForFrame>();
  // Above 16000 the skip happens whatever is loaded, even without a target clip; otherwise a
  // missing target or one that is no MovieClip skips nothing.
  bool skip = wait.frame > 16000;
  if (!skip) {
    if (auto target = activation.target_clip(); target) {
      DisplayHost& host = activation.context().display;
      if (host.kind(*target) == DisplayObjectKind::MovieClip) {
        // Capped at the clip's length, as a frame past the end could never load: frame 50 of a
        // 10-frame clip wants 10, so 9 loaded frames skip and 10 do not.
        const std::uint16_t wanted = std::min(wait.frame, host.total_frames(*target));
        skip = host.frames_loaded(*target) < wanted;
      }
    }
  }
  if (skip) Activation::skip_actions(cursor.reader, wait.num_actions_to_skip);
  return FrameControl::next();
}

}  // namespace kestrune::avm1::actions
