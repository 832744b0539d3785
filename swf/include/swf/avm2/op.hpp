#pragma once
// swf::avm2::types::Op: one decoded AVM2 instruction, a small fixed-size value.
// Operands are stored as read; which field holds which operand follows the
// kind's operand format (opcodes.hpp):
//   one u30 (index, count, register, slot, line)   first
//   two u30 (index or register, then count)        first, second
//   Branch (s24)                                   offset()
//   Byte, ScopeByte                                byte
//   Short                                          first (the low 16 bits)
//   Debug                                          flag (debug type non-zero), first (name index), byte (register)
//   LookupSwitch                                   lookup_switch (held out of line)
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/avm2/opcodes.hpp"

namespace swf::avm2::types {

struct LookupSwitch {
  std::int32_t default_offset = 0;
  std::vector<std::int32_t> case_offsets;  // the case count + 1 offsets
  bool operator==(const LookupSwitch&) const = default;
};

struct Op {
  OpKind kind = OpKind::Nop;
  std::uint8_t byte = 0;
  bool flag = false;
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  std::shared_ptr<const LookupSwitch> lookup_switch;

  std::int32_t offset() const { return static_cast<std::int32_t>(first); }
  OperandFormat format() const { return op_info(kind).format; }

  friend bool operator==(const Op& a, const Op& b) {
    if (a.kind != b.kind || a.byte != b.byte || a.flag != b.flag || a.first != b.first || a.second != b.second) {
      return false;
    }
    if (!a.lookup_switch || !b.lookup_switch) return a.lookup_switch == b.lookup_switch;
    return *a.lookup_switch == *b.lookup_switch;
  }
};

}  // namespace swf::avm2::types
