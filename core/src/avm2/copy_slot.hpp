#pragma once
// Copies of values between slots of the operand stack and registers.
#include <cstdint>
#include <cstring>

#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

// Copies a value between stack slots word by word. The operations store a
// value's tag and payload apart; a load of the whole 16 bytes right after
// cannot be served from those stores and waits for them to reach the cache,
// while two word loads are served at once. (The empty asm keeps the
// compiler from joining the two words into one wide move.)
inline void copy_slot(Value& to, const Value& from) {
  std::uint64_t words[2];
  const auto* src = reinterpret_cast<const unsigned char*>(&from);
  auto* dst = reinterpret_cast<unsigned char*>(&to);
  std::memcpy(&words[0], src, 8);
  std::memcpy(&words[1], src + 8, 8);
  asm("" : "+r"(words[0]), "+r"(words[1]));
  std::memcpy(dst, &words[0], 8);
  std::memcpy(dst + 8, &words[1], 8);
}

}  // namespace kestrune::avm2
