#pragma once
// Writes Pixel Bender bytecode record by record, from the record layouts, so
// tests and benchmarks state their shaders as code. Operands are written as
// registers with channel letters: f(1, "xy") is float register 1, channels x
// and y; i(0, "x") is int register 0, channel x.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/pixel_bender/shader.hpp"

namespace render::pixel_bender::testing {

struct Operand {
  std::uint16_t word = 0;  // index, with bit 15 for int registers
  std::string channels;    // "xy", "wzyx": letters x, y, z, w (or r, g, b, a)
  // The destination mask nibble (bit 3 for x) and the swizzle byte.
  std::uint8_t mask() const;
  std::uint8_t swizzle() const;
  std::uint8_t count() const { return static_cast<std::uint8_t>(channels.size()); }
};
inline Operand f(std::uint16_t index, std::string channels = "xyzw") { return {index, std::move(channels)}; }
inline Operand i(std::uint16_t index, std::string channels = "xyzw") {
  return {static_cast<std::uint16_t>(index | 0x8000), std::move(channels)};
}

class Assembler {
public:
  Assembler& nop(std::uint32_t a = 0, std::uint16_t b = 0);
  // A normal instruction: dst mask from dst's channels, source swizzle and
  // size from src's.
  Assembler& op(Opcode opcode, const Operand& dst, const Operand& src);
  // A matrix instruction (m = 2, 3 or 4): the destination is a matrix when
  // dst has no channels, else a vector with those channels.
  Assembler& matrix_op(Opcode opcode, const Operand& dst, const Operand& src, std::uint8_t size);
  Assembler& sample(Opcode opcode, const Operand& dst, const Operand& coordinate, std::uint8_t texture);
  Assembler& load_float(const Operand& dst, float value);
  Assembler& load_int(const Operand& dst, std::int32_t value);
  Assembler& select(const Operand& dst, const Operand& condition, const Operand& src1, const Operand& src2);
  Assembler& if_(const Operand& condition);
  Assembler& else_();
  Assembler& end_if();

  // PBJParam: matrix types take the size as mask (2, 3, 4), the others their
  // channels in the low nibble.
  Assembler& param(std::uint8_t qualifier, PixelBenderTypeOpcode type, const Operand& reg, std::string_view name);
  Assembler& input(PixelBenderTypeOpcode type, const Operand& reg, std::string_view name) {
    return param(1, type, reg, name);
  }
  Assembler& output(PixelBenderTypeOpcode type, const Operand& reg, std::string_view name = "dst") {
    return param(2, type, reg, name);
  }
  Assembler& texture(std::uint8_t index, std::uint8_t channels, std::string_view name);
  // Metadata: the value's bytes follow the key as given.
  Assembler& meta(bool meta2, std::uint8_t type, std::string_view key, std::span<const std::uint8_t> value);
  Assembler& meta_float(std::string_view key, float value);
  Assembler& meta_int(std::string_view key, std::int16_t value);
  Assembler& name(std::string_view text);
  Assembler& version(std::uint32_t version);
  Assembler& raw(std::initializer_list<std::uint8_t> bytes);
  // Drops the last n bytes (to cut a record short).
  Assembler& cut(std::size_t n);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void f32_big_endian(float v);
  void cstring(std::string_view text);
  void scalar_source(const Operand& source);

  std::vector<std::uint8_t> bytes_;
};

}  // namespace render::pixel_bender::testing
