#pragma once
// The parsed Pixel Bender shader: its declarations and its operations as the
// bytecode gives them, with nothing resolved. Every later stage (the GPU
// translator, the script-facing parameter objects) reads this model.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "render/pixel_bender.hpp"

namespace render {

// How the values of one type code are stored: element kind and count, and
// for matrices the column count.
enum class PixelBenderElementKind : std::uint8_t { Float, Int, String };

// X(variant, code, display name, element kind, element count, matrix size)
#define OSTREL_PIXEL_BENDER_TYPES(X)         \
  X(TFloat, 1, "float", Float, 1, 0)         \
  X(TFloat2, 2, "float2", Float, 2, 0)       \
  X(TFloat3, 3, "float3", Float, 3, 0)       \
  X(TFloat4, 4, "float4", Float, 4, 0)       \
  X(TFloat2x2, 5, "matrix2x2", Float, 4, 2)  \
  X(TFloat3x3, 6, "matrix3x3", Float, 9, 3)  \
  X(TFloat4x4, 7, "matrix4x4", Float, 16, 4) \
  X(TInt, 8, "int", Int, 1, 0)               \
  X(TInt2, 9, "int2", Int, 2, 0)             \
  X(TInt3, 10, "int3", Int, 3, 0)            \
  X(TInt4, 11, "int4", Int, 4, 0)            \
  X(TString, 12, "string", String, 0, 0)     \
  X(TBool, 13, "bool", Int, 1, 0)            \
  X(TBool2, 14, "bool2", Int, 2, 0)          \
  X(TBool3, 15, "bool3", Int, 3, 0)          \
  X(TBool4, 16, "bool4", Int, 4, 0)

struct PixelBenderTypeInfo {
  std::string_view variant;       // "TFloat2x2"
  std::string_view display_name;  // "matrix2x2", what scripts see
  PixelBenderElementKind element;
  std::uint8_t count;        // floats or integers a value holds
  std::uint8_t matrix_size;  // 2, 3 or 4 for matrices, else 0
};

// Codes 1 to 16 name a type; any other byte names none.
bool is_pixel_bender_type(std::uint8_t code);
// The row of a valid type code.
const PixelBenderTypeInfo& pixel_bender_type_info(PixelBenderTypeOpcode type);
std::string_view display_name(PixelBenderTypeOpcode type);

enum class PixelBenderParamQualifier : std::uint8_t { Input = 1, Output = 2 };
enum class PixelBenderRegChannel : std::uint8_t { R = 0, G, B, A, M2x2, M3x3, M4x4 };
enum class PixelBenderRegKind : std::uint8_t { Float = 0, Int = 1 };

inline bool is_matrix(PixelBenderRegChannel c) { return c >= PixelBenderRegChannel::M2x2; }
// 2, 3 or 4 for a matrix channel.
inline std::uint32_t matrix_size(PixelBenderRegChannel c) { return static_cast<std::uint32_t>(c) - 2; }

// A register operand: one to four colour channels of a vector register, in
// the order the operand uses them, or one matrix channel standing for the
// whole matrix (whose columns fill consecutive registers from `index`).
struct PixelBenderReg {
  std::uint32_t index = 0;
  std::vector<PixelBenderRegChannel> channels;
  PixelBenderRegKind kind = PixelBenderRegKind::Float;
  bool operator==(const PixelBenderReg&) const = default;
};

struct PixelBenderMetadata {
  std::string key;
  PixelBenderType value;
  bool is_meta2 = false;
  bool operator==(const PixelBenderMetadata&) const = default;
};

struct PixelBenderNormalParam {
  PixelBenderParamQualifier qualifier = PixelBenderParamQualifier::Input;
  PixelBenderTypeOpcode param_type = PixelBenderTypeOpcode::TFloat;
  PixelBenderReg reg;
  std::string name;
  std::vector<PixelBenderMetadata> metadata;
  bool operator==(const PixelBenderNormalParam&) const = default;
};
struct PixelBenderTextureParam {
  std::uint8_t index = 0;  // the sampling operations' `tf`
  std::uint8_t channels = 0;
  std::string name;
  bool operator==(const PixelBenderTextureParam&) const = default;
};
using PixelBenderParam = std::variant<PixelBenderNormalParam, PixelBenderTextureParam>;

namespace pixel_bender {

// Every byte that starts a record. X(name, code, record)
// Records: Nop, Normal (an instruction over one destination and one source),
// Sample, Load, Select, If, Else, EndIf, and the file records Meta, Param,
// Texture, Name, Version.
#define OSTREL_PIXEL_BENDER_OPCODES(X) \
  X(Nop, 0x00, Nop)                    \
  X(Add, 0x01, Normal)                 \
  X(Sub, 0x02, Normal)                 \
  X(Mul, 0x03, Normal)                 \
  X(Rcp, 0x04, Normal)                 \
  X(Div, 0x05, Normal)                 \
  X(Atan2, 0x06, Normal)               \
  X(Pow, 0x07, Normal)                 \
  X(Mod, 0x08, Normal)                 \
  X(Min, 0x09, Normal)                 \
  X(Max, 0x0A, Normal)                 \
  X(Step, 0x0B, Normal)                \
  X(Sin, 0x0C, Normal)                 \
  X(Cos, 0x0D, Normal)                 \
  X(Tan, 0x0E, Normal)                 \
  X(Asin, 0x0F, Normal)                \
  X(Acos, 0x10, Normal)                \
  X(Atan, 0x11, Normal)                \
  X(Exp, 0x12, Normal)                 \
  X(Exp2, 0x13, Normal)                \
  X(Log, 0x14, Normal)                 \
  X(Log2, 0x15, Normal)                \
  X(Sqrt, 0x16, Normal)                \
  X(RSqrt, 0x17, Normal)               \
  X(Abs, 0x18, Normal)                 \
  X(Sign, 0x19, Normal)                \
  X(Floor, 0x1A, Normal)               \
  X(Ceil, 0x1B, Normal)                \
  X(Fract, 0x1C, Normal)               \
  X(Mov, 0x1D, Normal)                 \
  X(FloatToInt, 0x1E, Normal)          \
  X(IntToFloat, 0x1F, Normal)          \
  X(MatMatMul, 0x20, Normal)           \
  X(VecMatMul, 0x21, Normal)           \
  X(MatVecMul, 0x22, Normal)           \
  X(Normalize, 0x23, Normal)           \
  X(Length, 0x24, Normal)              \
  X(Distance, 0x25, Normal)            \
  X(DotProduct, 0x26, Normal)          \
  X(CrossProduct, 0x27, Normal)        \
  X(Equal, 0x28, Normal)               \
  X(NotEqual, 0x29, Normal)            \
  X(LessThan, 0x2A, Normal)            \
  X(LessThanEqual, 0x2B, Normal)       \
  X(LogicalNot, 0x2C, Normal)          \
  X(LogicalAnd, 0x2D, Normal)          \
  X(LogicalOr, 0x2E, Normal)           \
  X(LogicalXor, 0x2F, Normal)          \
  X(SampleNearest, 0x30, Sample)       \
  X(SampleLinear, 0x31, Sample)        \
  X(LoadIntOrFloat, 0x32, Load)        \
  X(Select, 0x33, Select)              \
  X(If, 0x34, If)                      \
  X(Else, 0x35, Else)                  \
  X(EndIf, 0x36, EndIf)                \
  X(FloatToBool, 0x37, Normal)         \
  X(BoolToFloat, 0x38, Normal)         \
  X(IntToBool, 0x39, Normal)           \
  X(BoolToInt, 0x3A, Normal)           \
  X(VectorEqual, 0x3B, Normal)         \
  X(VectorNotEqual, 0x3C, Normal)      \
  X(BoolAny, 0x3D, Normal)             \
  X(BoolAll, 0x3E, Normal)             \
  X(PBJMeta1, 0xA0, Meta)              \
  X(PBJParam, 0xA1, Param)             \
  X(PBJMeta2, 0xA2, Meta)              \
  X(PBJParamTexture, 0xA3, Texture)    \
  X(Name, 0xA4, Name)                  \
  X(Version, 0xA5, Version)

enum class Opcode : std::uint8_t {
#define OSTREL_PIXEL_BENDER_OPCODE_ENUM(name, code, record) name = code,
  OSTREL_PIXEL_BENDER_OPCODES(OSTREL_PIXEL_BENDER_OPCODE_ENUM)
#undef OSTREL_PIXEL_BENDER_OPCODE_ENUM
};

enum class RecordKind : std::uint8_t {
  Unknown,
  Nop,
  Normal,
  Sample,
  Load,
  Select,
  If,
  Else,
  EndIf,
  Meta,
  Param,
  Texture,
  Name,
  Version
};

// The record an opcode byte starts (Unknown for a byte that is no opcode).
RecordKind record_kind(std::uint8_t code);
// "Add"; "?" for a value outside the table.
std::string_view opcode_name(Opcode opcode);

namespace op {
struct Nop {
  bool operator==(const Nop&) const = default;
};
struct Normal {
  Opcode opcode = Opcode::Nop;
  PixelBenderReg dst;
  PixelBenderReg src;
  bool operator==(const Normal&) const = default;
};
struct LoadInt {
  PixelBenderReg dst;
  std::int32_t val = 0;
  bool operator==(const LoadInt&) const = default;
};
struct LoadFloat {
  PixelBenderReg dst;
  float val = 0;
  bool operator==(const LoadFloat&) const = default;
};
struct If {
  PixelBenderReg src;
  bool operator==(const If&) const = default;
};
struct SampleNearest {
  PixelBenderReg dst;
  PixelBenderReg src;
  std::uint8_t tf = 0;
  bool operator==(const SampleNearest&) const = default;
};
struct SampleLinear {
  PixelBenderReg dst;
  PixelBenderReg src;
  std::uint8_t tf = 0;
  bool operator==(const SampleLinear&) const = default;
};
struct Else {
  bool operator==(const Else&) const = default;
};
struct EndIf {
  bool operator==(const EndIf&) const = default;
};
struct Select {
  PixelBenderReg src1;
  PixelBenderReg src2;
  PixelBenderReg condition;
  PixelBenderReg dst;
  bool operator==(const Select&) const = default;
};
}  // namespace op

using Operation = std::variant<op::Nop, op::Normal, op::LoadInt, op::LoadFloat, op::If, op::SampleNearest,
                               op::SampleLinear, op::Else, op::EndIf, op::Select>;

}  // namespace pixel_bender

struct PixelBenderShader {
  std::string name;
  std::int32_t version = 0;
  std::vector<PixelBenderParam> params;
  std::vector<PixelBenderMetadata> metadata;  // the shader's own, before the first parameter
  std::vector<pixel_bender::Operation> operations;
  bool operator==(const PixelBenderShader&) const = default;
};

// Debug forms: struct, variant and field names with the values, as error
// messages quote them ("PixelBenderReg { index: 2, channels: [R, G], kind: Float }").
std::string debug_form(PixelBenderTypeOpcode type);
std::string debug_form(PixelBenderRegChannel channel);
std::string debug_form(PixelBenderRegKind kind);
std::string debug_form(PixelBenderParamQualifier qualifier);
std::string debug_form(const PixelBenderType& value);
std::string debug_form(const PixelBenderReg& reg);
std::string debug_form(const PixelBenderMetadata& metadata);
std::string debug_form(const PixelBenderParam& param);
std::string debug_form(const pixel_bender::Operation& operation);
std::string debug_form(const PixelBenderShader& shader);

}  // namespace render
