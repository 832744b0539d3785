/*
 * Appends bytecode records to one byte vector, so the order of calls is the order of records in
 * the stream. Integers wider than a byte go out low byte first and floats high byte first. Apart
 * from channel letters, operands are written without checking that they suit the opcode, so a
 * caller can also produce streams the parser must refuse.
 */
#include "assembler.hpp"

#include <bit>

#include "base/fatal.hpp"

namespace render::pixel_bender::testing {
namespace {

std::uint8_t channel_number(char c) {
  switch (c) {
    case 'x':
    case 'r': return 0;
    case 'y':
    case 'g': return 1;
    case 'z':
    case 'b': return 2;
    case 'w':
    case 'a': return 3;
  }
  base::fatal("assembler: not a channel letter");
}

}  // namespace

// Order and repeats are lost in the mask: "xz" and "zx" both give 8 | 2 = 10, and no channels give
// 0.
std::uint8_t Operand::mask() const {
  std::uint8_t m = 0;
  for (char c : channels) m |= static_cast<std::uint8_t>(8 >> channel_number(c));
  return m;
}

// The first letter takes the top two bits: "wzy" gives 3 << 6 | 2 << 4 | 1 << 2 = 0xE4. Unused
// pairs stay 0, the same as x, so the reader needs the channel count as well.
std::uint8_t Operand::swizzle() const {
  std::uint8_t s = 0;
  for (std::size_t k = 0; k < channels.size() && k < 4; ++k) {
    s |= static_cast<std::uint8_t>(channel_number(channels[k]) << (6 - 2 * k));
  }
  return s;
}

void Assembler::u16(std::uint16_t v) {
  u8(static_cast<std::uint8_t>(v));
  u8(static_cast<std::uint8_t>(v >> 8));
}
void Assembler::u32(std::uint32_t v) {
  u16(static_cast<std::uint16_t>(v));
  u16(static_cast<std::uint16_t>(v >> 16));
}
void Assembler::f32_big_endian(float v) {
  const auto bits = std::bit_cast<std::uint32_t>(v);
  for (int shift = 24; shift >= 0; shift -= 8) u8(static_cast<std::uint8_t>(bits >> shift));
}
void Assembler::cstring(std::string_view text) {
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  u8(0);
}
void Assembler::scalar_source(const Operand& source) {
  u16(source.word);
  u8(source.swizzle());
  u8(0);
}

Assembler& Assembler::nop(std::uint32_t a, std::uint16_t b) {
  u8(0x00);
  u32(a);
  u16(b);
  return *this;
}

Assembler& Assembler::op(Opcode opcode, const Operand& dst, const Operand& src) {
  u8(static_cast<std::uint8_t>(opcode));
  u16(dst.word);
  // The low two bits hold the source's channel count less one, so "xyz" gives 2. An empty source
  // wraps to 3 and so counts as four channels.
  u8(static_cast<std::uint8_t>(dst.mask() << 4 | ((src.count() - 1) & 3)));
  u16(src.word);
  u8(src.swizzle());
  u8(0);
  return *this;
}

Assembler& Assembler::matrix_op(Opcode opcode, const Operand& dst, const Operand& src, std::uint8_t size) {
  u8(static_cast<std::uint8_t>(opcode));
  u16(dst.word);
  // Size 3 gives (3 - 1) << 2 = 8. The swizzle is written as 0 whatever channels src has, since
  // the parser refuses a matrix source with any other.
  u8(static_cast<std::uint8_t>(dst.mask() << 4 | (size - 1) << 2));
  u16(src.word);
  u8(0);
  u8(0);
  return *this;
}

Assembler& Assembler::sample(Opcode opcode, const Operand& dst, const Operand& coordinate, std::uint8_t texture) {
  u8(static_cast<std::uint8_t>(opcode));
  u16(dst.word);
  u8(static_cast<std::uint8_t>(dst.mask() << 4));
  u16(coordinate.word);
  u8(coordinate.swizzle());
  // The texture index takes the final byte, which op fills with an ignored zero.
  u8(texture);
  return *this;
}

// Both loads share one opcode, and the register word's bit 15 tells them apart, so dst must come
// from f() here and from i() in load_int.
Assembler& Assembler::load_float(const Operand& dst, float value) {
  u8(0x32);
  u16(dst.word);
  u8(static_cast<std::uint8_t>(dst.mask() << 4));
  f32_big_endian(value);
  return *this;
}

Assembler& Assembler::load_int(const Operand& dst, std::int32_t value) {
  u8(0x32);
  u16(dst.word);
  u8(static_cast<std::uint8_t>(dst.mask() << 4));
  u32(static_cast<std::uint32_t>(value));
  return *this;
}

// The only 16-byte instruction here: four bytes for the opcode and destination, then four for each
// of the three sources.
Assembler& Assembler::select(const Operand& dst, const Operand& condition, const Operand& src1, const Operand& src2) {
  u8(0x33);
  u16(dst.word);
  u8(static_cast<std::uint8_t>(dst.mask() << 4));
  scalar_source(condition);
  scalar_source(src1);
  scalar_source(src2);
  return *this;
}

Assembler& Assembler::if_(const Operand& condition) {
  // Three zero bytes stand where a destination would be, which puts the condition at the usual
  // source position.
  u8(0x34);
  u8(0);
  u16(0);
  scalar_source(condition);
  return *this;
}

Assembler& Assembler::else_() {
  raw({0x35, 0, 0, 0, 0, 0, 0, 0});
  return *this;
}

Assembler& Assembler::end_if() {
  raw({0x36, 0, 0, 0, 0, 0, 0, 0});
  return *this;
}

Assembler& Assembler::param(std::uint8_t qualifier, PixelBenderTypeOpcode type, const Operand& reg,
                            std::string_view name) {
  u8(0xA1);
  u8(qualifier);
  u8(static_cast<std::uint8_t>(type));
  u16(reg.word);
  // The type is looked up in the type table, so it must be a listed one; records with a bad type
  // code have to go through raw. Matrix types ignore the operand's channels.
  const std::uint8_t matrix = pixel_bender_type_info(type).matrix_size;
  u8(matrix != 0 ? matrix : reg.mask());
  cstring(name);
  return *this;
}

Assembler& Assembler::texture(std::uint8_t index, std::uint8_t channels, std::string_view name) {
  u8(0xA3);
  u8(index);
  u8(channels);
  cstring(name);
  return *this;
}

Assembler& Assembler::meta(bool meta2, std::uint8_t type, std::string_view key, std::span<const std::uint8_t> value) {
  u8(meta2 ? 0xA2 : 0xA0);
  u8(type);
  cstring(key);
  bytes_.insert(bytes_.end(), value.begin(), value.end());
  return *this;
}

Assembler& Assembler::meta_float(std::string_view key, float value) {
  u8(0xA0);
  u8(static_cast<std::uint8_t>(PixelBenderTypeOpcode::TFloat));
  cstring(key);
  f32_big_endian(value);
  return *this;
}

Assembler& Assembler::meta_int(std::string_view key, std::int16_t value) {
  u8(0xA0);
  u8(static_cast<std::uint8_t>(PixelBenderTypeOpcode::TInt));
  cstring(key);
  u16(static_cast<std::uint16_t>(value));
  return *this;
}

Assembler& Assembler::name(std::string_view text) {
  u8(0xA4);
  // The name has a length and no closing zero, so the text must fit in 65,535 bytes.
  u16(static_cast<std::uint16_t>(text.size()));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  return *this;
}

Assembler& Assembler::version(std::uint32_t version) {
  u8(0xA5);
  u32(version);
  return *this;
}

Assembler& Assembler::raw(std::initializer_list<std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

Assembler& Assembler::cut(std::size_t n) {
  // A count larger than the stream empties it instead of wrapping the size.
  bytes_.resize(bytes_.size() - std::min(n, bytes_.size()));
  return *this;
}

}  // namespace render::pixel_bender::testing
