// Actions that talk to the player: Trace, GetTime, RandomNumber,
// ToggleQuality, and the handler of unknown actions.
#include <chrono>

#include <fmt/ranges.h>

#include "action_handlers.hpp"
#include "base/log.hpp"
#include "core/avm1/coercion.hpp"

namespace kestrune::avm1::actions {

// Handlers that pass work to the player or its context and go straight on to the next action.
// Trace and RandomNumber take their operand from the stack, GetTime and RandomNumber push a
// number, and the other two leave the stack alone. GetTime also changes the shared timing record,
// so its answer depends on earlier calls as well as on the clock.
template <>
Result<FrameControl> handle<ActionKind::Trace>(Activation& activation, const Action&, CodeCursor&) {
  const Value v = activation.pop();
  std::string text;
  std::optional<Error> failure;
  if (v.is_undefined()) {
    text = "undefined";
  } else if (auto s = v.to_string(activation)) {
    text = s->as_wstr().to_utf8_lossy().into_string();
  } else {
    text = "[type Object]";
    // Held back until the placeholder text has been traced; only then does the error end the
    // action.
    failure = std::move(s).error();
  }
  for (char& c : text)
    if (c == '\r') c = '\n';
  activation.context().player.avm_trace(text);
  if (failure) return std::unexpected(std::move(*failure));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::GetTime>(Activation& activation, const Action&, CodeCursor&) {
  ScriptTiming& timing = activation.context().timing;
  // A script polling the time within one frame still sees it move.
  ++timing.get_time_count;
  // The offset first grows on call 20, then on calls 25, 30 and so on, one millisecond each time.
  if (timing.get_time_count >= 20 && timing.get_time_count % 5 == 0) ++timing.time_offset_ms;
  const auto elapsed = activation.context().clock.now() - timing.player_created;
  const auto millis = static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  // Added in 32 bits, so the sum wraps to 0 after 4294967295 before it becomes a double.
  activation.push(Value(static_cast<double>(static_cast<std::uint32_t>(timing.time_offset_ms + millis))));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::RandomNumber>(Activation& activation, const Action&, CodeCursor&) {
  const std::int32_t max = f64_to_saturating_i32(OSTREL_TRY(activation.pop().to_number(activation)));
  double result = 0;
  // Zero and negative limits push 0 without drawing a number; a limit of 5 gives 0 to 4.
  if (max > 0) {
    result = activation.context().rng.random(activation.context().clock) % static_cast<std::uint32_t>(max);
  }
  activation.push(Value(result));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::ToggleQuality>(Activation& activation, const Action&, CodeCursor&) {
  activation.context().player.toggle_quality();
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::Unknown>(Activation&, const Action& action, CodeCursor&) {
  const auto& unknown = action.as<swf::avm1::types::Unknown>();
  base::log::error("kestrune_core::avm1::activation", "Unknown AVM1 opcode: Unknown {{ opcode: {}, data: [{}] }}",
                   unknown.code, fmt::join(unknown.data, ", "));
  return FrameControl::next();
}

}  // namespace kestrune::avm1::actions
