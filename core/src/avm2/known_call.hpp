#pragma once
// The call of a known method, inline in the interpreter's CallMethod: the
// receiver's vtable entry is a verified bytecode method that takes its
// arguments as given, whose op list runs unchecked, and that runs in the
// caller's domain. Such a call needs none of function::exec's general work
// (natives, the first call's verification, coercions and defaults, the
// domain's save and restore, the guard against the system allocator's
// failure, which the caller's own exec keeps for it): the depth check, the
// window with the registers copied into it, the call record and the loop.
// Any other call goes the general way, which gives the same result.
#include "core/avm2/function.hpp"
#include "core/avm2/vtable.hpp"
#include "entry.hpp"

namespace kestrune::avm2 {

// What a CallMethod runs directly: the vtable entry and its verified body.
struct KnownCallee {
  const ClassBoundMethod* entry;
  const VerifiedInfo* info;
};

// The callee of a CallMethod with its receiver and arguments at `base`,
// when it runs directly; a null entry for the general way. The entry is the
// one Value::call_method would run: a method never taken out as a function
// object (once it is, calls go through that object).
[[gnu::always_inline]] inline KnownCallee known_callee(const Context& cx, const Value* base, std::uint32_t argc,
                                                       std::uint32_t disp) {
  const Value& receiver = base[0];
  if (!receiver.is_object()) [[unlikely]]
    return {};
  const Object o = receiver.as_object();
  const ClassBoundMethod* entry = o->vtable()->method_entry(disp);
  if (!entry || !entry->scope) [[unlikely]]
    return {};
  const Method& method = *entry->method;
  const VerifiedInfo* info = method.verified_body();
  if (!info || !info->enters_directly || info->param_count != argc || info->domain != cx.domain ||
      cx.in_initializer) [[unlikely]]
    return {};
  if (!takes_as_given(method, *info, receiver, base + 1, argc) || o->has_bound_method(disp)) [[unlikely]]
    return {};
  return {entry, info};
}

// Runs a known_callee with its receiver and arguments at `base`.
[[gnu::always_inline]] inline Result<Value> Activation::call_known(Context& cx, const KnownCallee& known,
                                                                   const Value* base, std::uint32_t argc) {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  const std::uintptr_t origin = cx.avm2.stack_origin;
  if (cx.avm2.call_depth >= kMaxCallDepth || (origin > here && origin - here > kMaxNativeStackBytes)) [[unlikely]]
    return std::unexpected(function::stack_overflow(cx));
  const ClassBoundMethod& entry = *known.entry;
  const VerifiedInfo& info = *known.info;
  const std::uint64_t length = info.window_length;
  Value* const window = cx.avm2.stack.take(length);
  if (!window) [[unlikely]]
    return std::unexpected(function::stack_overflow(cx));
  Activation callee(cx, entry.method, *entry.scope, entry.super_class_obj);
  callee.info_ = &info;
  callee.regs_ = window;
  callee.length_ = static_cast<std::uint32_t>(length);
  callee.stack_base_ = info.num_locals;
  callee.top_ = info.num_locals;
  copy_registers(window, base[0], base + 1, argc, info.num_locals);
  // What the call changed goes back however it ends, an allocator failure
  // unwinding through it included.
  struct Frame {
    Activation& callee;
    const std::optional<AvmString>* caller_dxns;
    CallRecord record;
    ~Frame() {
      Avm2& avm2 = callee.cx.avm2;
      avm2.innermost_call = record.caller;
      --avm2.call_depth;
      avm2.scopes.truncate(callee.scope_base);
      avm2.stack.give_back(callee.length_);
      callee.cx.default_xml_namespace = caller_dxns;
    }
  } const frame{callee, cx.default_xml_namespace, CallRecord{entry.method, cx.avm2.innermost_call}};
  ++cx.avm2.call_depth;
  cx.avm2.innermost_call = &frame.record;
  cx.default_xml_namespace = &callee.default_xml_namespace;
  if (cx.avm2.time_limit.expired(cx.mc)) [[unlikely]]
    return callee.run_actions_checked(true);
  return callee.run_ops<false>();
}

}  // namespace kestrune::avm2
