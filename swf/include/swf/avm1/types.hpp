#pragma once
// swf::avm1::types::Action: one decoded AVM1 action. The kind says which action
// it is; the payload holds the fields of the kinds that have any (the actions
// below 0x80 and Call carry nothing). Strings and code blocks are views into
// the code bytes the action was read from, which must outlive it; lists are
// owned by the action.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "base/fatal.hpp"
#include "swf/avm1/action_code.hpp"
#include "swf/types.hpp"

namespace swf::avm1::types {

struct GotoFrame {
  std::uint16_t frame = 0;
  bool operator==(const GotoFrame&) const = default;
};

struct GetUrl {
  SwfStr url;
  SwfStr target;
  bool operator==(const GetUrl&) const = default;
};

struct StoreRegister {
  std::uint8_t register_number = 0;
  bool operator==(const StoreRegister&) const = default;
};

struct ConstantPool {
  std::vector<SwfStr> strings;
  bool operator==(const ConstantPool&) const = default;
};

struct WaitForFrame {
  std::uint16_t frame = 0;
  std::uint8_t num_actions_to_skip = 0;
  bool operator==(const WaitForFrame&) const = default;
};

struct SetTarget {
  SwfStr target;
  bool operator==(const SetTarget&) const = default;
};

struct GotoLabel {
  SwfStr label;
  bool operator==(const GotoLabel&) const = default;
};

struct WaitForFrame2 {
  std::uint8_t num_actions_to_skip = 0;
  bool operator==(const WaitForFrame2&) const = default;
};

// DefineFunction2 flags; the reader keeps bits 0-8 only.
enum FunctionFlags : std::uint16_t {
  PRELOAD_THIS = 0x001,
  SUPPRESS_THIS = 0x002,
  PRELOAD_ARGUMENTS = 0x004,
  SUPPRESS_ARGUMENTS = 0x008,
  PRELOAD_SUPER = 0x010,
  SUPPRESS_SUPER = 0x020,
  PRELOAD_ROOT = 0x040,
  PRELOAD_PARENT = 0x080,
  PRELOAD_GLOBAL = 0x100,
};
inline constexpr std::uint16_t FUNCTION_FLAGS_MASK = 0x01FF;

struct FunctionParam {
  // 0 means the parameter lives in no register.
  std::uint8_t register_number = 0;
  SwfStr name;
  bool operator==(const FunctionParam&) const = default;
};

struct DefineFunction2 {
  SwfStr name;
  std::uint8_t register_count = 0;
  std::uint16_t flags = 0;
  std::vector<FunctionParam> params;
  Bytes body;
  bool has(FunctionFlags flag) const { return (flags & flag) != 0; }
  bool operator==(const DefineFunction2& other) const {
    return name == other.name && register_count == other.register_count && flags == other.flags &&
           params == other.params && body.data() == other.body.data() && body.size() == other.body.size();
  }
};

struct DefineFunction {
  SwfStr name;
  std::vector<SwfStr> params;
  Bytes body;
  bool operator==(const DefineFunction& other) const {
    return name == other.name && params == other.params && body.data() == other.body.data() &&
           body.size() == other.body.size();
  }
};

// The variable a catch block binds the thrown value to.
struct CatchVar {
  std::variant<SwfStr, std::uint8_t> target;  // a name, or a register number
  bool is_register() const { return std::holds_alternative<std::uint8_t>(target); }
};

struct CatchBlock {
  CatchVar var;
  Bytes block;
};

struct Try {
  Bytes try_block;
  std::optional<CatchBlock> catch_block;
  std::optional<Bytes> finally_block;
};

// Try flags byte.
inline constexpr std::uint8_t TRY_HAS_CATCH = 0x01;
inline constexpr std::uint8_t TRY_HAS_FINALLY = 0x02;
inline constexpr std::uint8_t TRY_CATCH_IN_REGISTER = 0x04;

struct With {
  Bytes body;
};

struct PushUndefined {
  bool operator==(const PushUndefined&) const = default;
};
struct PushNull {
  bool operator==(const PushNull&) const = default;
};
struct PushRegister {
  std::uint8_t number = 0;
  bool operator==(const PushRegister&) const = default;
};
// An index into the current constant pool (not resolved by the reader).
struct PushConstant {
  std::uint16_t index = 0;
  bool operator==(const PushConstant&) const = default;
};

// One value of a Push: Undefined, Null, Bool, Int, Float, Double, String,
// Register, ConstantPool, in that order.
using PushValue =
    std::variant<PushUndefined, PushNull, bool, std::int32_t, float, double, SwfStr, PushRegister, PushConstant>;

struct Push {
  std::vector<PushValue> values;
};

struct Jump {
  std::int16_t offset = 0;
};

// GetUrl2 flags byte: bits 0-1 the send-variables method, 0x40 the target is a
// sprite, 0x80 load variables.
enum class SendVarsMethod : std::uint8_t { None = 0, Get = 1, Post = 2 };
struct GetUrl2 {
  std::uint8_t flags = 0;
  SendVarsMethod send_vars_method() const { return static_cast<SendVarsMethod>(flags & 0x03); }
  bool is_target_sprite() const { return (flags & 0x40) != 0; }
  bool is_load_vars() const { return (flags & 0x80) != 0; }
};

struct If {
  std::int16_t offset = 0;
};

struct GotoFrame2 {
  bool set_playing = false;
  std::uint16_t scene_bias = 0;
};

struct Unknown {
  std::uint8_t code = 0;
  Bytes data;
};

using ActionPayload = std::variant<std::monostate, GotoFrame, GetUrl, StoreRegister, ConstantPool, WaitForFrame,
                                   SetTarget, GotoLabel, WaitForFrame2, DefineFunction2, Try, With, Push, Jump, GetUrl2,
                                   DefineFunction, If, GotoFrame2, Unknown>;

struct Action {
  ActionKind kind = ActionKind::End;
  ActionPayload payload;

  // The payload of a kind that has one; asking for another is a broken invariant.
  template <class T>
  const T& as() const {
    const T* p = std::get_if<T>(&payload);
    if (p == nullptr) [[unlikely]]
      base::fatal("AVM1 action payload of another kind");
    return *p;
  }
  // The code byte this action was read from.
  std::uint8_t code() const { return kind == ActionKind::Unknown ? as<Unknown>().code : action_kind_code(kind); }
};

}  // namespace swf::avm1::types
