/*
 * Decodes numbers and single instructions from the bytes at pos_, moving pos_ past what was read.
 * read_op takes one opcode byte, looks it up in the decoding table and lets the operand format
 * found there choose which number readers run. Instructions have no length field, so each format
 * must consume exactly its own operands or the next opcode is read from the wrong place.
 */
#include <algorithm>
#include <bit>

#include "swf/avm2/read.hpp"

namespace swf::avm2::read {

using types::Op;

// Seven bits per byte, lowest group first, with the top bit meaning that more follows: AC 02 gives
// 0x2C + (2 << 7) = 300.
Result<std::uint32_t> Reader::read_u30_slow() {
  std::uint32_t value = 0;
  for (unsigned i = 0; i < 5; ++i) {
    std::uint8_t byte = OSTREL_TRY(read_u8());
    // The fifth byte is shifted by 28 whole: its top bits fall off the 32-bit
    // value and it never continues the number.
    value |= i < 4 ? static_cast<std::uint32_t>(byte & 0x7F) << (7 * i) : static_cast<std::uint32_t>(byte) << 28;
    if ((byte & 0x80) == 0) break;
  }
  return value;
}

// The size is tested before anything is read, so a failure leaves pos_ where it was.
Result<std::int32_t> Reader::read_i24() {
  if (size() < 3) [[unlikely]]
    return std::unexpected(Error::unexpected_eof());
  std::uint32_t raw = data_[pos_] | (std::uint32_t{data_[pos_ + 1]} << 8) | (std::uint32_t{data_[pos_ + 2]} << 16);
  pos_ += 3;
  // Sign-extend from bit 23.
  return static_cast<std::int32_t>(raw << 8) >> 8;
}

Result<std::uint16_t> Reader::read_u16() {
  if (size() < 2) [[unlikely]]
    return std::unexpected(Error::unexpected_eof());
  std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

Result<double> Reader::read_f64() {
  if (size() < 8) [[unlikely]]
    return std::unexpected(Error::unexpected_eof());
  std::uint64_t bits = 0;
  // Starts with the last byte so that the first ends up lowest, which gives little-endian order on
  // any host.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | data_[pos_ + static_cast<std::size_t>(i)];
  pos_ += 8;
  return std::bit_cast<double>(bits);
}

Result<Op> Reader::read_op() {
  std::uint8_t opcode = OSTREL_TRY(read_u8());
  const OpcodeDecoding& decoding = decode_opcode(opcode);
  if (!decoding.legal) [[unlikely]]
    return std::unexpected(Error::illegal_opcode(opcode));
  Op op;
  op.kind = decoding.kind;
  // The register number is implied by the opcode itself, so no operand bytes are read.
  if (decoding.implicit_register >= 0) {
    op.first = static_cast<std::uint32_t>(decoding.implicit_register);
    return op;
  }
  switch (decoding.format) {
    case OperandFormat::None: break;
    case OperandFormat::Multiname:
    case OperandFormat::String:
    case OperandFormat::Int:
    case OperandFormat::Uint:
    case OperandFormat::Double:
    case OperandFormat::Namespace:
    case OperandFormat::ArgCount:
    case OperandFormat::Register:
    case OperandFormat::Slot:
    case OperandFormat::Method:
    case OperandFormat::Class:
    case OperandFormat::Exception:
    case OperandFormat::Scope:
    case OperandFormat::Line: op.first = OSTREL_TRY(read_u30()); break;
    case OperandFormat::MultinameArgs:
    case OperandFormat::MethodArgs:
    case OperandFormat::DispatchArgs:
    case OperandFormat::TwoRegisters:
      op.first = OSTREL_TRY(read_u30());
      op.second = OSTREL_TRY(read_u30());
      break;
    // The signed offset is kept as its 32-bit pattern, so -2 is stored as 0xFFFFFFFE and must be
    // cast back to signed before use.
    case OperandFormat::Branch: op.first = static_cast<std::uint32_t>(OSTREL_TRY(read_i24())); break;
    case OperandFormat::Byte:
    case OperandFormat::ScopeByte: op.byte = OSTREL_TRY(read_u8()); break;
    case OperandFormat::Short: op.first = OSTREL_TRY(read_u30()) & 0xFFFF; break;
    case OperandFormat::LookupSwitch: {
      auto table = std::make_shared<types::LookupSwitch>();
      table->default_offset = OSTREL_TRY(read_i24());
      // c + 1 offsets follow; counted in 64 bits so that the largest count
      // cannot wrap to zero. It then cannot be satisfied and runs out of bytes.
      std::uint64_t count = std::uint64_t{OSTREL_TRY(read_u30())} + 1;
      // Each offset takes 3 bytes, so 30 bytes left reserve at most 10 entries whatever the count
      // says.
      table->case_offsets.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, size() / 3)));
      for (std::uint64_t i = 0; i < count; ++i) table->case_offsets.push_back(OSTREL_TRY(read_i24()));
      op.lookup_switch = std::move(table);
      break;
    }
    case OperandFormat::Debug: {
      op.flag = OSTREL_TRY(read_u8()) != 0;
      op.first = OSTREL_TRY(read_u30());
      op.byte = OSTREL_TRY(read_u8());
      // The last operand is dropped, but it must still be read to reach the next opcode.
      OSTREL_TRY(read_u30());
      break;
    }
  }
  return op;
}

}  // namespace swf::avm2::read
