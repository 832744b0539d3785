/*
 * Maps an opcode byte to an instruction kind and operand layout, and a kind back to its mnemonic
 * and layout, with tables fixed at compile time. A decoder passes each opcode byte to
 * decode_opcode and lets the entry's format say which operands follow; code that later holds only
 * an OpKind, such as Op::format(), goes through op_info. Both directions rest on row order: OpKind
 * and OP_INFO expand from the same list, so a kind's number is also its position in OP_INFO. The
 * definitions must stay in this sequence, because OP_INFO needs the count and OPCODE_DECODING is
 * computed from OP_INFO. Nothing here changes at run time, so the lookups can be called in any
 * order.
 */
#pragma once
// The AVM2 instruction set, from one table: (kind, mnemonic, opcode, operand
// format), in alphabetical order of the mnemonics. From it come OpKind, the
// opcode-to-kind lookup of the decoder and the disassembler's names and
// operand layouts. getlocal_0..3 and setlocal_0..3 (0xD0-0xD7) have no kinds of
// their own: they decode as GetLocal and SetLocal with the register in the
// opcode. 0xF3 has a kind of its own that no other opcode decodes to.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace swf::avm2 {

// How the operands of an instruction are laid out, and what they mean.
enum class OperandFormat : std::uint8_t {
  None,
  Multiname,      // u30 multiname index
  String,         // u30 string index
  // The operand is a position in the pool, not the integer itself; pushbyte and pushshort are the
  // forms that carry their value inline. As with the other pools, index 1 names element 0 and
  // index 0 has no entry.
  Int,            // u30 integer-pool index
  Uint,           // u30 unsigned-integer-pool index
  Double,         // u30 double-pool index
  Namespace,      // u30 namespace index
  ArgCount,       // u30 argument count
  Register,       // u30 register
  Slot,           // u30 slot index
  Method,         // u30 method index
  Class,          // u30 class index
  Exception,      // u30 exception index
  Scope,          // u30 scope index
  Line,           // u30 line number
  // This and the next two formats have the same byte shape, and Op keeps both numbers in first and
  // second. They are separate because the first number addresses something different in each: a
  // multiname, a method or a dispatch id.
  MultinameArgs,  // u30 multiname index, u30 argument count
  MethodArgs,     // u30 method index, u30 argument count
  DispatchArgs,   // u30 dispatch id, u30 argument count
  TwoRegisters,   // u30 object register, u30 index register
  // Always three bytes, unlike the variable-length u30 operands. Op keeps the value in its
  // unsigned first field, and Op::offset() casts it back, so a backward branch of -4 is stored as
  // 0xFFFFFFFC.
  Branch,         // s24 offset
  Byte,           // u8 value
  // Not interchangeable with Scope, which is a u30. The byte 0x80 is the complete value 128 here,
  // while a u30 reader would take it as a continuation and consume the next byte too.
  ScopeByte,      // u8 scope index
  // The variable-length value has to be consumed whole even though its upper bits are discarded:
  // 0x12345 takes three bytes and leaves 0x2345.
  Short,          // u30, low 16 bits kept
  // The only format whose length depends on its own contents. With c = 2 the operands are 3 bytes
  // of default, 1 byte of count and 3 offsets of 3 bytes, 13 bytes after the opcode. There is
  // always at least one case offset, even when c is 0.
  LookupSwitch,   // s24 default, u30 case count c, c + 1 s24 offsets
  // The last u30 is dropped from the result but still has to be read, or the cursor would stop
  // inside this instruction and the next opcode would be taken from its operand.
  Debug,          // u8 debug type, u30 name index, u8 register, u30 (dropped)
};

// Each use passes its own macro as X, which picks the columns it wants from every row. The format
// column is a bare name that OP_INFO qualifies with OperandFormat::, so it must be one of the
// enumerators above. Inserting a row renumbers all the kinds after it, so OpKind values are unfit
// for storage outside the program. Each row but the last ends in a backslash, and a // comment
// inside the list would swallow the rows that follow.
#define OSTREL_AVM2_OPS(X)                               \
  X(Add, "add", 0xA0, None)                              \
  X(AddI, "add_i", 0xC5, None)                           \
  X(ApplyType, "applytype", 0x53, ArgCount)              \
  X(AsType, "astype", 0x86, Multiname)                   \
  X(AsTypeLate, "astypelate", 0x87, None)                \
  X(BitAnd, "bitand", 0xA8, None)                        \
  X(BitNot, "bitnot", 0x97, None)                        \
  X(BitOr, "bitor", 0xA9, None)                          \
  X(BitXor, "bitxor", 0xAA, None)                        \
  X(Bkpt, "bkpt", 0x01, None)                            \
  X(BkptLine, "bkptline", 0xF2, Line)                    \
  X(Call, "call", 0x41, ArgCount)                        \
  X(CallMethod, "callmethod", 0x43, DispatchArgs)        \
  X(CallProperty, "callproperty", 0x46, MultinameArgs)   \
  X(CallPropLex, "callproplex", 0x4C, MultinameArgs)     \
  X(CallPropVoid, "callpropvoid", 0x4F, MultinameArgs)   \
  X(CallStatic, "callstatic", 0x44, MethodArgs)          \
  X(CallSuper, "callsuper", 0x45, MultinameArgs)         \
  X(CallSuperVoid, "callsupervoid", 0x4E, MultinameArgs) \
  X(CheckFilter, "checkfilter", 0x78, None)              \
  X(Coerce, "coerce", 0x80, Multiname)                   \
  X(CoerceA, "coerce_a", 0x82, None)                     \
  X(CoerceB, "coerce_b", 0x81, None)                     \
  X(CoerceD, "coerce_d", 0x84, None)                     \
  X(CoerceI, "coerce_i", 0x83, None)                     \
  X(CoerceO, "coerce_o", 0x89, None)                     \
  X(CoerceS, "coerce_s", 0x85, None)                     \
  X(CoerceU, "coerce_u", 0x88, None)                     \
  X(Construct, "construct", 0x42, ArgCount)              \
  X(ConstructProp, "constructprop", 0x4A, MultinameArgs) \
  X(ConstructSuper, "constructsuper", 0x49, ArgCount)    \
  X(ConvertB, "convert_b", 0x76, None)                   \
  X(ConvertD, "convert_d", 0x75, None)                   \
  X(ConvertI, "convert_i", 0x73, None)                   \
  X(ConvertO, "convert_o", 0x77, None)                   \
  X(ConvertS, "convert_s", 0x70, None)                   \
  X(ConvertU, "convert_u", 0x74, None)                   \
  X(Debug, "debug", 0xEF, Debug)                         \
  X(DebugFile, "debugfile", 0xF1, String)                \
  X(DebugLine, "debugline", 0xF0, Line)                  \
  X(DecLocal, "declocal", 0x94, Register)                \
  X(DecLocalI, "declocal_i", 0xC3, Register)             \
  X(Decrement, "decrement", 0x93, None)                  \
  X(DecrementI, "decrement_i", 0xC1, None)               \
  X(DeleteProperty, "deleteproperty", 0x6A, Multiname)   \
  X(Divide, "divide", 0xA3, None)                        \
  X(Dup, "dup", 0x2A, None)                              \
  X(Dxns, "dxns", 0x06, String)                          \
  X(DxnsLate, "dxnslate", 0x07, None)                    \
  X(Equals, "equals", 0xAB, None)                        \
  X(EscXAttr, "esc_xattr", 0x72, None)                   \
  X(EscXElem, "esc_xelem", 0x71, None)                   \
  X(FindDef, "finddef", 0x5F, Multiname)                 \
  X(FindProperty, "findproperty", 0x5E, Multiname)       \
  X(FindPropStrict, "findpropstrict", 0x5D, Multiname)   \
  X(GetDescendants, "getdescendants", 0x59, Multiname)   \
  X(GetGlobalScope, "getglobalscope", 0x64, None)        \
  X(GetGlobalSlot, "getglobalslot", 0x6E, Slot)          \
  X(GetLex, "getlex", 0x60, Multiname)                   \
  X(GetLocal, "getlocal", 0x62, Register)                \
  X(GetOuterScope, "getouterscope", 0x67, Scope)         \
  X(GetProperty, "getproperty", 0x66, Multiname)         \
  X(GetScopeObject, "getscopeobject", 0x65, ScopeByte)   \
  X(GetSlot, "getslot", 0x6C, Slot)                      \
  X(GetSuper, "getsuper", 0x04, Multiname)               \
  X(GreaterEquals, "greaterequals", 0xB0, None)          \
  X(GreaterThan, "greaterthan", 0xAF, None)              \
  X(HasNext, "hasnext", 0x1F, None)                      \
  X(HasNext2, "hasnext2", 0x32, TwoRegisters)            \
  X(IfEq, "ifeq", 0x13, Branch)                          \
  X(IfFalse, "iffalse", 0x12, Branch)                    \
  X(IfGe, "ifge", 0x18, Branch)                          \
  X(IfGt, "ifgt", 0x17, Branch)                          \
  X(IfLe, "ifle", 0x16, Branch)                          \
  X(IfLt, "iflt", 0x15, Branch)                          \
  X(IfNe, "ifne", 0x14, Branch)                          \
  X(IfNge, "ifnge", 0x0F, Branch)                        \
  X(IfNgt, "ifngt", 0x0E, Branch)                        \
  X(IfNle, "ifnle", 0x0D, Branch)                        \
  X(IfNlt, "ifnlt", 0x0C, Branch)                        \
  X(IfStrictEq, "ifstricteq", 0x19, Branch)              \
  X(IfStrictNe, "ifstrictne", 0x1A, Branch)              \
  X(IfTrue, "iftrue", 0x11, Branch)                      \
  X(In, "in", 0xB4, None)                                \
  X(IncLocal, "inclocal", 0x92, Register)                \
  X(IncLocalI, "inclocal_i", 0xC2, Register)             \
  X(Increment, "increment", 0x91, None)                  \
  X(IncrementI, "increment_i", 0xC0, None)               \
  X(InitProperty, "initproperty", 0x68, Multiname)       \
  X(InstanceOf, "instanceof", 0xB1, None)                \
  X(IsType, "istype", 0xB2, Multiname)                   \
  X(IsTypeLate, "istypelate", 0xB3, None)                \
  X(Jump, "jump", 0x10, Branch)                          \
  X(Kill, "kill", 0x08, Register)                        \
  X(Label, "label", 0x09, None)                          \
  X(LessEquals, "lessequals", 0xAE, None)                \
  X(LessThan, "lessthan", 0xAD, None)                    \
  X(Lf32, "lf32", 0x38, None)                            \
  X(Lf64, "lf64", 0x39, None)                            \
  X(Li16, "li16", 0x36, None)                            \
  X(Li32, "li32", 0x37, None)                            \
  X(Li8, "li8", 0x35, None)                              \
  X(LookupSwitch, "lookupswitch", 0x1B, LookupSwitch)    \
  X(LShift, "lshift", 0xA5, None)                        \
  X(Modulo, "modulo", 0xA4, None)                        \
  X(Multiply, "multiply", 0xA2, None)                    \
  X(MultiplyI, "multiply_i", 0xC7, None)                 \
  X(Negate, "negate", 0x90, None)                        \
  X(NegateI, "negate_i", 0xC4, None)                     \
  X(NewActivation, "newactivation", 0x57, None)          \
  X(NewArray, "newarray", 0x56, ArgCount)                \
  X(NewCatch, "newcatch", 0x5A, Exception)               \
  X(NewClass, "newclass", 0x58, Class)                   \
  X(NewFunction, "newfunction", 0x40, Method)            \
  X(NewObject, "newobject", 0x55, ArgCount)              \
  X(NextName, "nextname", 0x1E, None)                    \
  X(NextValue, "nextvalue", 0x23, None)                  \
  X(Nop, "nop", 0x02, None)                              \
  X(Not, "not", 0x96, None)                              \
  X(Pop, "pop", 0x29, None)                              \
  X(PopScope, "popscope", 0x1D, None)                    \
  X(PushByte, "pushbyte", 0x24, Byte)                    \
  X(PushDouble, "pushdouble", 0x2F, Double)              \
  X(PushFalse, "pushfalse", 0x27, None)                  \
  X(PushInt, "pushint", 0x2D, Int)                       \
  X(PushNamespace, "pushnamespace", 0x31, Namespace)     \
  X(PushNaN, "pushnan", 0x28, None)                      \
  X(PushNull, "pushnull", 0x20, None)                    \
  X(PushScope, "pushscope", 0x30, None)                  \
  X(PushShort, "pushshort", 0x25, Short)                 \
  X(PushString, "pushstring", 0x2C, String)              \
  X(PushTrue, "pushtrue", 0x26, None)                    \
  X(PushUint, "pushuint", 0x2E, Uint)                    \
  X(PushUndefined, "pushundefined", 0x21, None)          \
  X(PushWith, "pushwith", 0x1C, None)                    \
  X(ReturnValue, "returnvalue", 0x48, None)              \
  X(ReturnVoid, "returnvoid", 0x47, None)                \
  X(RShift, "rshift", 0xA6, None)                        \
  X(SetGlobalSlot, "setglobalslot", 0x6F, Slot)          \
  X(SetLocal, "setlocal", 0x63, Register)                \
  X(SetProperty, "setproperty", 0x61, Multiname)         \
  X(SetSlot, "setslot", 0x6D, Slot)                      \
  X(SetSuper, "setsuper", 0x05, Multiname)               \
  X(Sf32, "sf32", 0x3D, None)                            \
  X(Sf64, "sf64", 0x3E, None)                            \
  X(Si16, "si16", 0x3B, None)                            \
  X(Si32, "si32", 0x3C, None)                            \
  X(Si8, "si8", 0x3A, None)                              \
  X(StrictEquals, "strictequals", 0xAC, None)            \
  X(Subtract, "subtract", 0xA1, None)                    \
  X(SubtractI, "subtract_i", 0xC6, None)                 \
  X(Swap, "swap", 0x2B, None)                            \
  X(Sxi1, "sxi1", 0x50, None)                            \
  X(Sxi16, "sxi16", 0x52, None)                          \
  X(Sxi8, "sxi8", 0x51, None)                            \
  X(Throw, "throw", 0x03, None)                          \
  X(TypeOf, "typeof", 0x95, None)                        \
  X(UnnamedF3, "unnamed_f3", 0xF3, None)                 \
  X(URShift, "urshift", 0xA7, None)

// Values are row numbers, not opcodes: Add is 0, AddI is 1, ApplyType is 2. Casting an opcode byte
// to OpKind therefore gives the wrong kind; 0x01 would become AddI although it decodes to Bkpt.
// One byte is enough as long as the list has no more than 256 rows.
enum class OpKind : std::uint8_t {
#define OSTREL_AVM2_OP_KIND(kind, mnemonic, opcode, format) kind,
  OSTREL_AVM2_OPS(OSTREL_AVM2_OP_KIND)
#undef OSTREL_AVM2_OP_KIND
};

#define OSTREL_AVM2_OP_COUNT(kind, mnemonic, opcode, format) +1
// Each row expands to +1, so the initializer reads 0 +1 +1 and so on, and the count follows the
// list without being maintained by hand.
inline constexpr std::size_t OP_KIND_COUNT = 0 OSTREL_AVM2_OPS(OSTREL_AVM2_OP_COUNT);
#undef OSTREL_AVM2_OP_COUNT

// The mnemonic views a string literal, so it stays valid for the whole run and can be kept without
// copying.
struct OpInfo {
  std::string_view mnemonic;
  std::uint8_t opcode;  // the opcode that decodes to this kind with explicit operands
  OperandFormat format;
};

// Indexed by OpKind, not by opcode. Element 0 describes Add, with opcode 0xA0.
inline constexpr std::array<OpInfo, OP_KIND_COUNT> OP_INFO = {{
#define OSTREL_AVM2_OP_INFO(kind, mnemonic, opcode, format) {mnemonic, opcode, OperandFormat::format},
    OSTREL_AVM2_OPS(OSTREL_AVM2_OP_INFO)
#undef OSTREL_AVM2_OP_INFO
}};

// There is no range check: kind must be a real enumerator, since a number of OP_KIND_COUNT or more
// would index past the end of the table.
inline const OpInfo& op_info(OpKind kind) { return OP_INFO[static_cast<std::size_t>(kind)]; }

// How an opcode byte decodes: whether it is legal, its kind and operand
// format, and for getlocal_n / setlocal_n the register implied by the opcode
// (-1 for every other opcode).
struct OpcodeDecoding {
  // Must be tested before the other fields are used, because an entry for an unassigned opcode
  // still holds ordinary-looking defaults.
  bool legal = false;
  // Value-initialized to 0, which is Add. An unassigned byte such as 0x00 therefore shows kind Add
  // and format None, and only legal tells it apart from a real instruction.
  OpKind kind{};
  OperandFormat format = OperandFormat::None;
  // When this is 0 or more, format still says Register but no operand byte follows the opcode, so
  // a decoder has to look here before reading by format. Zero is a real register, hence -1 as the
  // mark for none.
  std::int8_t implicit_register = -1;
};

// A lambda called on the spot fills the table during compilation. It starts with all 256 entries
// illegal, and the two loops then mark the assigned ones.
inline constexpr std::array<OpcodeDecoding, 256> OPCODE_DECODING = [] {
  std::array<OpcodeDecoding, 256> table{};
  for (std::size_t i = 0; i < OP_KIND_COUNT; ++i) {
    // Inverts OP_INFO: row i is stored under its opcode, with i cast back to the kind. For
    // ApplyType, row 2, this fills entry 0x53. Opcodes must be unique in the list, as a second row
    // with the same opcode would silently replace the first.
    table[OP_INFO[i].opcode] = OpcodeDecoding{true, static_cast<OpKind>(i), OP_INFO[i].format, -1};
  }
  // Fills the eight short forms: 0xD2 becomes GetLocal with register 2, and 0xD7 becomes SetLocal
  // with register 3. These entries overwrite whatever the first loop put there, so a row of the
  // list must not use 0xD0 to 0xD7. The counter is an int8_t so that it fits implicit_register
  // inside the braces without a narrowing conversion.
  for (std::int8_t r = 0; r < 4; ++r) {
    table[0xD0 + r] = OpcodeDecoding{true, OpKind::GetLocal, OperandFormat::Register, r};
    table[0xD4 + r] = OpcodeDecoding{true, OpKind::SetLocal, OperandFormat::Register, r};
  }
  return table;
}();

// Any byte is a valid argument, since the table has an entry for each of the 256 values. An
// unassigned opcode is reported through legal being false, not by a failure.
inline const OpcodeDecoding& decode_opcode(std::uint8_t opcode) { return OPCODE_DECODING[opcode]; }

}  // namespace swf::avm2
