// The three-priority queue of AVM1 work and its drain.
#include "core/avm1/action_queue.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/globals/as_broadcaster.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

ActionQueue::ActionQueue() {
  for (auto& q : queues_) q.reserve(kInitialCapacity);
}

void ActionQueue::queue_action(DisplayHandle clip, ActionType action, bool is_unload) {
  const std::uint8_t queue = kActionQueueOfKind[action.index()];
  queues_[queue].push_back(QueuedAction{std::move(action), clip, is_unload});
}

// GCC 12 reports the move of the entry's variant into the returned optional
// as a read of the optional's payload before it is set: a false report of its
// flow analysis through std::optional and std::variant, which other ways of
// moving the entry only move elsewhere in this function.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
std::optional<QueuedAction> ActionQueue::pop_action() {
  for (std::size_t i = 0; i < kQueueCount; ++i) {
    auto& q = queues_[i];
    std::size_t& head = heads_[i];
    if (head == q.size()) continue;
    std::optional<QueuedAction> entry;
    entry.emplace(std::move(q[head++]));
    if (head == q.size()) {
      q.clear();
      head = 0;
    }
    return entry;
  }
  return std::nullopt;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool ActionQueue::empty() const {
  for (std::size_t i = 0; i < kQueueCount; ++i)
    if (heads_[i] != queues_[i].size()) return false;
  return true;
}

namespace {

// A clip made from a registered class: its prototype link, its construct
// events and then the class's constructor, each failure dropped silently.
void run_construct_with_constructor(Context& context, DisplayHandle clip, Object constructor,
                                    const std::vector<SwfSlice>& events) {
  const std::uint8_t version = context.display.swf_version(clip);
  Environment& env = context.avm1.environment(version);
  Activation activation(context, ActivationIdentifier::root("[Construct]"), version, env.global_scope,
                        context.avm1.constant_pool(), clip, Value(env.global()));
  auto prototype = constructor.get(activation, activation.common().str_prototype());
  if (!prototype) return;
  const auto object = context.display.avm1_object(clip);
  if (!object) return;
  object->define_value(context.mc, activation.common().str_dunder_proto(), *prototype,
                       Attribute::DONT_ENUM | Attribute::DONT_DELETE);
  for (const SwfSlice& event : events) (void)activation.run_child_frame("[Actions]", clip, event);
  if (auto function = as_function(constructor)) {
    object->define_constructor_link(activation, Value(constructor));
    (void)(*function)->exec_constructor_or_function(activation, Value(*object), 1, {}, ExecutionReason::ConstructorCall,
                                                    0, constructor);
  }
}

struct RunEntry {
  Context& context;
  DisplayHandle clip;
  void operator()(const action_type::Normal& a) const { run_stack_frame_for_action(context, clip, "[Frame]", a.code); }
  void operator()(const action_type::Initialize& a) const {
    run_stack_frame_for_action(context, clip, "[Frame]", a.code);
  }
  void operator()(const action_type::Construct& a) const {
    if (a.constructor) {
      run_construct_with_constructor(context, clip, *a.constructor, a.events);
      return;
    }
    for (const SwfSlice& event : a.events) run_stack_frame_for_action(context, clip, "[Construct]", event);
  }
  void operator()(const action_type::Method& a) const {
    run_stack_frame_for_method(context, clip, a.object, a.name, a.args);
  }
  void operator()(const action_type::NotifyListeners& a) const {
    notify_system_listeners(context, clip, a.broadcaster, a.method, a.args);
  }
};

}  // namespace

void notify_system_listeners(Context& context, DisplayHandle clip, AvmString broadcaster, AvmString method,
                             std::span<const Value> args) {
  const std::uint8_t version = context.display.swf_version(clip);
  Environment& env = context.avm1.environment(version);
  Activation activation(context, ActivationIdentifier::root("[System Listeners]"), version, env.global_scope,
                        context.avm1.constant_pool(), clip, Value(env.global()));
  // A failing read of the broadcaster (a getter that throws) notifies no one.
  std::optional<bool> answered;
  if (auto value = env.global().get(activation, broadcaster)) {
    if (auto object = value->coerce_to_object(activation)) {
      if (auto result = as_broadcaster::broadcast_internal(activation, *object, args, method)) answered = *result;
    }
  }
  if (broadcaster.as_wstr() == wstr::WStr::from_latin1("Mouse"))
    context.avm1.set_has_mouse_listener(answered.value_or(false));
}

void run_queued_actions(Context& context, ActionQueue& queue) {
  while (auto entry = queue.pop_action()) {
    const DisplayHandle clip = entry->clip;
    if (!entry->is_unload && !context.display.is_action_script_3(clip) && context.display.is_removed(clip)) continue;
    std::visit(RunEntry{context, clip}, entry->action);
  }
}

}  // namespace kestrune::avm1
