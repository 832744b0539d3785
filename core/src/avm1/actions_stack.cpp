// Actions that feed and shuffle the operand stack and convert values.
#include "action_fast_paths.hpp"
#include "action_handlers.hpp"
#include "base/log.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/script_object.hpp"
#include "core/runtime/decode.hpp"

namespace kestrune::avm1::actions {

namespace {
// Push records become values on the activation's operand stack, and the other handlers rearrange
// or convert what is on top. PushItem holds one conversion for each kind of record, and constants
// are looked up by index in the pool that the ConstantPool action installed earlier. A conversion
// that fails returns its error before anything is pushed, with the operand already popped.
constexpr std::string_view kStackLog = "kestrune_core::avm1::activation";

struct PushItem {
  Activation& activation;
  Value operator()(swf::avm1::types::PushUndefined) const { return Value(); }
  Value operator()(swf::avm1::types::PushNull) const { return Value::null(); }
  Value operator()(bool b) const { return Value(b); }
  Value operator()(std::int32_t i) const { return Value(static_cast<double>(i)); }
  Value operator()(float f) const { return Value(static_cast<double>(f)); }
  Value operator()(double d) const { return Value(d); }
  Value operator()(const swf::SwfStr& s) const { return Value(activation.decode_string(s)); }
  // A register that yields no value pushes undefined, so a bad register number still adds exactly
  // one stack entry.
  Value operator()(swf::avm1::types::PushRegister r) const {
    return activation.clip_value(activation.get_register(r.number).value_or(Value()));
  }
  Value operator()(swf::avm1::types::PushConstant c) const {
    std::optional<Value> entry;
    std::size_t len;
    {
      // The borrow lasts only for this block. The entry is copied out, so neither the log call nor
      // clip_value runs while the pool is borrowed.
      auto pool = activation.constant_pool().borrow();
      len = pool->size();
      // With three entries, indexes 0 to 2 are found; index 3 is logged and gives undefined, which
      // keeps the stack depth as the script expects.
      if (c.index < len) entry = (*pool)[c.index];
    }
    if (!entry) {
      base::log::warn(kStackLog, "ActionPush: Constant pool index {} out of range (len = {})", c.index, len);
      return Value();
    }
    return activation.clip_value(*entry);
  }
};
}  // namespace

void push_value(Activation& activation, const swf::avm1::types::PushValue& value) {
  activation.push(std::visit(PushItem{activation}, value));
}

// Items go on in record order, so the last one ends on top.
void push_values(Activation& activation, const swf::avm1::types::Push& push) {
  Avm1& avm1 = activation.avm1();
  for (const auto& value : push.values) fast::push_value(activation, avm1, value);
}

template <>
Result<FrameControl> handle<ActionKind::Push>(Activation& activation, const Action& action, CodeCursor&) {
  push_values(activation, action.as<swf::avm1::types::Push>());
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::PushDuplicate>(Activation& activation, const Action&, CodeCursor&) {
  const Value v = activation.pop();
  activation.push(v);
  activation.push(v);
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::StackSwap>(Activation& activation, const Action&, CodeCursor&) {
  const Value a = activation.pop();
  const Value b = activation.pop();
  // The old top goes back first and ends underneath: with 1 below 2, a is 2 and b is 1, and the
  // stack becomes 2 below 1.
  activation.push(a);
  activation.push(b);
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::StoreRegister>(Activation& activation, const Action& action, CodeCursor&) {
  const Value v = activation.pop();
  // The value goes back on the stack, so storing it does not consume it.
  activation.push(v);
  activation.set_register(action.as<swf::avm1::types::StoreRegister>().register_number, v);
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::ConstantPool>(Activation& activation, const Action& action, CodeCursor&) {
  const auto& strings = action.as<swf::avm1::types::ConstantPool>().strings;
  std::vector<Value> values;
  values.reserve(strings.size());
  // Record order is kept because PushConstant finds a string by its position here. The bytes are
  // decoded by the movie's SWF version.
  for (const swf::SwfStr& s : strings)
    values.emplace_back(activation.strings().interner.intern_wstr(
        activation.mc(), decode_swf_string(s.bytes(), activation.swf_version())));
  const ConstantPool pool = ConstantPool::make(activation.mc(), std::move(values));
  // The activation and the Avm1 object get the same pool. PushItem reads the activation's, so
  // setting only the other would leave this action list on its old constants.
  activation.set_constant_pool(pool);
  activation.avm1().set_constant_pool(pool);
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::ToNumber>(Activation& activation, const Action&, CodeCursor&) {
  activation.push(Value(OSTREL_TRY(activation.pop().to_number(activation))));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::ToString>(Activation& activation, const Action&, CodeCursor&) {
  activation.push(Value(OSTREL_TRY(activation.pop().to_string(activation))));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::ToInteger>(Activation& activation, const Action&, CodeCursor&) {
  const double n = OSTREL_TRY(activation.pop().to_number(activation));
  // The unsigned 32-bit result is reread as signed, so 4294967295 becomes -1 and 2147483648
  // becomes -2147483648.
  activation.push(Value(static_cast<double>(static_cast<std::int32_t>(f64_to_wrapping_u32(n)))));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::TypeOf>(Activation& activation, const Action&, CodeCursor&) {
  activation.push(Value(activation.pop().type_of(activation)));
  return FrameControl::next();
}

}  // namespace kestrune::avm1::actions
