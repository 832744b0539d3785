#pragma once
// ActionQueue: the AVM1 work the timeline, display objects and player queue
// for the end of the frame, in three first-in-first-out queues by priority
// (0 first). Each kind of action goes to a fixed queue.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "common/swf_movie.hpp"
#include "core/avm1/display_host.hpp"
#include "core/avm1/value.hpp"

namespace kestrune::avm1 {

struct Context;

namespace action_type {
struct Normal {
  SwfSlice code;
  void trace(gc::Tracer&) const {}
};
struct Initialize {
  SwfSlice code;
  void trace(gc::Tracer&) const {}
};
struct Construct {
  std::optional<Object> constructor;
  std::vector<SwfSlice> events;
  void trace(gc::Tracer& tracer) const { tracer.trace(constructor); }
};
struct Method {
  Object object;
  AvmString name;
  std::vector<Value> args;
  void trace(gc::Tracer& tracer) const {
    tracer.trace(object);
    tracer.trace(name);
    tracer.trace(args);
  }
};
struct NotifyListeners {
  AvmString broadcaster;
  AvmString method;
  std::vector<Value> args;
  void trace(gc::Tracer& tracer) const {
    tracer.trace(broadcaster);
    tracer.trace(method);
    tracer.trace(args);
  }
};
}  // namespace action_type

// In tag order.
using ActionType = std::variant<action_type::Normal, action_type::Initialize, action_type::Construct,
                                action_type::Method, action_type::NotifyListeners>;

// The queue each kind goes to, by tag.
inline constexpr std::array<std::uint8_t, std::variant_size_v<ActionType>> kActionQueueOfKind = {2, 0, 1, 2, 2};

struct QueuedAction {
  ActionType action;
  DisplayHandle clip;
  bool is_unload;
  void trace(gc::Tracer& tracer) const {
    tracer.trace(action);
    tracer.trace(clip);
  }
};

class ActionQueue {
public:
  static constexpr std::size_t kQueueCount = 3;
  static constexpr std::size_t kInitialCapacity = 32;

  ActionQueue();
  void queue_action(DisplayHandle clip, ActionType action, bool is_unload);
  // The front of the highest-priority queue that has an entry.
  std::optional<QueuedAction> pop_action();
  bool empty() const;

  void trace(gc::Tracer& tracer) const { tracer.trace(queues_); }

private:
  std::array<std::vector<QueuedAction>, kQueueCount> queues_;
  std::array<std::size_t, kQueueCount> heads_{};
};

// Sends `method` with the arguments to the listeners of the global
// broadcaster object named `broadcaster` (such as "Mouse"), whether or not the
// machine was halted. A broadcast to "Mouse" records whether it had listeners.
void notify_system_listeners(Context& context, DisplayHandle clip, AvmString broadcaster, AvmString method,
                             std::span<const Value> args);

// Drains the queue (what the player runs after the frame scripts and after
// every outside mutation); entries queued meanwhile are seen by the same drain.
void run_queued_actions(Context& context, ActionQueue& queue);

}  // namespace kestrune::avm1
