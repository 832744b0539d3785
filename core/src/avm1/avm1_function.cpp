// Calls of bytecode functions: the clip the body runs on, its scope chain,
// `this`, registers and preloads, and the recursion limits.
#include "core/avm1/avm1_function.hpp"

#include "call_frame.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/runtime/decode.hpp"
#include "core/avm1/property.hpp"
#include "core/avm1/super_object.hpp"

namespace kestrune::avm1 {

namespace {

// The bytes are decoded according to the SWF version of the running code, so the same bytes may
// give different names in different versions.
AvmString intern_swf_string(Activation& activation, swf::SwfStr bytes) {
  return activation.context().strings.interner.intern_wstr(activation.mc(),
                                                           decode_swf_string(bytes.bytes(), activation.swf_version()));
}

}  // namespace

namespace call_frame {

// Sets up a call in a fixed order: preloaded registers first, then parameters, then the scope for
// the body. Values without a register become named locals.
[[gnu::noinline]] Result<Value> run_with_preloads(const Avm1Function& function, const Activation& caller,
                                                  const FrameSetUp& frame, Value this_value, std::uint8_t depth,
                                                  std::span<const Value> args) {
  Context& cx = frame.cx;
  DisplayHost& display = cx.display;
  const DisplayHandle base = frame.base;
  const Object callee = frame.callee;
  Environment& env = cx.avm1.environment(frame.version);
  // The window must outlive the body, which works on the span taken from it. It is released when
  // this function returns.
  const RegisterWindow window(function.register_count);
  const std::span<Value> registers = window.registers();
  // The locals object is made only when something is defined on it at once;
  // otherwise the frame makes it on first need.
  std::optional<avm1::Object> locals;
  auto define_local = [&](AvmString name, Value value) {
    if (!locals) locals = avm1::Object::make(cx.strings, std::nullopt);
    locals->define_value(cx.mc, name, value, Attribute::None);
  };
  // Preloads fill registers from 1 in a fixed order; one whose register is
  // past the count is dropped but still takes its number.
  std::size_t cursor = 1;
  auto preload = [&](Value v) {
    if (cursor < registers.size()) registers[cursor] = v;
    ++cursor;
  };
  if (function.has(Flags::PRELOAD_THIS)) {
    // With both flags set, register 1 is still taken but holds undefined, so the preloads after it
    // keep their numbers.
    preload(function.has(Flags::SUPPRESS_THIS) ? Value() : this_value);
    cursor = 2;
  }
  // The preload flag wins over the suppress flag: with both set the object is made and goes to a
  // register. It is defined as a local name only when it is not preloaded.
  if (!function.has(Flags::SUPPRESS_ARGUMENTS) || function.has(Flags::PRELOAD_ARGUMENTS)) {
    const avm1::Object arguments = array_object::from_values(cx.strings, env.prototypes.array, args);
    arguments.define_value(cx.mc, cx.common().str_callee(), Value(callee), Attribute::DONT_ENUM);
    const auto caller_callee = caller.callee();
    arguments.define_value(cx.mc, cx.common().str_caller(), caller_callee ? Value(*caller_callee) : Value::null(),
                           Attribute::DONT_ENUM);
    if (function.has(Flags::PRELOAD_ARGUMENTS)) preload(Value(arguments));
    else define_local(cx.common().str_arguments(), Value(arguments));
  }
  std::optional<avm1::Object> super_this;
  // There is no super when it is suppressed or when the this value is not an object. If a preload
  // was asked for, it still uses up a register, with undefined. With this, arguments and super all
  // preloaded, root therefore lands in register 4 either way.
  if (!function.has(Flags::SUPPRESS_SUPER)) super_this = this_value.as_object();
  if (super_this) {
    const Value super(super_object::make(cx.strings, *super_this, depth));
    if (function.has(Flags::PRELOAD_SUPER)) preload(super);
    else define_local(cx.common().str_super(), super);
  } else if (function.has(Flags::PRELOAD_SUPER)) {
    preload(Value());
  }
  if (function.has(Flags::PRELOAD_ROOT)) {
    std::optional<avm1::Object> root_object;
    if (auto root = display.avm1_root(base)) root_object = display.avm1_object(*root);
    preload(root_object ? Value(*root_object) : Value());
  }
  if (function.has(Flags::PRELOAD_PARENT)) {
    // Without a parent, or when it is the stage or an ActionScript 3 object, nothing is preloaded
    // and no number is used up. With only the parent and global flags set, global then lands in
    // register 1 instead of 2.
    if (auto parent = display.avm1_parent(base); parent && display.kind(*parent) != DisplayObjectKind::Stage) {
      if (!display.is_action_script_3(*parent)) {
        const auto parent_object = display.avm1_object(*parent);
        preload(parent_object ? Value(*parent_object) : Value());
      }
    }
  }
  if (function.has(Flags::PRELOAD_GLOBAL) && cursor < registers.size()) registers[cursor] = Value(env.global());

  // Parameters come after the preloads, so one that names the same register overwrites the
  // preloaded value. Missing arguments become undefined, and surplus ones can be reached only
  // through the arguments object. Register 0 marks a parameter that is a named local, and a
  // register past the count drops the argument.
  for (std::size_t i = 0; i < function.params.size(); ++i) {
    const Value arg = i < args.size() ? args[i] : Value();
    const FunctionParameter& p = function.params[i];
    if (p.register_number == 0) define_local(p.name, arg);
    else if (p.register_number < registers.size()) registers[p.register_number] = arg;
  }

  if (!locals) return run_body(function, frame, frame.parent_scope, registers);
  // Locals defined above get their own scope in front of the parent scope, so their names are
  // found first.
  return run_body(function, frame, cx.mc.make<Scope>(*locals, frame.parent_scope, ScopeClass::Local), registers, true);
}

}  // namespace call_frame

// The function keeps the scope, constant pool and SWF version in force where it is defined, not
// those of a later caller. An empty name in the action is stored as no name at all.
gc::Gc<Avm1Function> Avm1Function::from_action(Activation& activation, const swf::avm1::types::DefineFunction2& action,
                                               SwfSlice body, std::optional<MovieClipReference> base_clip) {
  std::optional<AvmString> name;
  if (!action.name.bytes().empty()) name = intern_swf_string(activation, action.name);
  std::vector<FunctionParameter> params;
  params.reserve(action.params.size());
  for (const auto& p : action.params) params.push_back({p.register_number, intern_swf_string(activation, p.name)});
  return activation.mc().make<Avm1Function>(activation.swf_version(), std::move(body), name, action.register_count,
                                            action.flags, std::move(params), activation.scope(),
                                            activation.constant_pool(), base_clip);
}

Result<Value> exec_bytecode(const Avm1Function& function, Activation& caller, Value this_value, std::uint8_t depth,
                            std::span<const Value> args, ExecutionReason reason, std::uint32_t property_id,
                            avm1::Object callee) {
  return call_frame::exec(function, caller, this_value, depth, args, reason, property_id, callee);
}

}  // namespace kestrune::avm1
