#pragma once
// The record lent to every engine operation: it borrows the player's arena
// once and lends the arena's managers, the player's backends and its clock
// and input fields to one closure. Nothing may keep a reference to it, or to
// anything it lends, past that closure.
#include <chrono>
#include <cstdint>
#include <vector>
#include <memory>
#include <optional>
#include <string>

#include "base/clock.hpp"
#include "common/string_interner.hpp"
#include "common/swf_movie.hpp"
#include "core/runtime/backend/audio.hpp"
#include "core/runtime/backend/log.hpp"
#include "core/runtime/backend/navigator.hpp"
#include "core/runtime/backend/storage.hpp"
#include "core/runtime/backend/ui.hpp"
#include "core/runtime/backend/video.hpp"
#include "core/runtime/drag.hpp"
#include "core/player/engine_hooks.hpp"
#include "core/net_connection/net_connections.hpp"
#include "core/runtime/external_interface.hpp"
#include "core/runtime/input_manager.hpp"
#include "core/runtime/lifecycle.hpp"
#include "core/runtime/notification.hpp"
#include "core/player/player_root.hpp"
#include "core/runtime/render_seam.hpp"
#include "core/player/shared_player.hpp"
#include "core/player/wiring/avm2_services.hpp"
#include "core/runtime/stub.hpp"
#include "core/runtime/system_info.hpp"
#include "gc/arena.hpp"

namespace kestrune {

// First in, first out, taking no memory until something is queued: a context
// is made for every event the player handles, and most queue nothing.
class FrameScriptQueue {
public:
  void push_back(gc::Gc<gc::Object> clip) { items_.push_back(clip); }
  bool empty() const { return next_ == items_.size(); }
  gc::Gc<gc::Object> front() const { return items_[next_]; }
  void pop_front() {
    if (++next_ == items_.size()) clear();
  }
  void clear() {
    items_.clear();
    next_ = 0;
  }

private:
  std::vector<gc::Gc<gc::Object>> items_;
  std::size_t next_ = 0;
};

struct UpdateContext {
  // Clips whose frame scripts still have to run in this frame's frame-scripts
  // step; whatever is left when the context ends is discarded.
  FrameScriptQueue frame_script_queue;
  base::Clock::Monotonic start_time;
  base::Clock::Monotonic update_start;
  std::chrono::nanoseconds script_time_limit;
  const base::Clock& clock;
  // The clock the script time limit reads (the player's own unless the host
  // gave another) and its reading when the update began.
  const base::Clock& script_clock;
  base::Clock::Monotonic script_start;
  gc::Mutation& mc;
  AvmStringInterner& strings;
  StubTracker& stub_tracker;
  bool& redraw_needed;
  std::shared_ptr<const SwfMovie>& root_movie;
  AudioBackend& audio;
  NavigatorBackend& navigator;
  RenderSeam& renderer;
  UiBackend& ui;
  StorageBackend& storage;
  LogBackend& log;
  VideoBackend& video;
  std::uint32_t& rng;
  StageState& stage;
  InputManager& input;
  TwipsPoint& mouse_position;
  std::optional<DragState>& drag;
  WeakPlayerHandle player;
  SystemInfo& system_info;
  std::optional<std::string>& page_url;
  std::int32_t& instance_count;
  Timers& timers;
  ExternalInterface& external_interface;
  std::uint32_t& faked_time;
  double& frame_rate;
  std::uint32_t& actions_since_time_check;
  LifecyclePhase& phase;
  Sockets& sockets;
  NetConnections& net_connections;
  LocalConnections& local_connections;
  std::vector<PostFrameCallback>& post_frame_callbacks;
  gc::DynamicRootSet& dynamic_roots;
  const EngineHooks& hooks;
  std::uint32_t get_time_calls = 0;
  bool trace_uncaught_errors;
  bool frame_rate_forced;
  std::uint8_t player_version;
  // The display list: its stage, the movie libraries, its state across
  // contexts, and the viewport it lays the stage out in.
  std::optional<DisplayObject>& display_stage;
  Library& library;
  DisplayState& display;
  const ViewportDimensions& viewport;
  // The AVM1 machine, its action queue and its share of the display state.
  avm1::Avm1& avm1;
  avm1::ActionQueue& action_queue;
  avm1::DisplayListState& avm1_display;
  avm2::Avm2& avm2;
  AudioManager& audio_manager;
  StreamManager& stream_manager;
  // The host's receiver of player notifications; none when it installed none.
  PlayerNotificationReceiver* notification_receiver = nullptr;
  // What the AVM2 machine reaches of this context.
  avm2::UpdateServices avm2_services{*this};

  // A strong handle to the shared player. Asking while the player is being
  // released is a broken invariant.
  PlayerHandle player_handle() const;

  // Milliseconds since the player was built (what getTimer answers).
  std::uint64_t elapsed_ms() const;
  // What AVM1 GetTime answers: elapsed_ms plus the time faked for scripts that
  // busy-wait on it. From the 20th call of one context, every fifth call fakes
  // one more millisecond, so such a loop ends.
  std::uint64_t avm1_get_time();

  // Hands the notification to the host's receiver; a failed delivery is
  // logged. Nothing without a receiver.
  void send_player_notification(const PlayerNotification& notification) const;
};

}  // namespace kestrune
