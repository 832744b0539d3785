#pragma once
// An emitter of ABC method code over the opcode table, for hand-assembled
// bodies in tests and benchmarks: operands as the format encodes them, and
// forward branches patched once their target is known.
#include <cstdint>
#include <vector>

#include "swf/avm2/opcodes.hpp"

namespace kestrune::avm2::standin {

using swf::avm2::OpKind;

struct Code {
  std::vector<std::uint8_t> bytes;

  std::uint32_t here() const { return static_cast<std::uint32_t>(bytes.size()); }
  Code& op(OpKind k) {
    bytes.push_back(swf::avm2::op_info(k).opcode);
    return *this;
  }
  Code& u8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Code& u30(std::uint32_t v) {
    do {
      std::uint8_t b = v & 0x7F;
      v >>= 7;
      if (v) b |= 0x80;
      bytes.push_back(b);
    } while (v);
    return *this;
  }
  Code& s24(std::int32_t v) {
    for (int i = 0; i < 3; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Code& op(OpKind k, std::uint32_t a) { return op(k).u30(a); }
  Code& op(OpKind k, std::uint32_t a, std::uint32_t b) { return op(k).u30(a).u30(b); }
  Code& push_byte(std::int8_t v) { return op(OpKind::PushByte).u8(static_cast<std::uint8_t>(v)); }
  // A branch to an offset already known (backward, or computed).
  Code& branch_to(OpKind k, std::uint32_t target) {
    const std::int32_t rel = static_cast<std::int32_t>(target) - static_cast<std::int32_t>(here() + 4);
    return op(k).s24(rel);
  }
  // A forward branch, patched later with land().
  std::uint32_t branch(OpKind k) {
    op(k).s24(0);
    return here() - 3;
  }
  void land(std::uint32_t patch) {
    const std::int32_t rel = static_cast<std::int32_t>(here()) - static_cast<std::int32_t>(patch + 3);
    for (int i = 0; i < 3; ++i) bytes[patch + i] = static_cast<std::uint8_t>(rel >> (8 * i));
  }
};

}  // namespace kestrune::avm2::standin
