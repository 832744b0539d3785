// Running methods and making function objects.
#include "core/avm2/function.hpp"

#include <new>
#include <utility>

#include "core/avm2/activation.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/verify.hpp"
#include "entry.hpp"

namespace kestrune::avm2 {

namespace function {

namespace {

// Restores what a call changed on the way out, errors included.
struct CallFrame {
  Context& cx;
  std::optional<gc::Gc<Domain>> saved_domain = cx.domain;
  bool saved_initializer = cx.in_initializer;
  explicit CallFrame(Context& cx) : cx(cx) { ++cx.avm2.call_depth; }
  ~CallFrame() {
    --cx.avm2.call_depth;
    cx.domain = saved_domain;
    cx.in_initializer = saved_initializer;
  }
};

std::size_t param_count(const Method& method) { return method.params().size(); }

// More arguments than parameters, for a method that reads neither
// `arguments` nor a rest list.
bool too_many_arguments(const Method& method, std::size_t argc) {
  return argc > param_count(method) &&
         (method.flags() & (swf::avm2::types::NEED_ARGUMENTS | swf::avm2::types::NEED_REST)) == 0 &&
         !method.skips_arity_check();
}

Result<Value> exec_native(Context& cx, gc::Gc<Method> method, Value receiver, std::span<const Value> args) {
  OSTREL_TRY(Method::resolve_signature(cx, method));
  // Engine-made natives declare no parameters and take what they are given.
  if (!method->abc_method() || method->params().empty()) {
    const RecordedCall recorded(cx.avm2, method);
    return method->native()(cx, receiver, args);
  }
  if (too_many_arguments(*method, args.size()))
    return std::unexpected(error_messages::make_error_1063(cx, method->display_name(),
                                                           static_cast<std::uint32_t>(param_count(*method)),
                                                           static_cast<std::uint32_t>(args.size())));
  std::vector<Value> coerced = OSTREL_TRY(resolve_parameters(cx, method, args));
  const RecordedCall recorded(cx.avm2, method);
  return method->native()(cx, receiver, coerced);
}

// The first call of a bytecode method: the body checks, the signature and
// the verification. A failure is not kept, so the next call repeats it.
[[gnu::noinline]] Result<const VerifiedInfo*> first_call(Context& cx, const CallTarget& target) {
  const gc::Gc<Method> method = target.method;
  const auto* body = method->body();
  // A window beyond the shared stack is refused before anything is verified.
  if (std::uint64_t{body->num_locals} + body->max_stack > Avm2Stack::kSlots) return std::unexpected(stack_overflow(cx));
  OSTREL_TRY(Method::resolve_signature(cx, method));
  auto info = OSTREL_TRY(verify::verify_method(cx, method, target.scope));
  Method::set_verified_info(cx.mc, method, info);
  return info.get();
}

Result<Value> exec_bytecode(Context& cx, const CallTarget& target, Value receiver, std::span<const Value> args,
                            std::optional<Object> callee) {
  const gc::Gc<Method> method = target.method;
  const std::optional<gc::Gc<VerifiedInfo>>& verified = method->verified_info();
  if (!verified && !method->body()) return std::unexpected(error_messages::make_error_1001(cx, method->display_name()));
  cx.domain = (*method->translation_unit())->domain();
  cx.in_initializer = method->is_initializer();
  const VerifiedInfo* info = verified ? verified->get() : OSTREL_TRY(first_call(cx, target));
  const std::uint64_t length = info->window_length;
  Value* window = cx.avm2.stack.take(length);
  if (!window) return std::unexpected(stack_overflow(cx));
  Activation activation(cx, method, target.scope, target.super_class_obj);
  // The window, the scopes and the caller's default XML namespace go back
  // however the body ends, an allocator failure unwinding through it included.
  struct Window {
    Context& cx;
    std::uint64_t length;
    std::size_t scope_base;
    const std::optional<AvmString>* caller_dxns;
    ~Window() {
      cx.avm2.scopes.truncate(scope_base);
      cx.avm2.stack.give_back(length);
      cx.default_xml_namespace = caller_dxns;
    }
  } const window_back{cx, length, activation.scope_base, cx.default_xml_namespace};
  cx.default_xml_namespace = &activation.default_xml_namespace;
  OSTREL_TRY(activation.from_method(receiver, args, callee, *info, window));
  const RecordedCall recorded(cx.avm2, method);
  return activation.run_actions();
}

// Sizes a script chooses are asked of the budget before they are taken;
// should the system allocator fail all the same, the call ends with the
// budget's uncatchable stop instead of the process, and the budget is
// marked passed so the player stops the scripts as it does there.
// (Out of line, as the refusal below: inlined, the temporaries of these
// rare paths would take room in every call's native frame, and the
// sanitizer builds keep every temporary apart, which made a call's frame
// three times as large there.)
[[gnu::cold, gnu::noinline]] Result<Value> out_of_system_memory(Context& cx) {
  cx.mc.mark_over_budget();
  cx.avm2.time_limit.stop = ScriptTimeLimit::Stop::MemoryBudget;
  return std::unexpected(Error::internal_from_str(cx.avm2.time_limit.stop_message(cx.mc)));
}

}  // namespace

// The error's own initialiser runs beyond the limit that refused the call.
Error stack_overflow(Context& cx) {
  const std::uint32_t depth = std::exchange(cx.avm2.call_depth, 0);
  const std::uintptr_t origin = cx.avm2.stack_origin;
  Error e = error::make_error(cx, ErrorId::StackOverflow, ErrorClassRole::Error);
  cx.avm2.call_depth = depth;
  cx.avm2.stack_origin = origin;
  return e;
}

namespace {
// A call beyond the depth or native stack limits.
[[gnu::cold, gnu::noinline]] Result<Value> refused_call(Context& cx) { return std::unexpected(stack_overflow(cx)); }
}  // namespace

Result<Value> exec(Context& cx, const CallTarget& target, Value receiver, std::span<const Value> args,
                   std::optional<Object> callee) {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (cx.avm2.call_depth == 0) cx.avm2.stack_origin = here;
  const std::uintptr_t origin = cx.avm2.stack_origin;
  if (cx.avm2.call_depth >= kMaxCallDepth || (origin > here && origin - here > kMaxNativeStackBytes)) [[unlikely]]
    return refused_call(cx);
  CallFrame frame(cx);
  try {
    if (target.method->native()) return exec_native(cx, target.method, receiver, args);
    return exec_bytecode(cx, target, receiver, args, callee);
  } catch (const std::bad_alloc&) {
    return out_of_system_memory(cx);
  }
}

Result<Value> parameter_value(Context& cx, gc::Gc<Method> method, std::span<const Value> args, std::size_t i,
                              bool missing_is_undefined) {
  const auto& params = method->params();
  const auto& signature = method->signature();
  Value value;
  if (i < args.size()) {
    value = args[i];
  } else if (params[i].default_value) {
    value = *params[i].default_value;
  } else if (missing_is_undefined) {
    return Value();
  } else {
    return std::unexpected(error_messages::make_error_1063(cx, method->display_name(),
                                                           static_cast<std::uint32_t>(params.size()),
                                                           static_cast<std::uint32_t>(args.size())));
  }
  const std::optional<gc::Gc<Class>> cls = signature ? signature->params[i] : std::nullopt;
  if (!cls) return value;
  return value.coerce_to_type(cx, *cls);
}

Result<std::vector<Value>> resolve_parameters(Context& cx, gc::Gc<Method> method, std::span<const Value> args) {
  const std::size_t count = method->params().size();
  std::vector<Value> out;
  out.reserve(std::max(args.size(), count));
  for (std::size_t i = 0; i < count; ++i) out.push_back(OSTREL_TRY(parameter_value(cx, method, args, i, false)));
  for (std::size_t i = count; i < args.size(); ++i) out.push_back(args[i]);
  return out;
}

Value receiver_for(const BoundMethod& bound, Value given) {
  if (bound.receiver) return *bound.receiver;
  if (!given.is_null_or_undefined()) return given;
  auto global = bound.scope.global();
  if (!global) base::fatal("No global scope for function call");
  return Value(*global);
}

}  // namespace function

FunctionObject function_from_method(Context& cx, BoundMethod bound) {
  const gc::Gc<Class> function_class = cx.avm2.class_defs().function;
  // The closure's copy of its scopes counts as it is made (BoundMethod::trace
  // reports it from then on).
  cx.mc.add_external_debt(gc::allocator_size(bound.scope.scopes().capacity() * sizeof(Scope)));
  FunctionObject f(cx.mc.make<FunctionObjectData>(function_class, function_class->prototype(), std::move(bound)));
  // Every function gets a fresh prototype for `new f()`, pointing back at it.
  const gc::Gc<Class> object_class = cx.avm2.class_defs().object;
  const Object prototype = ScriptObject::make(cx.mc, object_class, object_class->prototype());
  ScriptObject::set_dynamic_property(cx.mc, prototype, cx.common().str_constructor(), Value(Object(f)));
  prototype->dynamic_values()
      .borrow_mut(cx.mc, prototype.ptr())
      ->set_enumerable(DynamicKey::string(cx.common().str_constructor()), false);
  FunctionObjectData::set_prototype_value(cx.mc, f.ptr, prototype);
  return f;
}

}  // namespace kestrune::avm2
