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

[[gnu::always_inline]] inline Result<void> Activation::from_method(const Value& receiver, std::span<const Value> args,
                                                                   std::optional<Object> callee,
                                                                   const VerifiedInfo& info, Value* window) {
  info_ = &info;
  regs_ = window;
  length_ = static_cast<std::uint32_t>(info.window_length);
  stack_base_ = info.num_locals;
  top_ = stack_base_;
  const std::size_t argc = args.size();
  if (!info.copies_arguments || argc != info.argument_tags.size()) [[unlikely]]
    return fill_registers(receiver, args, callee);
  if (const std::optional<gc::Gc<Class>>& cls = method->bound_class()) {
    if (!receiver.is_object() || receiver.as_object()->instance_class().get() != cls->get()) [[unlikely]]
      return fill_registers(receiver, args, callee);
  }
  const std::uint8_t* const tags = info.argument_tags.data();
  for (std::size_t i = 0; i < argc; ++i) {
    const std::uint8_t tag = tags[i];
    if (tag == static_cast<std::uint8_t>(args[i].tag()) || tag == VerifiedContent::kAnyArgument) [[likely]]
      continue;
    if (tag != VerifiedContent::kClassArgument || !coerces_to_itself(args[i], *method->signature()->params[i]))
      return fill_registers(receiver, args, callee);
  }
  Value* const regs = window;
  copy_slot(regs[0], receiver);
  for (std::size_t i = 0; i < argc; ++i) copy_slot(regs[i + 1], args[i]);
  // The other locals start undefined. The operand slots above them keep
  // what earlier calls left: every operation writes a slot before reading it.
  for (std::size_t i = argc + 1; i < info.num_locals; ++i) regs[i] = Value();
  return {};
}

[[gnu::always_inline]] inline Result<Value> Activation::run_actions() {
  const bool expired = cx.avm2.time_limit.expired(cx.mc);
  const std::optional<std::uint32_t> proven = info_->proven_height;
  if (expired || info_->outer_classes || !proven || *proven > length_ - stack_base_) [[unlikely]]
    return run_actions_checked(expired);
  return run_ops<false>();
}

}  // namespace kestrune::avm2
