#pragma once
// The frame of a bytecode function's call: its identifier and recursion
// limits, the clip it runs on, its registers and preloads. exec_bytecode
// runs a call through it; CallFunction and CallMethod run it inline, so a
// script's call costs one host frame fewer and the common set-up is not
// passed through eight parameters.
#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <memory>
#include <span>
#include <type_traits>

#include "core/avm1/activation.hpp"
#include "core/avm1/avm1_function.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1::call_frame {

using Flags = swf::avm1::types::FunctionFlags;

inline constexpr std::uint8_t kSpecialRecursionLimit = 65;
inline constexpr int kPropertyRecursionBudget = 65;
inline constexpr std::size_t kInlineRegisters = 8;

// The counts of the new frame into `call`, or the limit the call would
// pass.
[[gnu::always_inline]] inline Result<void> callee_identifier(const Activation& caller, ExecutionReason reason,
                                                             std::uint32_t property_id,
                                                             ActivationIdentifier::Call& call) {
  const ActivationIdentifier& parent = caller.id();
  const std::uint16_t limit = caller.avm1().max_recursion_depth();
  // parent.child("[Anonymous]") with the call's reason.
  call.parent = &parent;
  call.reason = reason;
  call.property_id = property_id;
  call.depth = static_cast<std::uint16_t>(parent.depth + 1);
  call.function_count = parent.function_count;
  call.special_count = parent.special_count;
  if (reason == ExecutionReason::Special) {
    if (parent.special_count == kSpecialRecursionLimit) return std::unexpected(Error::special_recursion_limit());
    if (parent.function_count >= limit) return std::unexpected(Error::function_recursion_limit(limit));
    call.special_count = static_cast<std::uint8_t>(parent.special_count + 1);
    return {};
  }
  if (reason == ExecutionReason::Accessor) {
    // The same property's accessor nested too often in the recent frames.
    int budget = kPropertyRecursionBudget;
    for (const ActivationIdentifier* at = &parent; at != nullptr; at = at->parent) {
      if (at->depth < budget || at->parent == nullptr) break;
      if (at->reason == ExecutionReason::Accessor && at->property_id == property_id && --budget == 0)
        return std::unexpected(Error::property_recursion_limit());
    }
  }
  if (parent.function_count + 1 >= limit) return std::unexpected(Error::function_recursion_limit(limit));
  call.function_count = static_cast<std::uint16_t>(parent.function_count + 1);
  return {};
}

// What every call's frame is made of, found before its registers are.
// Only the calls that take the preloads' path hold it in one record: the
// common path hands the parts on one by one, so that they go from registers
// straight into the new frame instead of into a record and then out of it.
struct FrameSetUp {
  Context& cx;
  ActivationIdentifier::Call call;
  std::uint8_t version;
  gc::Gc<Scope> parent_scope;
  DisplayHandle base;
  const ClipObjectLink* base_link;
  std::uint64_t base_kept_at;
  Value frame_this;
  Object callee;
};

// The frame's registers: on the host stack for the common counts. Only the
// registers in use are made (a whole array would be cleared on every call).
// A window of the common counts holds nothing to release: its end is a test
// of where its registers are, inline.
class RegisterWindow {
public:
  explicit RegisterWindow(std::uint8_t count) {
    static_assert(std::is_trivially_destructible_v<Value>);
    std::uninitialized_default_construct_n(make_room(count), count);
  }
  // Registers from 1 on hold the `leading` values (fewer than `count`), the
  // others are undefined: each register is written once.
  RegisterWindow(std::uint8_t count, std::span<const Value> leading) {
    Value* first = make_room(count);
    if (count == 0) return;
    first[0] = Value();
    std::uninitialized_copy_n(leading.data(), leading.size(), first + 1);
    std::uninitialized_default_construct_n(first + 1 + leading.size(), count - 1 - leading.size());
  }
  // The same for `leading` values that are the top of the operand stack
  // ending below `top`, the first of them on top (as a call pops them).
  [[gnu::always_inline]] RegisterWindow(std::uint8_t count, const Value* top, std::size_t leading) {
    Value* first = make_room(count);
    if (count == 0) return;
    first[0] = Value();
    // (By words: the arguments were mostly just made, their parts stored apart.)
    for (std::size_t i = 1; i <= leading; ++i) Value::copy_by_words(*(top - i), first + i);
    std::uninitialized_default_construct_n(first + 1 + leading, count - 1 - leading);
  }
  [[gnu::always_inline]] ~RegisterWindow() {
    if (registers_.data() != inline_values()) [[unlikely]]
      release(registers_.data());
  }
  RegisterWindow(const RegisterWindow&) = delete;
  RegisterWindow& operator=(const RegisterWindow&) = delete;
  std::span<Value> registers() const { return registers_; }

private:
  Value* inline_values() { return reinterpret_cast<Value*>(inline_storage_.data()); }
  // Room for `count` registers, none of them made yet.
  [[gnu::always_inline]] Value* make_room(std::uint8_t count) {
    Value* first = count <= kInlineRegisters ? inline_values() : allocate(count);
    registers_ = std::span<Value>(first, count);
    return first;
  }
  [[gnu::noinline]] static Value* allocate(std::uint8_t count) {
    static_assert(alignof(Value) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    return static_cast<Value*>(::operator new(count * sizeof(Value)));
  }
  [[gnu::noinline]] static void release(Value* registers) {
    ::operator delete(registers);
  }

  alignas(Value) std::array<std::byte, kInlineRegisters * sizeof(Value)> inline_storage_;
  std::span<Value> registers_;
};

// Runs the body in its frame over `scope`; without `locals_made` the frame
// makes its locals object on first need.
[[gnu::always_inline]] inline Result<Value> run_body(const Avm1Function& function, Context& cx,
                                                     const ActivationIdentifier::Call& call, std::uint8_t version,
                                                     gc::Gc<Scope> scope, DisplayHandle base,
                                                     const ClipObjectLink* base_link, std::uint64_t base_kept_at,
                                                     Value frame_this, Object callee, std::span<Value> registers,
                                                     bool locals_made = false) {
  Activation activation(cx, call, version, scope, function.constant_pool, base, base_link, base_kept_at, frame_this,
                        callee, registers, locals_made);
  // The control is read in place, and its value by words: the run loop
  // has just stored both in parts.
  Result<FrameControl> control = activation.run_actions(function.body, function.decoded_body);
  if (!control) [[unlikely]]
    return std::unexpected(std::move(control).error());
  if (control->kind == FrameControl::Kind::ReturnExplicit) return Value::copied_by_words(control->value);
  return Value();
}

// run_body for a frame set up in one record.
[[gnu::always_inline]] inline Result<Value> run_body(const Avm1Function& function, const FrameSetUp& frame,
                                                     gc::Gc<Scope> scope, std::span<Value> registers,
                                                     bool locals_made = false) {
  // (`this` by words: the set-up has just stored it in parts.)
  return run_body(function, frame.cx, frame.call, frame.version, scope, frame.base, frame.base_link,
                  frame.base_kept_at, Value::copied_by_words(frame.frame_this), frame.callee, registers, locals_made);
}

// A function whose parameters all live in registers and that preloads
// nothing but `this` (Avm1Function::registers_only): the general steps
// below, for what such a function asks of them.
[[gnu::always_inline]] inline Result<Value> run_with_registers_only(
    const Avm1Function& function, Context& cx, const ActivationIdentifier::Call& call, std::uint8_t version,
    gc::Gc<Scope> parent_scope, DisplayHandle base, const ClipObjectLink* base_link, std::uint64_t base_kept_at,
    Value frame_this, Object callee, Value this_value, std::span<const Value> args) {
  if (function.params_from_register_1) [[likely]] {
    const RegisterWindow window(function.register_count, args.first(std::min(args.size(), function.params.size())));
    return run_body(function, cx, call, version, parent_scope, base, base_link, base_kept_at, frame_this, callee,
                    window.registers());
  }
  const RegisterWindow window(function.register_count);
  const std::span<Value> registers = window.registers();
  if (function.has(Flags::PRELOAD_THIS) && registers.size() > 1)
    registers[1] = function.has(Flags::SUPPRESS_THIS) ? Value() : this_value;
  for (std::size_t i = 0; i < function.params.size(); ++i)
    registers[function.params[i].register_number] = i < args.size() ? args[i] : Value();
  return run_body(function, cx, call, version, parent_scope, base, base_link, base_kept_at, frame_this, callee,
                  registers);
}

// The clip a reference resolves to, for the base clip of a new frame below
// `caller`, into `clip` and the link it came through into `link`. When the
// caller's own base came through a link to the same clip object, that clip
// is the answer unless removed since: nothing is collected while frames run,
// so the object and its clip are still the ones resolution found, and the
// chain of loads a resolution takes is skipped; the new frame then also
// knows its clip in place as the caller did (`kept_at`). False when the
// reference resolves to nothing.
[[gnu::always_inline]] inline bool resolve_base(const MovieClipReference& reference, Activation& caller,
                                                DisplayHandle& clip, const ClipObjectLink*& link,
                                                std::uint64_t& kept_at) {
  const ClipObjectLink& cached = reference.data()->cached_object;
  // (A link emptied since the caller began never matches: resolution empties
  // a link when it finds the clip gone.)
  if (const ClipObjectLink* caller_link = caller.base_link();
      caller_link != nullptr && !cached.is_empty() && ClipObjectLink::ptr_eq(cached, *caller_link) &&
      caller.swf_version() > 5 && caller.base_clip_kept()) [[likely]] {
    clip = caller.base_clip();
    link = &cached;
    kept_at = caller.base_kept_at();
    return true;
  }
  return reference.resolve_linked(caller, clip, link);
}

// The function payload of a function object, as function_data_of gives it,
// with the common case (the object itself a function) inline.
[[gnu::always_inline]] inline const FunctionData* function_data_inline(Object object) {
  {
    const auto data = object.cell().borrow();
    if (const auto* f = data->native.get<native::Function>()) [[likely]]
      return f->function.get();
  }
  return function_data_of(object);
}

// Any function that run_with_registers_only does not serve: the preloads
// its flags ask for, the arguments object, super, and parameters that are
// locals (avm1_function.cpp).
Result<Value> run_with_preloads(const Avm1Function& function, const Activation& caller, const FrameSetUp& frame,
                                Value this_value, std::uint8_t depth, std::span<const Value> args);

// What a call's frame takes from the function and the caller before its
// registers: the clip the body runs on, with the link and mark it was found
// through, and the version and scope chain the body runs with. Into the
// caller's own variables, which start as the function's own version and
// scope (a record made here would be kept in memory and read back).
[[gnu::always_inline]] inline DisplayHandle frame_base(const Avm1Function& function, Activation& caller,
                                                       Value this_value, ExecutionReason reason,
                                                       const ClipObjectLink*& base_link, std::uint64_t& base_kept_at,
                                                       std::uint8_t& version, gc::Gc<Scope>& parent_scope) {
  Context& cx = caller.context();
  // The clip the body runs on: the function's own clip when it still
  // resolves, else a clip called on, else the caller's target. (Only the
  // first can have an effect, so the others are looked at only when it
  // gives nothing.) Each answer is read out of its result in place: an
  // optional handle copied whole stalls on its read-back.
  const DisplayHandle base = [&] [[gnu::always_inline]] {
    DisplayHandle resolved = caller.base_clip();
    if ((caller.swf_version() >= 6 || reason == ExecutionReason::Special) && function.base_clip &&
        resolve_base(*function.base_clip, caller, resolved, base_link, base_kept_at))
      return resolved;
    if (this_value.is_object())
      if (const auto shown = this_value.as_object_unchecked().as_display_object()) return *shown;
    return caller.target_clip_or_root();
  }();
  // Old callers run the body over the clip it is called on, not the one the
  // function was defined on.
  if (caller.swf_version() < 6) {
    const std::uint8_t clip_version = cx.display.swf_version(base);
    version = clip_version >= 6 ? clip_version : 5;
    parent_scope =
        cx.mc.make<Scope>(avm1_object_or_new(cx, base), caller.environment().global_scope, ScopeClass::Target);
  }
  return base;
}

// The `this` of a call's frame.
[[gnu::always_inline]] inline Value frame_this(const Avm1Function& function, const Activation& caller,
                                               Value this_value) {
  const bool this_flagged = function.has(Flags::PRELOAD_THIS) || function.has(Flags::SUPPRESS_THIS);
  return this_flagged ? caller.this_value() : this_value;
}

// exec_bytecode: the body run in a new frame below `caller`.
[[gnu::always_inline]] inline Result<Value> exec(const Avm1Function& function, Activation& caller, Value this_value,
                                                 std::uint8_t depth, std::span<const Value> args,
                                                 ExecutionReason reason, std::uint32_t property_id,
                                                 avm1::Object callee) {
  Context& cx = caller.context();
  const ClipObjectLink* base_link = nullptr;
  std::uint64_t base_kept_at = Activation::kNotKept;
  std::uint8_t version = function.swf_version;
  gc::Gc<Scope> parent_scope = function.scope;
  const DisplayHandle base =
      frame_base(function, caller, this_value, reason, base_link, base_kept_at, version, parent_scope);
  const Value frame_this_value = frame_this(function, caller, this_value);
  // (The counts are all set by callee_identifier: a value-initialised
  // identifier would be cleared with a block store first.)
  ActivationIdentifier::Call call{nullptr, property_id, 0, 0, 0, reason};
  OSTREL_TRY(callee_identifier(caller, reason, property_id, call));
  if (function.registers_only) [[likely]]
    return run_with_registers_only(function, cx, call, version, parent_scope, base, base_link, base_kept_at,
                                   frame_this_value, callee, this_value, args);
  const FrameSetUp frame{cx, call, version, parent_scope, base, base_link, base_kept_at, frame_this_value, callee};
  return run_with_preloads(function, caller, frame, this_value, depth, args);
}

// exec of a call, by a call action, of a function whose parameters are
// registers 1, 2, ... (Avm1Function::params_from_register_1), with `n`
// arguments that are still the top of the operand stack, the first on top
// and none a clip value: they go from there into the registers and are
// dropped as the call's pop would drop them, before the stack is used again.
// The result is left on top of the stack as the call action pushes it (a
// clip's object as its clip value).
[[gnu::always_inline]] inline Result<void> exec_stacked(const Avm1Function& function, Activation& caller,
                                                        Value this_value, std::size_t n, avm1::Object callee) {
  Context& cx = caller.context();
  Avm1& avm1 = cx.avm1;
  const ClipObjectLink* base_link = nullptr;
  std::uint64_t base_kept_at = Activation::kNotKept;
  std::uint8_t version = function.swf_version;
  gc::Gc<Scope> parent_scope = function.scope;
  const DisplayHandle base = frame_base(function, caller, this_value, ExecutionReason::FunctionCall, base_link,
                                        base_kept_at, version, parent_scope);
  const Value frame_this_value = frame_this(function, caller, this_value);
  ActivationIdentifier::Call call{nullptr, 0, 0, 0, 0, ExecutionReason::FunctionCall};
  if (const Result<void> counted = callee_identifier(caller, ExecutionReason::FunctionCall, 0, call); !counted)
      [[unlikely]] {
    avm1.drop(n);
    return counted;
  }
  // (The stack is read only now: the set-up above may have grown it.)
  const Value* top = avm1.top(0);
  const RegisterWindow window(function.register_count, top, std::min<std::size_t>(n, function.register_params));
  avm1.drop(n);
  Activation activation(cx, call, version, parent_scope, function.constant_pool, base, base_link, base_kept_at,
                        frame_this_value, callee, window.registers(), false);
  Result<FrameControl> control = activation.run_body_actions(function.body, function.decoded_body);
  if (!control) [[unlikely]]
    return std::unexpected(std::move(control).error());
  if (control->kind == FrameControl::Kind::ReturnOnStack) [[likely]] {
    // Looked at in place: the value's parts were just stored apart.
    if (Value* result = avm1.top(1); result->is_object() && holds_display_payload(result->as_object_unchecked()))
        [[unlikely]]
      *result = caller.clip_value(Value::copied_by_words(*result));
    return {};
  }
  // A return from a nested run carries its value; the end of the code
  // returns undefined.
  avm1.push(control->kind == FrameControl::Kind::ReturnExplicit ? caller.clip_value(control->value) : Value());
  return {};
}

}  // namespace kestrune::avm1::call_frame
