// Function definitions, calls, Try and With.
#include "action_fast_paths.hpp"
#include "action_handlers.hpp"
#include "base/log.hpp"
#include "call_frame.hpp"
#include "name_lookup_cache_find.hpp"
#include "core/avm1/avm1_function.hpp"
#include "core/avm1/coercion.hpp"
#include "core/runtime/decode.hpp"
#include "core/avm1/script_object.hpp"
#include "unboxed_string.hpp"

namespace kestrune::avm1::actions {

namespace {

namespace types = swf::avm1::types;

// Runs a nested body, counting it against the nesting bound.
template <class Body>
Result<FrameControl> nested_body(Activation& activation, Body&& body) {
  std::uint16_t& nesting = activation.avm1().body_nesting();
  if (nesting >= Avm1::kMaxBodyNesting) return std::unexpected(Error::nesting_limit());
  ++nesting;
  Result<FrameControl> result = body();
  --nesting;
  return result;
}

// Runs work(child) in a frame like this one but for its name, scope and
// target, sharing its local registers.
template <class Work>
Result<FrameControl> run_in_child(Activation& activation, std::string_view name, gc::Gc<Scope> scope,
                                  std::optional<DisplayHandle> target, Work&& work) {
  Activation child(activation.context(), activation.id().child(name), activation.swf_version(), scope,
                   activation.constant_pool(), activation.base_clip(), activation.this_value(), activation.callee(),
                   activation.local_registers());
  child.set_target_clip(target);
  return work(child);
}

Result<FrameControl> define_function(Activation& activation, const types::DefineFunction2& action, CodeCursor& cursor) {
  Context& cx = activation.context();
  SwfSlice body = cursor.code.to_subslice(action.body);
  std::optional<MovieClipReference> base_clip;
  if (auto object = cx.display.avm1_object(activation.base_clip()))
    base_clip = MovieClipReference::try_from_object(activation, *object);
  // Code of the global scope without a clip of its own runs on the root.
  // Elsewhere a function without a clip reference keeps none: calls then run
  // it on the clip they are made from.
  if (!base_clip && activation.scope()->scope_class == ScopeClass::Global)
    base_clip = MovieClipReference::from_path(cx.strings, AvmString::new_static(cx.mc, "_root"));
  const auto function = Avm1Function::from_action(activation, action, std::move(body), base_clip);
  SystemPrototypes& prototypes = activation.prototypes();
  const Object prototype = Object::make(cx.strings, Value(prototypes.object));
  const Object f = function_object::make(cx.strings, Executable(function), Value(prototypes.function), prototype);
  if (!function->name) {
    activation.push(Value(f));
    return FrameControl::next();
  }
  OSTREL_TRY(activation.define_local(*function->name, Value(f)));
  return FrameControl::next();
}

}  // namespace

namespace {

// after_call, inline in the call actions.
[[gnu::always_inline]] inline FrameControl continue_after_call(Activation& activation) {
  // (A clip in place is not removed: the host is asked only when it may be.)
  if (!activation.base_clip_kept() && activation.context().display.is_avm1_removed(activation.base_clip()))
    [[unlikely]]
    return FrameControl::return_implicit();
  return FrameControl::next();
}

}  // namespace

FrameControl after_call(Activation& activation) { return continue_after_call(activation); }

namespace {

// The operands as popped, before the receiver is boxed and the name converted.
struct PoppedMethodCall {
  Value receiver;
  Value method;
  CallArguments args;
};

Result<PoppedMethodCall> pop_method_call(Activation& activation) {
  const Value method = activation.pop();
  const Value receiver = activation.pop();
  const Value count = activation.pop();
  CallArguments args = OSTREL_TRY(activation.pop_call_arguments(count));
  return PoppedMethodCall{receiver, method, std::move(args)};
}

Result<std::optional<MethodOperands>> method_operands(Activation& activation, PoppedMethodCall popped) {
  if (popped.receiver.is_nullish()) return std::nullopt;
  const Object object = OSTREL_TRY(popped.receiver.coerce_to_object(activation));
  const AvmString name = popped.method.is_undefined() ? activation.common().empty_string()
                                                      : OSTREL_TRY(popped.method.to_string(activation));
  return MethodOperands{object, name, std::move(popped.args)};
}

// Object::call of a value called as a function; a function object is run
// here, without the general call's layers, and a bytecode one in a frame
// set up here.
[[gnu::always_inline]] inline Result<Value> call_as_function(Activation& activation, Object function, AvmString name,
                                                             Value this_value, std::span<const Value> args) {
  if (const FunctionData* data = call_frame::function_data_inline(function)) [[likely]] {
    if (const Avm1Function* bytecode = data->call.bytecode()) [[likely]]
      return call_frame::exec(*bytecode, activation, this_value, 0, args, ExecutionReason::FunctionCall, 0, function);
    return data->call.exec(activation, this_value, 0, args, ExecutionReason::FunctionCall, 0, function);
  }
  return function.call(activation, name, this_value, args);
}

}  // namespace

Result<std::optional<MethodOperands>> pop_method_operands(Activation& activation) {
  return method_operands(activation, OSTREL_TRY(pop_method_call(activation)));
}

template <>
Result<FrameControl> handle<ActionKind::DefineFunction2>(Activation& activation, const Action& action,
                                                         CodeCursor& cursor) {
  return define_function(activation, action.as<types::DefineFunction2>(), cursor);
}

template <>
Result<FrameControl> handle<ActionKind::DefineFunction>(Activation& activation, const Action& action,
                                                        CodeCursor& cursor) {
  const auto& f = action.as<types::DefineFunction>();
  types::DefineFunction2 as2;
  as2.name = f.name;
  as2.body = f.body;
  for (const auto& name : f.params) as2.params.push_back(types::FunctionParam{0, name});
  return define_function(activation, as2, cursor);
}

namespace {

// CallFunction's work once its operands are popped: the function found by
// name, called, and its result pushed.
[[gnu::always_inline]] inline Result<FrameControl> call_by_name(Activation& activation, AvmString name,
                                                                const CallArguments& args) {
  // Read in place: the found value copied out whole (an optional object
  // in it) would be read back as one word over the parts just stored. The
  // look-up cache is asked here, inline; what it does not answer takes the
  // full read.
  Result<CallableValue> looked_up(std::in_place);
  bool refused = false;
  if (!activation.avm1().name_lookup_cache().find_inline(activation, activation.scope_for_reads(), name, refused,
                                                         *looked_up)) [[unlikely]]
    looked_up = activation.get_variable(name);
  if (!looked_up) [[unlikely]]
    return std::unexpected(looked_up.error());
  const CallableValue& found = *looked_up;
  Value result;
  if (found.value.is_object()) {
    const Object function = found.value.as_object_unchecked();
    Value this_value;
    if (found.holder) {
      this_value = Value(*found.holder);
    } else if (auto object = activation.context().display.avm1_object(activation.target_clip_or_root())) {
      this_value = Value(*object);
    }
    result = OSTREL_TRY(call_as_function(activation, function, name, this_value, args));
  }
  activation.push(activation.clip_value(result));
  return continue_after_call(activation);
}

// call_by_name for `n` arguments still on the stack, when the look-up cache
// finds the name's function and that function takes its arguments straight
// from the stack (call_frame::exec_stacked) and they are no clip values; the
// look-up then runs no script and reads no stack, so it finds before the pop
// what it would find after. False, with nothing done, otherwise.
[[gnu::always_inline]] inline bool call_stacked(Activation& activation, const DecodedAction& push, AvmString name,
                                                std::size_t n, Result<void>& outcome) {
  Avm1& avm1 = activation.avm1();
  if (n > avm1.stack_len()) [[unlikely]]
    return false;
  const Value* top = avm1.top(n);
  for (std::size_t i = 0; i < n; ++i)
    if (top[i].is_movie_clip()) return false;
  CallableValue found;
  bool refused = false;
  if (!avm1.name_lookup_cache().find_inline(activation, activation.scope_for_reads(), name, refused, found,
                                            push.lookup_slot) ||
      !found.value.is_object()) [[unlikely]]
    return false;
  const Object function = found.value.as_object_unchecked();
  const FunctionData* data = call_frame::function_data_inline(function);
  const Avm1Function* bytecode = data != nullptr ? data->call.bytecode() : nullptr;
  if (bytecode == nullptr || !bytecode->params_from_register_1) [[unlikely]]
    return false;
  outcome = call_frame::exec_stacked(*bytecode, activation, Value(*found.holder), n, function);
  return true;
}

// call_pushed for the calls call_stacked does not make: the arguments
// popped, then the call by name. Apart, so that the common call's inline
// steps are not weighed against these.
[[gnu::noinline]] Result<FrameControl> call_popped(Activation& activation, AvmString name,
                                                   const ReadyPushValue& count) {
  CallArguments args;
  static_assert(ReadyPushValue::kMaxCount == CallArguments::kInline);
  if (count.number != 0) [[likely]]
    OSTREL_TRY(activation.pop_counted_arguments(count.number - 1u, count.constant, args));
  else
    OSTREL_TRY(activation.pop_call_arguments(count.constant, args));
  return call_by_name(activation, name, args);
}

}  // namespace

template <>
Result<FrameControl> handle<ActionKind::CallFunction>(Activation& activation, const Action&, CodeCursor&) {
  const Value name_value = activation.pop();
  const AvmString name = OSTREL_TRY(name_of(activation, name_value));
  const Value count = activation.pop();
  CallArguments args;
  OSTREL_TRY(activation.pop_call_arguments(count, args));
  return call_by_name(activation, name, args);
}

Result<FrameControl> call_pushed(Activation& activation, const DecodedAction& push, const DecodedAction*& last) {
  ScriptTiming& timing = activation.context().timing;
  const ReadyPushValue& count = push.ready_push[0];
  const ReadyPushValue& pooled = push.ready_push[1];
  std::optional<AvmString> name;
  if (timing.action_count + 1 < ScriptTiming::kActionsPerClockCheck) {
    const auto pool = activation.constant_pool().borrow();
    if (pooled.number < pool->size() && (*pool)[pooled.number].is_string())
      name = (*pool)[pooled.number].as_string_unchecked();
  }
  if (!name) [[unlikely]] {
    fast::push_ready(activation, activation.avm1(), push);
    return FrameControl::next();
  }
  // The CallFunction's count, as the run loop would have made it.
  timing.action_count += 1;
  last = push.after;
  // The count and the name are what the CallFunction would pop first: the
  // arguments below them are where they would be.
  if (count.number != 0) [[likely]] {
    Result<void> called;
    if (call_stacked(activation, push, *name, count.number - 1u, called)) [[likely]] {
      if (!called) [[unlikely]]
        return std::unexpected(std::move(called).error());
      return continue_after_call(activation);
    }
  }
  return call_popped(activation, *name, count);
}

template <>
Result<FrameControl> handle<ActionKind::CallMethod>(Activation& activation, const Action&, CodeCursor&) {
  // The operands stay where they are popped (pop_method_operands would copy
  // the arguments on their way out).
  const Value method = activation.pop();
  const Value receiver = activation.pop();
  const Value count = activation.pop();
  CallArguments args;
  OSTREL_TRY(activation.pop_call_arguments(count, args));
  // A string method called by name on a string value, as string code does
  // all the time: no box when the box's method is a built-in one.
  if (receiver.is_string() && method.is_string()) {
    if (const auto result = OSTREL_TRY(call_unboxed_string_method(activation, receiver.as_string_unchecked(),
                                                                  method.as_string_unchecked(), args))) {
      activation.push(activation.clip_value(*result));
      return continue_after_call(activation);
    }
  }
  if (receiver.is_nullish()) {
    activation.push(Value());
    return FrameControl::next();
  }
  const Object object = OSTREL_TRY(object_of(activation, receiver));
  const AvmString name =
      method.is_undefined() ? activation.common().empty_string() : OSTREL_TRY(name_of(activation, method));
  Value result;
  if (name.is_empty()) {
    result = OSTREL_TRY(call_as_function(activation, object, name, Value(), args));
  } else {
    result = OSTREL_TRY(object.call_method(activation, name, args, ExecutionReason::FunctionCall));
  }
  activation.push(activation.clip_value(result));
  return continue_after_call(activation);
}

namespace {

constexpr std::uint32_t kMaxCallFrame = 65535;

// The clip and frame a Call names: a number is a frame of the target clip, a
// text "target:frame" or "target.frame" a frame number or label of the clip
// at the target path. Nothing when either is missing.
Result<std::optional<std::pair<DisplayHandle, std::uint32_t>>> call_target(Activation& activation, Value frame) {
  using Target = std::optional<std::pair<DisplayHandle, std::uint32_t>>;
  DisplayHost& host = activation.context().display;
  const DisplayHandle target = activation.target_clip_or_root();
  if (frame.is_number()) {
    if (host.kind(target) != DisplayObjectKind::MovieClip) return Target();
    return Target(std::pair{target, f64_to_wrapping_u32(frame.as_number_unchecked())});
  }
  const AvmString text = OSTREL_TRY(frame.to_string(activation));
  const auto split = OSTREL_TRY(activation.resolve_variable_path(target, text));
  if (!split) return Target();
  const auto clip = split->first.as_display_object();
  if (!clip || host.kind(*clip) != DisplayObjectKind::MovieClip) return Target();
  if (auto number = split->second.as_wstr().parse_f64()) return Target(std::pair{*clip, f64_to_wrapping_u32(*number)});
  if (auto labelled = host.frame_label_to_number(*clip, split->second.as_wstr()))
    return Target(std::pair{*clip, std::uint32_t{*labelled}});
  return Target();
}

}  // namespace

template <>
Result<FrameControl> handle<ActionKind::Call>(Activation& activation, const Action&, CodeCursor&) {
  const auto target = OSTREL_TRY(call_target(activation, activation.pop()));
  if (!target) {
    base::log::warn("kestrune_core::avm1::activation", "Call: Invalid call");
    return FrameControl::next();
  }
  const auto [clip, frame] = *target;
  if (frame > kMaxCallFrame) return FrameControl::next();
  for (const SwfSlice& block : activation.context().display.frame_actions(clip, static_cast<std::uint16_t>(frame)))
    OSTREL_TRY(nested_body(activation, [&] { return activation.run_child_frame("[Frame Call]", clip, block); }));
  return after_call(activation);
}

template <>
Result<FrameControl> handle<ActionKind::Try>(Activation& activation, const Action& action, CodeCursor& cursor) {
  const auto& t = action.as<types::Try>();
  const std::size_t stack_len = activation.avm1().stack_len();
  Result<FrameControl> outcome = nested_body(
      activation, [&] { return activation.run_actions(cursor.code.to_subslice(t.try_block)); });
  if (!outcome && t.catch_block && outcome.error().is(Error::Kind::ThrownValue)) {
    const Value thrown = outcome.error().thrown_value();
    activation.avm1().truncate_stack(stack_len);
    const SwfSlice catch_body = cursor.code.to_subslice(t.catch_block->block);
    outcome = run_in_child(activation, "[Catch]", activation.scope(), activation.base_clip(),
                           [&](Activation& child) -> Result<FrameControl> {
                             const auto& var = t.catch_block->var.target;
                             if (const auto* reg = std::get_if<std::uint8_t>(&var)) {
                               child.set_register(*reg, thrown);
                             } else {
                               const AvmString name = child.decode_string(std::get<swf::SwfStr>(var));
                               OSTREL_TRY(child.set_variable(name, thrown));
                             }
                             return nested_body(child, [&] { return child.run_actions(catch_body); });
                           });
  }
  if (t.finally_block) {
    const SwfSlice finally_body = cursor.code.to_subslice(*t.finally_block);
    const FrameControl done = OSTREL_TRY(nested_body(activation, [&] { return activation.run_actions(finally_body); }));
    if (done.kind == FrameControl::Kind::ReturnExplicit) return done;
  }
  const FrameControl control = OSTREL_TRY(std::move(outcome));
  if (control.kind == FrameControl::Kind::ReturnImplicit) return FrameControl::next();
  return control;
}

template <>
Result<FrameControl> handle<ActionKind::With>(Activation& activation, const Action& action, CodeCursor& cursor) {
  const SwfSlice body = cursor.code.to_subslice(action.as<types::With>().body);
  const Value value = activation.pop();
  if (value.is_nullish()) return FrameControl::next();
  const Object object = OSTREL_TRY(value.coerce_to_object(activation));
  const auto scope = activation.mc().make<Scope>(object, activation.scope(), ScopeClass::With);
  const FrameControl control = OSTREL_TRY(
      run_in_child(activation, "[With]", scope, activation.target_clip(),
                   [&](Activation& child) { return nested_body(child, [&] { return child.run_actions(body); }); }));
  if (control.kind == FrameControl::Kind::ReturnImplicit) return FrameControl::next();
  return control;
}

}  // namespace kestrune::avm1::actions
