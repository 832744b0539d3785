#pragma once
// A parsed AGAL program: its header and its operations, each field decoded
// from the 24-byte token it came from. Every value here was range-checked by
// the parser, so the enums hold only their listed values.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "render/agal/opcodes.hpp"

namespace render::agal {

enum class ShaderType : std::uint8_t { Vertex, Fragment };

// X(name, vertex program's prefix, fragment program's prefix)
#define OSTREL_AGAL_REGISTER_TYPES(X) \
  X(Attribute, "va", "va")            \
  X(Constant, "vc", "fc")             \
  X(Temporary, "vt", "ft")            \
  X(Output, "op", "oc")               \
  X(Varying, "v", "v")                \
  X(Sampler, "vs", "fs")              \
  X(FragmentRegister, "vd", "fd")

enum class RegisterType : std::uint8_t {
#define OSTREL_AGAL_REGISTER_ENUM(name, vertex, fragment) name,
  OSTREL_AGAL_REGISTER_TYPES(OSTREL_AGAL_REGISTER_ENUM)
#undef OSTREL_AGAL_REGISTER_ENUM
};
inline constexpr std::uint8_t kRegisterTypeCount = 7;

// "Attribute", "FragmentRegister".
std::string_view register_type_name(RegisterType type);
// The assembly prefix ("vc" in a vertex program, "fc" in a fragment program).
std::string_view register_prefix(RegisterType type, ShaderType shader);

// Write-mask bits.
inline constexpr std::uint8_t kMaskX = 1, kMaskY = 2, kMaskZ = 4, kMaskW = 8, kMaskAll = 15;

struct DestField {
  std::uint16_t reg_num = 0;
  std::uint8_t write_mask = kMaskAll;
  RegisterType register_type = RegisterType::Temporary;
  bool operator==(const DestField&) const = default;
};

enum class Addressing : std::uint8_t { Direct, Indirect };
inline constexpr std::uint8_t kIdentitySwizzle = 0xE4;

struct SourceField {
  std::uint16_t reg_num = 0;
  std::uint8_t indirect_offset = 0;
  std::uint8_t swizzle = kIdentitySwizzle;  // two bits per component, x lowest
  RegisterType register_type = RegisterType::Attribute;
  RegisterType index_register_type = RegisterType::Attribute;
  std::uint8_t index_component = 0;  // 0 x, 1 y, 2 z, 3 w
  Addressing addressing = Addressing::Direct;
  // The component that result component i reads.
  std::uint8_t component(std::size_t i) const { return (swizzle >> (2 * i)) & 3; }
  bool operator==(const SourceField&) const = default;
};

// The sampler field's codes, in their encoding's order.
enum class Filter : std::uint8_t { Nearest, Linear, Anisotropic2x, Anisotropic4x, Anisotropic8x, Anisotropic16x };
enum class Mipmap : std::uint8_t { Disable, Nearest, Linear };
enum class Wrapping : std::uint8_t { Clamp, Repeat, ClampURepeatV, RepeatUClampV };
enum class Dimension : std::uint8_t { TwoD, Cube };
inline constexpr std::uint8_t kFilterCount = 6, kMipmapCount = 3, kWrappingCount = 4, kDimensionCount = 2;

struct Special {
  bool ignore_sampler = false;
  bool operator==(const Special&) const = default;
};

struct SamplerField {
  Filter filter = Filter::Nearest;
  Mipmap mipmap = Mipmap::Disable;
  Wrapping wrapping = Wrapping::Clamp;
  Dimension dimension = Dimension::TwoD;
  Special special;
  std::int8_t texture_lod_bias = 0;
  std::uint16_t reg_num = 0;
  RegisterType reg_type = RegisterType::Sampler;
  bool operator==(const SamplerField&) const = default;
};

using SecondField = std::variant<SourceField, SamplerField>;

struct Operation {
  Opcode opcode = Opcode::Mov;
  DestField dest;
  SourceField source1;
  SecondField source2;
  bool operator==(const Operation&) const = default;
};

struct ParsedShader {
  std::vector<Operation> operations;
  std::uint32_t version = 1;
  ShaderType shader_type = ShaderType::Vertex;
  bool operator==(const ParsedShader&) const = default;
};

// What a program's texture instruction says about its sampler, as codes of
// the sampler field: mipmap (Mipmap), wrap (Wrapping), filter (Filter).
struct SamplerSetting {
  std::uint8_t mipmap = 0;
  std::uint8_t wrap = 0;
  std::uint8_t filter = 0;
  bool operator==(const SamplerSetting&) const = default;
};
inline constexpr std::size_t kSamplerCount = 8;
// Per sampler fs0 to fs7, the setting its program's texture instructions
// declare; empty where none does.
using SamplerSettings = std::array<std::optional<SamplerSetting>, kSamplerCount>;

}  // namespace render::agal
