#pragma once
// The AVM1 action codes, from one table (name, code), in alphabetical order of
// the names. From it come ActionCode (each value is its code), ActionKind (the
// kinds of a decoded action in the same order, Unknown last), the code-to-kind
// lookup and the names used in messages ("Unknown(200)" for an unknown code).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace swf::avm1 {

#define OSTREL_AVM1_ACTIONS(X) \
  X(Add, 0x0A)                 \
  X(Add2, 0x47)                \
  X(And, 0x10)                 \
  X(AsciiToChar, 0x33)         \
  X(BitAnd, 0x60)              \
  X(BitLShift, 0x63)           \
  X(BitOr, 0x61)               \
  X(BitRShift, 0x64)           \
  X(BitURShift, 0x65)          \
  X(BitXor, 0x62)              \
  X(Call, 0x9E)                \
  X(CallFunction, 0x3D)        \
  X(CallMethod, 0x52)          \
  X(CastOp, 0x2B)              \
  X(CharToAscii, 0x32)         \
  X(CloneSprite, 0x24)         \
  X(ConstantPool, 0x88)        \
  X(Decrement, 0x51)           \
  X(DefineFunction, 0x9B)      \
  X(DefineFunction2, 0x8E)     \
  X(DefineLocal, 0x3C)         \
  X(DefineLocal2, 0x41)        \
  X(Delete, 0x3A)              \
  X(Delete2, 0x3B)             \
  X(Divide, 0x0D)              \
  X(End, 0x00)                 \
  X(EndDrag, 0x28)             \
  X(Enumerate, 0x46)           \
  X(Enumerate2, 0x55)          \
  X(Equals, 0x0E)              \
  X(Equals2, 0x49)             \
  X(Extends, 0x69)             \
  X(GetMember, 0x4E)           \
  X(GetProperty, 0x22)         \
  X(GetTime, 0x34)             \
  X(GetUrl, 0x83)              \
  X(GetUrl2, 0x9A)             \
  X(GetVariable, 0x1C)         \
  X(GotoFrame, 0x81)           \
  X(GotoFrame2, 0x9F)          \
  X(GotoLabel, 0x8C)           \
  X(Greater, 0x67)             \
  X(If, 0x9D)                  \
  X(ImplementsOp, 0x2C)        \
  X(Increment, 0x50)           \
  X(InitArray, 0x42)           \
  X(InitObject, 0x43)          \
  X(InstanceOf, 0x54)          \
  X(Jump, 0x99)                \
  X(Less, 0x0F)                \
  X(Less2, 0x48)               \
  X(MBAsciiToChar, 0x37)       \
  X(MBCharToAscii, 0x36)       \
  X(MBStringExtract, 0x35)     \
  X(MBStringLength, 0x31)      \
  X(Modulo, 0x3F)              \
  X(Multiply, 0x0C)            \
  X(NewMethod, 0x53)           \
  X(NewObject, 0x40)           \
  X(NextFrame, 0x04)           \
  X(Not, 0x12)                 \
  X(Or, 0x11)                  \
  X(Play, 0x06)                \
  X(Pop, 0x17)                 \
  X(PreviousFrame, 0x05)       \
  X(Push, 0x96)                \
  X(PushDuplicate, 0x4C)       \
  X(RandomNumber, 0x30)        \
  X(RemoveSprite, 0x25)        \
  X(Return, 0x3E)              \
  X(SetMember, 0x4F)           \
  X(SetProperty, 0x23)         \
  X(SetTarget, 0x8B)           \
  X(SetTarget2, 0x20)          \
  X(SetVariable, 0x1D)         \
  X(StackSwap, 0x4D)           \
  X(StartDrag, 0x27)           \
  X(Stop, 0x07)                \
  X(StopSounds, 0x09)          \
  X(StoreRegister, 0x87)       \
  X(StrictEquals, 0x66)        \
  X(StringAdd, 0x21)           \
  X(StringEquals, 0x13)        \
  X(StringExtract, 0x15)       \
  X(StringGreater, 0x68)       \
  X(StringLength, 0x14)        \
  X(StringLess, 0x29)          \
  X(Subtract, 0x0B)            \
  X(TargetPath, 0x45)          \
  X(Throw, 0x2A)               \
  X(ToInteger, 0x18)           \
  X(ToNumber, 0x4A)            \
  X(ToString, 0x4B)            \
  X(ToggleQuality, 0x08)       \
  X(Trace, 0x26)               \
  X(Try, 0x8F)                 \
  X(TypeOf, 0x44)              \
  X(WaitForFrame, 0x8A)        \
  X(WaitForFrame2, 0x8D)       \
  X(With, 0x94)

// A known action code; the value is the code byte.
enum class ActionCode : std::uint8_t {
#define OSTREL_AVM1_ACTION_CODE(name, code) name = code,
  OSTREL_AVM1_ACTIONS(OSTREL_AVM1_ACTION_CODE)
#undef OSTREL_AVM1_ACTION_CODE
};

// The kind of a decoded action: one per known code in the table's order, then
// Unknown for every other code.
enum class ActionKind : std::uint8_t {
#define OSTREL_AVM1_ACTION_KIND(name, code) name,
  OSTREL_AVM1_ACTIONS(OSTREL_AVM1_ACTION_KIND)
#undef OSTREL_AVM1_ACTION_KIND
      Unknown,
};

inline constexpr std::size_t KNOWN_ACTION_COUNT = static_cast<std::size_t>(ActionKind::Unknown);

// The known code of a byte, or none.
std::optional<ActionCode> action_code_from_u8(std::uint8_t code);
// The kind a code byte decodes to (Unknown for an unknown code).
ActionKind action_kind_of(std::uint8_t code);
// The code byte of a known kind. Unknown has no code of its own.
std::uint8_t action_kind_code(ActionKind kind);
// "Push", or "Unknown" for the Unknown kind.
std::string_view action_kind_name(ActionKind kind);
// The name of a code byte as messages show it: "Push", or "Unknown(200)".
std::string action_code_name(std::uint8_t code);

}  // namespace swf::avm1
