#include "render/agal/disassemble.hpp"

#include <fmt/format.h>

#include <array>

namespace render::agal {
namespace {

constexpr std::array<char, 4> kComponents = {'x', 'y', 'z', 'w'};

std::string mask_suffix(std::uint8_t mask) {
  if (mask == kMaskAll) return {};
  std::string out = ".";
  for (std::size_t i = 0; i < 4; ++i) {
    if (mask & (1u << i)) out += kComponents[i];
  }
  return out;
}

// The shortest form that the usual convention reads back: trailing
// components that repeat the one before them are left out (".x" is xxxx).
std::string swizzle_suffix(const SourceField& s) {
  if (s.swizzle == kIdentitySwizzle) return {};
  std::size_t length = 4;
  while (length > 1 && s.component(length - 1) == s.component(length - 2)) --length;
  std::string out = ".";
  for (std::size_t i = 0; i < length; ++i) out += kComponents[s.component(i)];
  return out;
}

// "op" and "oc" are written without their number 0.
std::string register_text(RegisterType type, std::uint16_t number, ShaderType shader) {
  if (type == RegisterType::Output && number == 0) return std::string(register_prefix(type, shader));
  return fmt::format("{}{}", register_prefix(type, shader), number);
}

std::string dest_text(const DestField& d, ShaderType shader) {
  return register_text(d.register_type, d.reg_num, shader) + mask_suffix(d.write_mask);
}

std::string source_text(const SourceField& s, ShaderType shader) {
  const std::string_view prefix = register_prefix(s.register_type, shader);
  if (s.addressing == Addressing::Indirect) {
    return fmt::format("{}[{}{}.{}+{}]{}", prefix, register_prefix(s.index_register_type, shader), s.reg_num,
                       kComponents[s.index_component], s.indirect_offset, swizzle_suffix(s));
  }
  return register_text(s.register_type, s.reg_num, shader) + swizzle_suffix(s);
}

constexpr std::array<std::string_view, kFilterCount> kFilterNames = {
    "nearest", "linear", "anisotropic2x", "anisotropic4x", "anisotropic8x", "anisotropic16x"};
constexpr std::array<std::string_view, kMipmapCount> kMipmapNames = {"mipnone", "mipnearest", "miplinear"};
constexpr std::array<std::string_view, kWrappingCount> kWrappingNames = {"clamp", "repeat", "clamp_u_repeat_v",
                                                                         "repeat_u_clamp_v"};

std::string sampler_text(const SamplerField& s, ShaderType shader) {
  std::string flags = fmt::format(
      "{},{},{},{}", s.dimension == Dimension::Cube ? "cube" : "2d", kFilterNames[static_cast<std::size_t>(s.filter)],
      kMipmapNames[static_cast<std::size_t>(s.mipmap)], kWrappingNames[static_cast<std::size_t>(s.wrapping)]);
  if (s.special.ignore_sampler) flags += ",ignoresampler";
  if (s.texture_lod_bias != 0) flags += fmt::format(",lod={}", s.texture_lod_bias);
  return fmt::format("{}{} <{}>", register_prefix(s.reg_type, shader), s.reg_num, flags);
}

}  // namespace

std::string disassemble(const Operation& op, ShaderType shader) {
  const OpcodeInfo& row = info(op.opcode);
  std::string out(row.mnemonic);
  std::string_view separator = " ";
  auto operand = [&](const std::string& text) {
    out += separator;
    out += text;
    separator = ", ";
  };
  if (row.destination) operand(dest_text(op.dest, shader));
  if (row.sources >= 1) operand(source_text(op.source1, shader));
  if (const auto* sampler = std::get_if<SamplerField>(&op.source2)) {
    operand(sampler_text(*sampler, shader));
  } else if (row.sources >= 2) {
    operand(source_text(std::get<SourceField>(op.source2), shader));
  }
  return out;
}

std::string disassemble(const ParsedShader& shader) {
  std::string out;
  for (const Operation& op : shader.operations) {
    out += disassemble(op, shader.shader_type);
    out += '\n';
  }
  return out;
}

}  // namespace render::agal
