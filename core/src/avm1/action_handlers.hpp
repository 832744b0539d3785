#pragma once
// The action handlers: handle<Kind> for every action kind of the opcode
// table (swf/avm1/action_code.hpp), which also gives the kinds, the reader's
// decoding and the listing. The dispatch table in action_table.cpp is made
// from the same table, so a new action is one specialization here and its
// definition.
#include <array>
#include <cmath>
#include <cstdint>

#include "core/avm1/activation.hpp"
#include "swf/avm1/action_code.hpp"

namespace kestrune::avm1::actions {

using swf::avm1::ActionKind;
using Action = swf::avm1::types::Action;
using Handler = Result<FrameControl> (*)(Activation&, const Action&, CodeCursor&);

// Kinds whose handlers are not built yet log that and go on.
Result<FrameControl> not_built(Activation& activation, const Action& action);

template <ActionKind K>
Result<FrameControl> handle(Activation& activation, const Action& action, CodeCursor&) {
  return not_built(activation, action);
}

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

// The handlers that address clips by target: timeline control, sprites,
// drag, properties and URLs.
#define OSTREL_AVM1_CLIP_ACTIONS(X)                                                                        \
  X(Play) X(Stop) X(NextFrame) X(PreviousFrame) X(GotoFrame) X(GotoLabel) X(GotoFrame2) X(SetTarget)        \
  X(SetTarget2) X(WaitForFrame2) X(RemoveSprite) X(StartDrag) X(GetProperty) X(SetProperty) X(GetUrl)     \
  X(GetUrl2)

// The built handlers, one line each.
#define OSTREL_AVM1_BUILT_ACTIONS(X)                                                                       \
  X(End) X(EndDrag) X(If) X(Jump) X(Pop) X(Return) X(StopSounds) X(Throw) X(WaitForFrame) X(Push)          \
  X(PushDuplicate) X(StackSwap) X(StoreRegister) X(ConstantPool) X(ToNumber) X(ToString) X(ToInteger)      \
  X(TypeOf) X(StringAdd) X(StringEquals) X(StringLess) X(StringGreater) X(StringLength) X(MBStringLength)   \
  X(StringExtract) X(MBStringExtract) X(CharToAscii) X(MBCharToAscii) X(AsciiToChar) X(MBAsciiToChar)      \
  X(Trace) X(GetTime) X(RandomNumber) X(ToggleQuality) X(Unknown) X(Add) X(Add2) X(Subtract) X(Multiply)     \
  X(Divide) X(Modulo) X(Increment) X(Decrement) X(Equals) X(Equals2) X(StrictEquals) X(Less) X(Less2)      \
  X(Greater) X(And) X(Or) X(Not) X(BitAnd) X(BitOr) X(BitXor) X(BitLShift) X(BitRShift) X(BitURShift)     \
  X(CastOp) X(DefineFunction) X(DefineFunction2) X(CallFunction) X(CallMethod) X(Try) X(With)            \
  X(GetVariable) X(SetVariable) X(DefineLocal) X(DefineLocal2) X(GetMember) X(SetMember) X(InitArray)       \
  X(InitObject) X(NewObject) X(NewMethod) X(InstanceOf) X(Extends) X(Delete) X(Delete2) X(Enumerate)    \
  X(Enumerate2) X(ImplementsOp) X(TargetPath) X(Call)

#define OSTREL_AVM1_DECLARE_HANDLER(name) \
  template <>                               \
  Result<FrameControl> handle<ActionKind::name>(Activation&, const Action&, CodeCursor&);
OSTREL_AVM1_BUILT_ACTIONS(OSTREL_AVM1_DECLARE_HANDLER)
OSTREL_AVM1_CLIP_ACTIONS(OSTREL_AVM1_DECLARE_HANDLER)
#undef OSTREL_AVM1_DECLARE_HANDLER

// CloneSprite (actions_clone_sprite.cpp).
template <>
Result<FrameControl> handle<ActionKind::CloneSprite>(Activation&, const Action&, CodeCursor&);

// The handler of each kind, by kind.
extern const std::array<Handler, swf::avm1::KNOWN_ACTION_COUNT + 1> kHandlers;
inline Handler handler_of(ActionKind kind) { return kHandlers[static_cast<std::size_t>(kind)]; }

// Pushes the values of a Push action (which cannot fail).
void push_values(Activation& activation, const swf::avm1::types::Push& push);
// Moves the reader by a branch offset (Jump, If).
void branch(CodeCursor& cursor, std::int16_t offset);

}  // namespace kestrune::avm1::actions
