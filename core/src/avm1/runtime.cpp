// The Avm1 state and the runners that start AVM1 code in a fresh top-level
// activation.
#include "core/avm1/runtime.hpp"

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

namespace {
constexpr std::string_view kRuntimeLog = "kestrune_core::avm1::runtime";
}

// The two environments get globals of their own, so a change that scripts make to one set does not
// show in the other.
Avm1::Avm1(StringContext& sc, std::uint8_t player_version)
    : v6_(build_globals(sc)),
      v7_(build_globals(sc)),
      constant_pool_(ConstantPool::make(sc.mc)),
      player_version_(player_version) {}

// An underflow is not an error to the script: it is logged, and the pop yields a default value.
Value Avm1::pop_empty() {
  base::log::warn(kRuntimeLog, "Avm1::pop: Stack underflow");
  return Value();
}

// Called after each top-level run, so values left by scripts cannot pile up over many runs. With
// three values over the limit, excess is 3 and the three oldest go.
void Avm1::bound_stack() {
  if (stack_.size() <= kMaxLeftoverStack) [[likely]]
    return;
  const std::size_t excess = stack_.size() - kMaxLeftoverStack;
  stack_.drop_oldest(excess);
  if (!stack_trim_logged_) {
    stack_trim_logged_ = true;
    // The stack is already trimmed here, so the sum gives back the count from before the drop.
    base::log::warn(kRuntimeLog, "AVM1 scripts left {} values on the operand stack; the oldest were dropped",
                    excess + kMaxLeftoverStack);
  }
}

// Only the first call counts: once halted without a notice, a later call with Logged writes
// nothing. The runners that test the flag do so before they build an activation.
void Avm1::halt(HaltNotice notice) {
  if (halted_) return;
  halted_ = true;
  if (notice == HaltNotice::Logged) base::log::error(kRuntimeLog, "No more actions will be executed in this movie.");
}

// No constructor means unregister. Up to version 6 the entry that matches without case is removed
// first, so registering "Foo" after "foo" leaves one entry.
void Avm1::register_constructor(std::uint8_t swf_version, AvmString name, std::optional<Object> constructor) {
  const bool case_sensitive = swf_version > 6;
  PropertyMap<Object>& registry = environment(swf_version).registry;
  if (!case_sensitive || !constructor) registry.remove(name, case_sensitive);
  if (constructor) registry.insert(name, *constructor, case_sensitive);
}

// The case rule must stay the same as in register_constructor, or registered names would be
// missed.
std::optional<Object> Avm1::registered_constructor(std::uint8_t swf_version, wstr::WStr name) {
  if (const Object* o = environment(swf_version).registry.get(name, swf_version > 6)) return *o;
  return std::nullopt;
}

// The fallback object has no prototype and is not stored on the clip, so each call for such a clip
// makes another one.
Object avm1_object_or_new(Context& context, DisplayHandle clip) {
  if (auto object = context.display.avm1_object(clip)) return *object;
  return Object::bare(context.mc);
}

namespace {

// The stack is trimmed after a failed run too, as an error can leave values behind.
void run_top_level(Activation& activation, const SwfSlice& code) {
  auto result = activation.run_actions(code);
  if (!result) Activation::handle_error(activation, result.error());
  activation.avm1().bound_stack();
}

// The clip's object is both the value of `this` and a Target scope over the globals. Scope::set
// stops at a Target link, so a name found nowhere is stored on the clip unless the clip is
// removed.
void run_on_clip(Context& context, DisplayHandle clip, std::string_view name, const SwfSlice& code) {
  const std::uint8_t version = context.display.swf_version(clip);
  Environment& env = context.avm1.environment(version);
  const Object object = avm1_object_or_new(context, clip);
  const auto scope = context.mc.make<Scope>(object, env.global_scope, ScopeClass::Target);
  Activation activation(context, ActivationIdentifier::root(name), version, scope,
                        context.avm1.constant_pool(), clip, Value(object));
  run_top_level(activation, code);
}

}  // namespace

void run_stack_frame_for_action(Context& context, DisplayHandle clip, std::string_view name, const SwfSlice& code) {
  if (context.avm1.halted()) return;
  run_on_clip(context, clip, name, code);
}

void run_stack_frame_for_init_action(Context& context, DisplayHandle clip, const SwfSlice& code) {
  if (context.avm1.halted()) return;
  // This value lies above whatever earlier runs left, so the first pop beyond what the code itself
  // pushed takes it and not a leftover.
  context.avm1.push(Value());
  run_on_clip(context, clip, "[Init]", code);
}

// The activation's own `this` is the global object; the method is still looked up and called on
// `object`. The clip supplies the version and the base clip.
void run_stack_frame_for_method(Context& context, DisplayHandle clip, Object object, AvmString name,
                                std::span<const Value> args) {
  if (context.avm1.halted()) return;
  const std::uint8_t version = context.display.swf_version(clip);
  Environment& env = context.avm1.environment(version);
  const std::string frame_name = name.as_wstr().to_utf8_lossy().into_string();
  Activation activation(context, ActivationIdentifier::root(frame_name), version,
                        env.global_scope, context.avm1.constant_pool(), clip, Value(env.global()));
  // The result and any error are dropped without a log.
  (void)object.call_method(activation, name, args, ExecutionReason::Special);
}

// A clip with no script object is passed over. Unlike run_stack_frame_for_method, an error from
// the call goes to handle_error.
void call_on_construct(Context& context, DisplayHandle clip) {
  const auto object = context.display.avm1_object(clip);
  if (!object) return;
  const std::uint8_t version = context.display.swf_version(clip);
  Environment& env = context.avm1.environment(version);
  Activation activation(context, ActivationIdentifier::root("[onConstruct]"), version, env.global_scope,
                        context.avm1.constant_pool(), clip, Value(env.global()));
  const AvmString name = AvmString::new_static(context.mc, "onConstruct");
  if (auto result = object->call_method(activation, name, {}, ExecutionReason::Special); !result)
    Activation::handle_error(activation, result.error());
}

void load_builtins(Context& context, const SwfSlice& code) {
  if (context.avm1.halted()) return;
  // The code runs once in each environment, because what it defines in one is not seen from the
  // other.
  for (std::uint8_t version : {std::uint8_t{6}, std::uint8_t{7}}) {
    Environment& env = context.avm1.environment(version);
    Activation activation(context, ActivationIdentifier::root("builtins"), version, env.global_scope,
                          context.avm1.constant_pool(), context.player.stage(), Value::null());
    run_top_level(activation, code);
  }
}

}  // namespace kestrune::avm1
