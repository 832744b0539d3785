#pragma once
// The entry of a bytecode call, inline for the call path: the registers of
// a call whose arguments are exactly its parameters, already of their
// declared classes, are copied as they are; any other call, and the start
// of an op list that needs more than its proven height checked, go out of
// line.
#include "core/avm2/activation.hpp"
#include "coerce_fast.hpp"
#include "copy_slot.hpp"

namespace kestrune::avm2 {

// Whether a call's registers can be filled by copying what it was given:
// the arguments are the parameters one to one, each already of its
// parameter's class, and the receiver is an instance of the method's class.
[[gnu::always_inline]] inline bool takes_as_given(const Method& method, const VerifiedInfo& info, const Value& receiver,
                                                  const Value* args, std::size_t argc) {
  if (!info.copies_arguments || argc != info.argument_tags.size()) [[unlikely]]
    return false;
  if (const std::optional<gc::Gc<Class>>& cls = method.bound_class()) {
    if (!receiver.is_object() || receiver.as_object()->instance_class().get() != cls->get()) [[unlikely]]
      return false;
  }
  const std::uint8_t* const tags = info.argument_tags.data();
  for (std::size_t i = 0; i < argc; ++i) {
    const std::uint8_t tag = tags[i];
    if (tag == static_cast<std::uint8_t>(args[i].tag()) || tag == VerifiedContent::kAnyArgument) [[likely]]
      continue;
    if (tag != VerifiedContent::kClassArgument || !coerces_to_itself(args[i], *method.signature()->params[i]))
      return false;
  }
  return true;
}

// The registers of a call that takes_as_given: the receiver, the arguments,
// the other locals undefined. The operand slots above them keep what
// earlier calls left: every operation writes a slot before reading it.
[[gnu::always_inline]] inline void copy_registers(Value* regs, const Value& receiver, const Value* args,
                                                  std::size_t argc, std::uint32_t num_locals) {
  copy_slot(regs[0], receiver);
  for (std::size_t i = 0; i < argc; ++i) copy_slot(regs[i + 1], args[i]);
  for (std::size_t i = argc + 1; i < num_locals; ++i) regs[i] = Value();
}

[[gnu::always_inline]] inline Result<void> Activation::from_method(const Value& receiver, std::span<const Value> args,
                                                                   std::optional<Object> callee,
                                                                   const VerifiedInfo& info, Value* window) {
  info_ = &info;
  regs_ = window;
  length_ = static_cast<std::uint32_t>(info.window_length);
  stack_base_ = info.num_locals;
  top_ = stack_base_;
  if (!takes_as_given(*method, info, receiver, args.data(), args.size())) [[unlikely]]
    return fill_registers(receiver, args, callee);
  copy_registers(window, receiver, args.data(), args.size(), info.num_locals);
  return {};
}

[[gnu::always_inline]] inline Result<Value> Activation::run_actions() {
  const bool expired = cx.avm2.time_limit.expired(cx.mc);
  if (expired || !info_->runs_unchecked) [[unlikely]]
    return run_actions_checked(expired);
  return run_ops<false>();
}

}  // namespace kestrune::avm2
