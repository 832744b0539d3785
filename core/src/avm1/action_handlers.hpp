#pragma once
// The action handlers: handle<Kind> for every action kind of the opcode
// table (swf/avm1/action_code.hpp), which also gives the kinds, the reader's
// decoding and the listing. The declarations below and the dispatch table in
// action_table.cpp are made from that table, so a new action is its row there
// and its handler's definition; a kind without a definition fails to link.
#include <array>
#include <cmath>
#include <cstdint>

#include "core/avm1/activation.hpp"
#include "swf/avm1/action_code.hpp"

namespace kestrune::avm1::actions {

using swf::avm1::ActionKind;
using Action = swf::avm1::types::Action;
using Handler = Result<FrameControl> (*)(Activation&, const Action&, CodeCursor&);

// Only the specializations declared below exist: one per kind.
template <ActionKind K>
Result<FrameControl> handle(Activation& activation, const Action& action, CodeCursor& cursor);

// The remainder of Modulo (fmod): two positive integers below 2^31, as loop
// counters are, without the library call.
inline double modulo(double left, double right) {
  constexpr double kLimit = 2147483648.0;
  if (left > 0 && right > 0 && left < kLimit && right < kLimit) {
    const auto l = static_cast<std::int32_t>(left);
    const auto r = static_cast<std::int32_t>(right);
    if (l == left && r == right) return static_cast<double>(l % r);
  }
  return std::fmod(left, right);
}

// Value::to_string and coerce_to_object without the call for the values
// member actions mostly meet (a string name, an object).
inline Result<AvmString> name_of(Activation& activation, Value value) {
  if (value.is_string()) [[likely]]
    return value.as_string_unchecked();
  return value.to_string(activation);
}
inline Result<Object> object_of(Activation& activation, Value value) {
  if (value.is_object()) [[likely]]
    return value.as_object_unchecked();
  return value.coerce_to_object(activation);
}

// Concatenation for the string-building actions; a string past the engine's
// limit would end the process, so it stops the movie's scripts instead.
Result<AvmString> concat_strings(Activation& activation, AvmString left, AvmString right);

// The operands CallMethod and NewMethod pop: the receiver, the method's name
// (empty for the receiver itself) and the arguments. None when the receiver is
// undefined or null; the action then pushes undefined.
struct MethodOperands {
  Object object;
  AvmString name;
  CallArguments args;
};
Result<std::optional<MethodOperands>> pop_method_operands(Activation& activation);

// What a call answers after it pushed its result: the action list ends when
// the call unloaded the clip the code runs on.
FrameControl after_call(Activation& activation);

// A Push of exactly a count written in the code and a constant-pool entry,
// followed by the CallFunction that pops them, as compilers write a call of
// a function by name: whether the decoded Push is one (its CallFunction
// linked after it).
inline bool pushes_call(const DecodedAction& push) {
  return push.ready_count == 2 && push.ready_push[1].kind == ReadyPushValue::Kind::Pool &&
         push.ready_push[0].kind == ReadyPushValue::Kind::Constant && push.after != nullptr &&
         push.after->action.kind == ActionKind::CallFunction;
}
// Runs such a Push and its CallFunction as one step, the count and the name
// never passing through the stack, when the pool entry is a string and the
// counter passes no check within the step (`last` is then the
// CallFunction); else runs the Push alone.
Result<FrameControl> call_pushed(Activation& activation, const DecodedAction& push, const DecodedAction*& last);

#define OSTREL_AVM1_DECLARE_HANDLER(name, ...) \
  template <>                                  \
  Result<FrameControl> handle<ActionKind::name>(Activation&, const Action&, CodeCursor&);
OSTREL_AVM1_ACTIONS(OSTREL_AVM1_DECLARE_HANDLER)
OSTREL_AVM1_DECLARE_HANDLER(Unknown)
#undef OSTREL_AVM1_DECLARE_HANDLER

// The handler of each kind, by kind.
extern const std::array<Handler, swf::avm1::KNOWN_ACTION_COUNT + 1> kHandlers;
inline Handler handler_of(ActionKind kind) { return kHandlers[static_cast<std::size_t>(kind)]; }

// Pushes the values of a Push action (which cannot fail).
void push_values(Activation& activation, const swf::avm1::types::Push& push);
// Pushes one value of a Push by the full rule (the run loop's own form takes
// the common kinds first).
void push_value(Activation& activation, const swf::avm1::types::PushValue& value);
// Moves the reader by a branch offset (Jump, If). A target outside the code
// slice ends the code like one past its end (never runs the bytes of other
// tags).
inline void branch(CodeCursor& cursor, std::int16_t offset) {
  const auto start = static_cast<std::int64_t>(cursor.code.start());
  const auto target = start + static_cast<std::int64_t>(cursor.reader.position()) + offset;
  if (target < start || target >= static_cast<std::int64_t>(cursor.code.end())) {
    cursor.reader.seek(cursor.code.len());
    return;
  }
  cursor.reader.seek(static_cast<std::size_t>(target - start));
}

}  // namespace kestrune::avm1::actions
