#pragma once
// The root record of a player's arena: everything script-visible that the
// player itself keeps. Subsystems that land later add their managers here.
#include <functional>
#include <optional>
#include <vector>

#include "common/string_interner.hpp"
#include "core/audio/sound_instance.hpp"
#include "core/avm1/action_queue.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm2/context.hpp"
#include "core/display_object/display_object.hpp"
#include "core/library/movie_library.hpp"
#include "core/runtime/drag.hpp"
#include "core/runtime/external_interface.hpp"
#include "core/local_connection/local_connections.hpp"
#include "core/net_connection/net_connections.hpp"
#include "core/runtime/sockets.hpp"
#include "core/runtime/stage_state.hpp"
#include "core/runtime/timers.hpp"
#include "core/streams/stream_manager.hpp"
#include "gc/arena.hpp"

namespace kestrune {

struct UpdateContext;

// Run once at the end of the next frame, with its display object.
struct PostFrameCallback {
  gc::Gc<gc::Object> object;
  std::function<void(UpdateContext&, gc::Gc<gc::Object>)> callback;
  void trace(gc::Tracer& tracer) const { tracer.trace(object); }
};

struct PlayerRoot {
  AvmStringInterner strings;
  Timers timers;
  StageState stage;
  Sockets sockets;
  NetConnections net_connections;
  LocalConnections local_connections;
  std::vector<PostFrameCallback> post_frame_callbacks;
  std::optional<DragState> drag;
  ExternalInterface external_interface;
  gc::DynamicRootSet dynamic_roots;
  // The root of the display list, made with the arena; and the per-movie libraries.
  std::optional<DisplayObject> display_stage;
  Library library;
  DisplayState display;
  // The AVM1 machine (made with the player's version), the queue of its work
  // for the end of the frame, and what it keeps about the display list.
  avm1::Avm1 avm1;
  avm1::ActionQueue action_queue;
  avm1::DisplayListState avm1_display;
  // The AVM2 machine; start-up loads the built-in library into it.
  avm2::Avm2 avm2;
  // The sounds playing, whichever machine started them.
  AudioManager audio_manager{};
  // The net streams that play.
  StreamManager stream_manager{};

  void trace(gc::Tracer& tracer) const {
    tracer.trace(strings);
    timers.trace(tracer);
    net_connections.trace(tracer);
    local_connections.trace(tracer);
    for (const auto& entry : post_frame_callbacks) entry.trace(tracer);
    if (drag) drag->trace(tracer);
    external_interface.trace(tracer);
    tracer.trace(dynamic_roots);
    if (display_stage) display_stage->trace(tracer);
    library.trace(tracer);
    display.trace(tracer);
    tracer.trace(avm1);
    tracer.trace(action_queue);
    tracer.trace(avm1_display);
    avm2.trace(tracer);
    audio_manager.trace(tracer);
    stream_manager.trace(tracer);
  }
};

}  // namespace kestrune
