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

// takes_as_given past the first argument whose tag is not its parameter's
// own: whether the class asked takes it and the rest as they are.
bool takes_as_given_by_class(const Method& method, const VerifiedInfo& info, const Value* args, std::size_t from,
                             std::size_t argc);

// Whether the registers of a call of a method that copies its arguments,
// given as many as it has parameters, can be filled by copying: each
// argument already of its parameter's class, the receiver an instance of
// the method's class.
[[gnu::always_inline]] inline bool takes_as_given(const Method& method, const VerifiedInfo& info, const Value& receiver,
                                                  const Value* args, std::size_t argc) {
  if (const std::optional<gc::Gc<Class>>& cls = method.bound_class()) {
    if (!receiver.is_object()) [[unlikely]]
      return false;
    // An instance of a subclass, for an inherited method, is asked of its chain.
    if (receiver.as_object()->instance_class().get() != cls->get() && !receiver.is_of_type(*cls)) [[unlikely]]
      return false;
  }
  const std::uint8_t* const tags = info.argument_tags.data();
  for (std::size_t i = 0; i < argc; ++i) {
    const std::uint8_t tag = tags[i];
    if (tag != static_cast<std::uint8_t>(args[i].tag()) && tag != VerifiedContent::kAnyArgument) [[unlikely]]
      return takes_as_given_by_class(method, info, args, i, argc);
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
  if (!info.copies_arguments || args.size() != info.param_count ||
      !takes_as_given(*method, info, receiver, args.data(), args.size())) [[unlikely]]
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
