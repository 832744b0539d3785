#pragma once
// One level of a native walk over nested script data (JSON, AMF). Every
// level counts as a call against the call-depth limit, so data nested far
// deeper than any script could call ends in a catchable #1023 instead of
// exhausting the native stack.
#include <cstdint>
#include <utility>

#include "core/avm2/context.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/stack.hpp"

namespace kestrune::avm2 {

class NestingLevel {
public:
  static Result<NestingLevel> enter(Context& cx) {
    OSTREL_TRY(check(cx));
    return NestingLevel(cx);
  }
  // What entering a level and leaving it at once comes to, for a value that
  // holds no other: the same error, without a level to carry back.
  [[gnu::always_inline]] static Result<void> check(Context& cx) {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    const std::uintptr_t origin = cx.avm2.stack_origin;
    if (cx.avm2.call_depth >= kMaxCallDepth || (origin > here && origin - here > kMaxNativeStackBytes))
      [[unlikely]] return std::unexpected(function::stack_overflow(cx));
    return {};
  }
  NestingLevel(NestingLevel&& other) noexcept : cx_(std::exchange(other.cx_, nullptr)) {}
  NestingLevel& operator=(NestingLevel&&) = delete;
  ~NestingLevel() {
    if (cx_) --cx_->avm2.call_depth;
  }

private:
  explicit NestingLevel(Context& cx) : cx_(&cx) { ++cx.avm2.call_depth; }
  Context* cx_;
};

}  // namespace kestrune::avm2
