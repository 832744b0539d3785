#pragma once
// The engine's own operations, from one table: (name, operand layout, values
// popped, values pushed, can throw). The verifier translates ABC code into
// them, the interpreter switches on them and the printer lists them. The
// numbering is the table's order and is shared by every stage, so entries
// are only ever appended in their fixed places.
//
// Stack effects: kVaries where the count depends on the operands (argument
// counts, run-time multiname parts).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/avm2/method.hpp"
#include "gc/gc.hpp"

namespace kestrune::avm2 {

class Class;
class MultinameRecord;
class Script;

// What the operands of an operation are and where the Op keeps them.
enum class OpOperands : std::uint8_t {
  None,
  Argc,        // a: argument count
  Count,       // a: element or pair count
  Reg,         // a: register
  TwoRegs,     // a: object register, index: index register
  Int,         // a: i32 bits
  Uint,        // a: u32
  Double,      // index: f64 bits
  Line,        // a: line number
  Target,      // index: op index
  Slot,        // index: slot index, ref.object: the multiname it was resolved from, or null
  ArgcSlot,    // a: argument count, index: slot index, ref.object: as Slot
  Scope,       // index: scope index
  Handler,     // index: exception-table index
  DispArgc,    // a: argument count, index: dispatch id, flag: push the result, ref.object: as Slot
  NativeArgc,  // a: argument count, ref.native, flag: push the result
  Mn,          // ref.object: multiname record
  MnArgc,      // a: argument count, ref.object: multiname record
  Class,       // ref.object: class
  OptClass,    // ref.object: class or null; a (ReturnValue): the class's unchanged_tag
  Method,      // ref.object: method
  MethodArgc,  // a: argument count, ref.object: method
  String,      // index: string-table index of the VerifiedInfo
  Namespace,   // index: namespace-table index of the VerifiedInfo
  Script,      // ref.object: script
  Table,       // index: lookup-switch table of the VerifiedInfo
  Debug,       // index: string-table index, a: register, flag: debug type non-zero
  RegIntTarget,  // b: register, a: i32 bits, index: op index, flag: jumps when the comparison holds
  IntToReg,      // a: i32 bits, flag: push the result, else b: the register it is stored in
};

inline constexpr std::int8_t kVaries = -1;

#define OSTREL_AVM2_OPERATIONS(X)                    \
  X(Add, None, 2, 1, true)                           \
  X(AddI, None, 2, 1, true)                          \
  X(ApplyType, Argc, kVaries, 1, true)               \
  X(AsType, Class, 1, 1, false)                      \
  X(AsTypeLate, None, 2, 1, true)                    \
  X(BitAnd, None, 2, 1, true)                        \
  X(BitNot, None, 1, 1, true)                        \
  X(BitOr, None, 2, 1, true)                         \
  X(BitXor, None, 2, 1, true)                        \
  X(Bkpt, None, 0, 0, false)                         \
  X(BkptLine, Line, 0, 0, false)                     \
  X(Call, Argc, kVaries, 1, true)                    \
  X(CallMethod, DispArgc, kVaries, kVaries, true)    \
  X(CallNative, NativeArgc, kVaries, kVaries, false) \
  X(CallProperty, MnArgc, kVaries, 1, true)          \
  X(CallPropLex, MnArgc, kVaries, 1, true)           \
  X(CallPropVoid, MnArgc, kVaries, 0, true)          \
  X(CallStatic, MethodArgc, kVaries, 1, true)        \
  X(CallSuper, MnArgc, kVaries, 1, true)             \
  X(CheckFilter, None, 1, 1, true)                   \
  X(Coerce, Class, 1, 1, true)                       \
  X(CoerceSwapPop, Class, 2, 1, true)                \
  X(CoerceA, None, 0, 0, false)                      \
  X(CoerceB, None, 1, 1, false)                      \
  X(CoerceD, None, 1, 1, true)                       \
  X(CoerceDSwapPop, None, 2, 1, true)                \
  X(CoerceI, None, 1, 1, true)                       \
  X(CoerceISwapPop, None, 2, 1, true)                \
  X(CoerceO, None, 1, 1, false)                      \
  X(CoerceS, None, 1, 1, true)                       \
  X(CoerceU, None, 1, 1, true)                       \
  X(CoerceUSwapPop, None, 2, 1, true)                \
  X(Construct, Argc, kVaries, 1, true)               \
  X(ConstructProp, MnArgc, kVaries, 1, true)         \
  X(ConstructSlot, ArgcSlot, kVaries, 1, true)       \
  X(ConstructSuper, Argc, kVaries, 0, true)          \
  X(ConvertO, None, 1, 1, true)                      \
  X(ConvertS, None, 1, 1, true)                      \
  X(Debug, Debug, 0, 0, false)                       \
  X(DebugFile, String, 0, 0, false)                  \
  X(DebugLine, Line, 0, 0, false)                    \
  X(DecLocal, Reg, 0, 0, true)                       \
  X(DecLocalI, Reg, 0, 0, true)                      \
  X(Decrement, None, 1, 1, true)                     \
  X(DecrementI, None, 1, 1, true)                    \
  X(DeleteProperty, Mn, kVaries, 1, true)            \
  X(Divide, None, 2, 1, true)                        \
  X(Dup, None, 1, 2, false)                          \
  X(Dxns, String, 0, 0, false)                       \
  X(DxnsLate, None, 1, 0, true)                      \
  X(Equals, None, 2, 1, true)                        \
  X(EscXAttr, None, 1, 1, true)                      \
  X(EscXElem, None, 1, 1, true)                      \
  X(FindDef, Mn, 0, 1, true)                         \
  X(FindProperty, Mn, kVaries, 1, true)              \
  X(FindPropStrict, Mn, kVaries, 1, true)            \
  X(GetDescendants, Mn, kVaries, 1, true)            \
  X(GetLocal, Reg, 0, 1, false)                      \
  X(GetOuterScope, Scope, 0, 1, false)               \
  X(GetPropertyStatic, Mn, 1, 1, true)               \
  X(GetPropertyFast, Mn, 2, 1, true)                 \
  X(GetProperty, Mn, kVaries, 1, true)               \
  X(GetScopeObject, Scope, 0, 1, false)              \
  X(GetScriptGlobals, Script, 0, 1, true)            \
  X(GetSlot, Slot, 1, 1, true)                       \
  X(GetSuper, Mn, kVaries, 1, true)                  \
  X(GreaterEquals, None, 2, 1, true)                 \
  X(GreaterThan, None, 2, 1, true)                   \
  X(HasNext, None, 2, 1, true)                       \
  X(HasNext2, TwoRegs, 0, 1, true)                   \
  X(IfFalse, Target, 1, 0, false)                    \
  X(IfTrue, Target, 1, 0, false)                     \
  X(In, None, 2, 1, true)                            \
  X(IncLocal, Reg, 0, 0, true)                       \
  X(IncLocalI, Reg, 0, 0, true)                      \
  X(Increment, None, 1, 1, true)                     \
  X(IncrementI, None, 1, 1, true)                    \
  X(InitProperty, Mn, kVaries, 0, true)              \
  X(InstanceOf, None, 2, 1, true)                    \
  X(IsType, Class, 1, 1, false)                      \
  X(IsTypeLate, None, 2, 1, true)                    \
  X(Jump, Target, 0, 0, false)                       \
  X(Kill, Reg, 0, 0, false)                          \
  X(LessEquals, None, 2, 1, true)                    \
  X(LessThan, None, 2, 1, true)                      \
  X(Lf32, None, 1, 1, true)                          \
  X(Lf64, None, 1, 1, true)                          \
  X(Li16, None, 1, 1, true)                          \
  X(Li32, None, 1, 1, true)                          \
  X(Li8, None, 1, 1, true)                           \
  X(LookupSwitch, Table, 1, 0, false)                \
  X(LShift, None, 2, 1, true)                        \
  X(Modulo, None, 2, 1, true)                        \
  X(Multiply, None, 2, 1, true)                      \
  X(MultiplyI, None, 2, 1, true)                     \
  X(Negate, None, 1, 1, true)                        \
  X(NegateI, None, 1, 1, true)                       \
  X(NewActivation, Class, 0, 1, false)               \
  X(NewArray, Count, kVaries, 1, false)              \
  X(NewCatch, Handler, 0, 1, false)                  \
  X(NewClass, Class, 1, 1, true)                     \
  X(NewFunction, Method, 0, 1, false)                \
  X(NewObject, Count, kVaries, 1, true)              \
  X(NextName, None, 2, 1, true)                      \
  X(NextValue, None, 2, 1, true)                     \
  X(Nop, None, 0, 0, false)                          \
  X(Not, None, 1, 1, false)                          \
  X(Pop, None, 1, 0, false)                          \
  X(PopJump, Target, 1, 0, false)                    \
  X(PopScope, None, 0, 0, false)                     \
  X(PushDouble, Double, 0, 1, false)                 \
  X(PushFalse, None, 0, 1, false)                    \
  X(PushInt, Int, 0, 1, false)                       \
  X(PushNamespace, Namespace, 0, 1, false)           \
  X(PushNull, None, 0, 1, false)                     \
  X(PushScope, None, 1, 0, true)                     \
  X(PushString, String, 0, 1, false)                 \
  X(PushTrue, None, 0, 1, false)                     \
  X(PushUint, Uint, 0, 1, false)                     \
  X(PushUndefined, None, 0, 1, false)                \
  X(PushWith, None, 1, 0, true)                      \
  X(ReturnValue, OptClass, 1, 0, true)               \
  X(ReturnVoid, OptClass, 0, 0, false)               \
  X(RShift, None, 2, 1, true)                        \
  X(SetGlobalSlot, Slot, 1, 0, true)                 \
  X(SetLocal, Reg, 1, 0, false)                      \
  X(SetPropertyStatic, Mn, 2, 0, true)               \
  X(SetPropertyFast, Mn, 3, 0, true)                 \
  X(SetProperty, Mn, kVaries, 0, true)               \
  X(SetSlot, Slot, 2, 0, true)                       \
  X(SetSlotI, Slot, 2, 0, true)                      \
  X(SetSlotNoCoerce, Slot, 2, 0, true)               \
  X(SetSuper, Mn, kVaries, 0, true)                  \
  X(Sf32, None, 2, 0, true)                          \
  X(Sf64, None, 2, 0, true)                          \
  X(Si16, None, 2, 0, true)                          \
  X(Si32, None, 2, 0, true)                          \
  X(Si8, None, 2, 0, true)                           \
  X(StrictEquals, None, 2, 1, false)                 \
  X(StoreLocal, Reg, 1, 1, false)                    \
  X(Subtract, None, 2, 1, true)                      \
  X(SubtractI, None, 2, 1, true)                     \
  X(Swap, None, 2, 2, false)                         \
  X(Sxi1, None, 1, 1, true)                          \
  X(Sxi16, None, 1, 1, true)                         \
  X(Sxi8, None, 1, 1, true)                          \
  X(Throw, None, 1, 0, true)                         \
  X(TypeOf, None, 1, 1, false)                       \
  X(Timestamp, None, 0, 0, false)                    \
  X(URShift, None, 2, 1, true)                       \
  X(GetLocal2, TwoRegs, 0, 2, false)                 \
  X(AddInt, IntToReg, 1, kVaries, true)              \
  X(SubtractInt, IntToReg, 1, kVaries, true)         \
  X(MultiplyInt, IntToReg, 1, kVaries, true)         \
  X(ModuloInt, IntToReg, 1, kVaries, true)           \
  X(IfLocalLessThanInt, RegIntTarget, 0, 0, true)    \
  X(IfLocalLessEqualsInt, RegIntTarget, 0, 0, true)  \
  X(IfLocalGreaterThanInt, RegIntTarget, 0, 0, true) \
  X(IfLocalGreaterEqualsInt, RegIntTarget, 0, 0, true)

enum class OpCode : std::uint8_t {
#define OSTREL_AVM2_OP_ENUM(name, operands, pops, pushes, throws) name,
  OSTREL_AVM2_OPERATIONS(OSTREL_AVM2_OP_ENUM)
#undef OSTREL_AVM2_OP_ENUM
};

#define OSTREL_AVM2_OPERATION_COUNT(name, operands, pops, pushes, throws) +1
inline constexpr std::size_t kOpCount = 0 OSTREL_AVM2_OPERATIONS(OSTREL_AVM2_OPERATION_COUNT);
#undef OSTREL_AVM2_OPERATION_COUNT

static_assert(kOpCount == 159, "the operation set has 159 members");
static_assert(static_cast<int>(OpCode::Call) == 11 && static_cast<int>(OpCode::GetLocal) == 57 &&
                  static_cast<int>(OpCode::LookupSwitch) == 90 && static_cast<int>(OpCode::ReturnValue) == 121 &&
                  static_cast<int>(OpCode::Timestamp) == 148 && static_cast<int>(OpCode::URShift) == 149,
              "operation numbers are fixed");

struct OpDescription {
  std::string_view name;
  OpOperands operands;
  std::int8_t pops;
  std::int8_t pushes;
  bool can_throw;
};

inline constexpr OpDescription kOpDescriptions[kOpCount] = {
#define OSTREL_AVM2_OP_DESC(name, operands, pops, pushes, throws) {#name, OpOperands::operands, pops, pushes, throws},
    OSTREL_AVM2_OPERATIONS(OSTREL_AVM2_OP_DESC)
#undef OSTREL_AVM2_OP_DESC
};

inline const OpDescription& describe(OpCode code) { return kOpDescriptions[static_cast<std::size_t>(code)]; }

// One operation: a fixed-size record stored by value in the op list. Which
// field holds which operand follows the code's OpOperands.
struct Op {
  OpCode code = OpCode::Nop;
  bool flag = false;
  std::uint16_t b = 0;
  std::uint32_t a = 0;
  std::uint64_t index = 0;
  union Ref {
    const gc::Object* object;
    NativeMethod native;
  } ref{nullptr};

  static Op make(OpCode code) {
    Op op;
    op.code = code;
    return op;
  }
  std::int32_t int_value() const { return static_cast<std::int32_t>(a); }
  double number() const { return std::bit_cast<double>(index); }
  void set_number(double n) { index = std::bit_cast<std::uint64_t>(n); }

  template <class T>
  gc::Gc<T> object_as() const {
    return gc::Gc<T>::from_raw(static_cast<const T*>(ref.object));
  }
  bool has_object() const { return ref.object != nullptr; }
};

static_assert(sizeof(Op) == 24, "an Op is three words");
static_assert(std::is_trivially_copyable_v<Op>);

// Whether an operation's `ref` holds an arena object (for tracing).
inline bool holds_object(OpOperands operands) {
  switch (operands) {
    case OpOperands::Mn:
    case OpOperands::MnArgc:
    case OpOperands::Class:
    case OpOperands::OptClass:
    case OpOperands::Method:
    case OpOperands::MethodArgc:
    case OpOperands::Script:
    case OpOperands::Slot:
    case OpOperands::ArgcSlot:
    case OpOperands::DispArgc: return true;
    default: return false;
  }
}

// The branches on a register compared with an int constant, which the
// optimizer makes of a register read, a constant push, a comparison and a
// conditional branch; they fall through when they do not jump.
inline bool is_local_compare_branch(OpCode code) {
  return code == OpCode::IfLocalLessThanInt || code == OpCode::IfLocalLessEqualsInt ||
         code == OpCode::IfLocalGreaterThanInt || code == OpCode::IfLocalGreaterEqualsInt;
}

// Whether an operation jumps to `index`.
inline bool is_jump(OpCode code) {
  return code == OpCode::IfTrue || code == OpCode::IfFalse || code == OpCode::Jump || code == OpCode::PopJump ||
         is_local_compare_branch(code);
}

// The values an op pops and pushes, the varying counts read from its
// operands (argument counts, run-time multiname parts, the push flag). A
// count beyond what any window holds reads as the largest u32.
std::uint32_t op_varying_pops(const Op& op);
inline std::uint32_t op_pops(const Op& op) {
  const std::int8_t pops = describe(op.code).pops;
  return pops >= 0 ? static_cast<std::uint32_t>(pops) : op_varying_pops(op);
}
inline std::uint32_t op_pushes(const Op& op) {
  const std::int8_t pushes = describe(op.code).pushes;
  // CallMethod, CallNative and the arithmetic with a constant int push
  // their result when flagged.
  return pushes >= 0 ? static_cast<std::uint32_t>(pushes) : (op.flag ? 1u : 0u);
}

// The slots a fused op's general case pushes above the stack it was reached
// at (the register and the constant it compares, the constant it
// operates with), where the ops it stands for pushed them.
inline std::uint32_t op_scratch(const Op& op) {
  if (is_local_compare_branch(op.code)) return 2;
  switch (op.code) {
    case OpCode::AddInt:
    case OpCode::SubtractInt:
    case OpCode::MultiplyInt:
    case OpCode::ModuloInt: return 1;
    default: return 0;
  }
}

struct VerifiedContent;

// "GetLocal 1", "IfTrue -> 7", "CallPropVoid trace 1": one line per op.
std::string print_op(const Op& op, const VerifiedContent& info, gc::Mutation& mc);
std::string print_ops(const VerifiedContent& info, gc::Mutation& mc);

}  // namespace kestrune::avm2
