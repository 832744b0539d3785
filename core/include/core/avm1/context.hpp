#pragma once
// avm1::Context: what running AVM1 code borrows from the player for one
// update. The player builds one from its update context; tests build one from
// fakes. Everything the machine needs of the player passes through here: the
// arena mutation, the interner, the Avm1 state, the clock and script timing,
// the random source, the display host and the player's services.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "base/clock.hpp"
#include "common/string_interner.hpp"
#include "core/avm1/display_host.hpp"
#include "core/avm1/object.hpp"
#include "core/bitmap/operations.hpp"
#include "core/runtime/rng.hpp"
#include "core/runtime/backend/navigator.hpp"
#include "core/runtime/backend/ui.hpp"
#include "core/runtime/external_value.hpp"
#include "core/streams/stream_context.hpp"
#include "gc/arena.hpp"

namespace kestrune {
class MovieLibrary;
struct SwfMovie;
class Timers;
}  // namespace kestrune

namespace kestrune {
class StorageBackend;
}

namespace kestrune::avm1 {

class Avm1;
class LocalConnectionHost;
class NetConnectionHost;
class SystemHost;

// Player services that AVM1 actions reach.
class PlayerServices {
public:
  virtual ~PlayerServices() = default;
  // The log backend's trace output and warning output.
  virtual void avm_trace(std::string_view text) = 0;
  virtual void avm_warning(std::string_view text) = 0;
  // EndDrag: the drag update, then the drag state cleared.
  virtual void end_drag() = 0;
  // StopSounds: the playing-sound list cleared and the audio backend stopped.
  virtual void stop_sounds() = 0;
  // ToggleQuality: the stage quality rule with the renderer told.
  virtual void toggle_quality() = 0;
  // The stage, base clip of the built-in movie's code.
  virtual DisplayHandle stage() = 0;
  // The player's queue of script timers (setInterval and its kin); none
  // where the host keeps no timers.
  virtual Timers* timers() { return nullptr; }
  // updateAfterEvent: asks for a render after the current event.
  virtual void request_render() {}
  // A built-in member that is not implemented was called (logged once per
  // player by the stub tracker).
  virtual void encounter_stub(std::string_view class_name, std::string_view member) {}
  // The same, for one use of the member among several (`detail` says which).
  virtual void encounter_stub_detail(std::string_view class_name, std::string_view member, std::string_view detail) {
    encounter_stub(class_name, member);
  }
  // The backends, system properties, stage, focus and keyboard state the
  // system globals read; none where there is no player.
  virtual SystemHost* system() { return nullptr; }
  // The library of a movie the player plays and the player's root movie
  // (none before one is loaded); none where there is no player.
  virtual const MovieLibrary* library_for_movie(const std::shared_ptr<const SwfMovie>& movie) { return nullptr; }
  virtual const SwfMovie* root_movie() { return nullptr; }
  // The backend pixel stores register their textures with and render into.
  virtual render::RenderBackend& render_backend() = 0;
  // The libraries and stage a display object drawn into a pixel store is
  // drawn with; a host without a display list gives neither.
  virtual bitmap::operations::DrawScene draw_scene() { return {}; }

  // ----- what the drag and URL actions hand to the player -----
  // StartDrag: the drag state becomes this object's, from the current mouse
  // position, replacing any earlier drag.
  virtual void start_drag(DisplayHandle object, bool lock_center, const swf::Rectangle& constraint) {}
  // The navigator opens the URL in the target window.
  virtual void navigate_to_url(const std::string& url, const std::string& target,
                               const std::optional<NavigationVariables>& variables) {}
  virtual void fs_command(wstr::WStr command, wstr::WStr arguments) {}
  // Handed to the load manager. A MovieClipLoader's load names the loader,
  // whose listeners hear the load's events, and the clip whose script
  // asked, in whose name they run.
  struct LoadBroadcaster {
    Object loader;
    DisplayHandle caller_clip;
  };
  virtual void load_movie_into_clip(DisplayHandle clip, Request request,
                                    std::optional<LoadBroadcaster> broadcaster = std::nullopt) {}
  virtual void load_form_into_clip(DisplayHandle clip, Request request) {}
  // Fetches a CSS document for the sheet's parse and onLoad.
  virtual void load_style_sheet(Object sheet, Request request) {}
  // Fetches a text for the object's onHTTPStatus and onData (LoadVars, XML).
  virtual void load_vars(Object target, Request request) {}
  // An XMLSocket's socket: a new entry of the socket table for `target`,
  // which the navigator is asked to connect, replacing the entry of
  // `previous`; none where there are no sockets. Sending offers bytes to a
  // live entry's connection; closing removes the entry.
  virtual std::optional<SocketHandle> connect_xml_socket(Object target, const std::string& host, std::uint16_t port,
                                                         std::chrono::milliseconds timeout,
                                                         std::optional<SocketHandle> previous) {
    return std::nullopt;
  }
  virtual void send_socket(SocketHandle handle, std::vector<std::uint8_t> bytes) {}
  virtual void close_socket(SocketHandle handle) {}
  virtual void unload_movie(DisplayHandle clip) {}
  // Runs `f` with the player's net streams (the stream context of this
  // update); where there is no player, `f` does not run.
  virtual void with_streams(const std::function<void(StreamContext&)>& f) {}
  // Where shared objects keep their bytes; none where there is no player.
  virtual StorageBackend* storage() { return nullptr; }
  // The player's tables of net connections and local connections; none
  // where there is no player.
  virtual NetConnectionHost* net_connections() { return nullptr; }
  virtual LocalConnectionHost* local_connections() { return nullptr; }

  // ----- what FileReference hands to the player -----
  // The user interface whose dialogs FileReference asks for; none where
  // there is no player.
  virtual UiBackend* ui() { return nullptr; }
  // The tasks that wait for a dialog, then fill `target` and tell its
  // listeners; `target` is kept alive until they end.
  virtual void spawn_file_dialog(Object target, FileDialogTask dialog) {}
  virtual void spawn_file_list_dialog(Object target, FileDialogTask dialog) {}
  virtual void spawn_file_download(Object target, std::string url, FileDialogTask dialog) {}
  virtual void spawn_file_upload(Object target, std::vector<std::uint8_t> data, std::string file_name,
                                 std::string url) {}

  // ----- the host's external interface -----
  // Whether a host is attached; without one nothing below is asked.
  virtual bool external_available() { return false; }
  virtual void announce_external_callback(std::string_view name) {}
  virtual external::Value call_external(std::string_view name, const std::vector<external::Value>& args) {
    return external::Value::null();
  }
};

// The player's script clock: the action counter and time limit of one update,
// the GetTime counter of one update and the player's GetTime offset.
struct ScriptTiming {
  static constexpr std::uint32_t kActionsPerClockCheck = 2000;

  std::uint32_t action_count = 0;
  base::Clock::Monotonic update_started{};
  std::chrono::nanoseconds max_execution_duration = std::chrono::seconds(15);
  // The host's interrupt of long scripts (the engine hook), if it has one.
  const std::function<bool(std::chrono::nanoseconds)>* interrupt = nullptr;
  // Once an update has run out of time, every later check of that update fails
  // at once, so no script loop (one that swallows the error in a getter, say)
  // can keep the update alive.
  bool timed_out = false;
  // Whether it was the host's interrupt, not the time, that ended the update.
  bool interrupted = false;
  // Ends the update's scripts: sets timed_out (and interrupted for the
  // host's interrupt), and the action counter to its check, so the run
  // loop's one counter test meets the flag on every later action. The
  // count the next run starts from is kept apart meanwhile.
  void time_out(bool by_host = false) {
    if (!timed_out) count_at_time_out = action_count;
    timed_out = true;
    interrupted = interrupted || by_host;
    action_count = kActionsPerClockCheck;
  }
  // The actions counted since the last clock check, for the next run:
  // none are counted once the scripts were ended.
  std::uint32_t actions_since_check() const { return timed_out ? count_at_time_out : action_count; }
  std::uint32_t count_at_time_out = 0;
  std::uint32_t get_time_count = 0;
  std::uint32_t time_offset_ms = 0;
  base::Clock::Monotonic player_created{};

  // The clock the time limit reads, when it is not the player's, and its
  // reading when the update began.
  const base::Clock* limit_clock = nullptr;
  base::Clock::Monotonic limit_started{};
  // How long the update's scripts have run by the limit's clock.
  std::chrono::nanoseconds running(const base::Clock& player_clock) const {
    return limit_clock ? limit_clock->now() - limit_started : player_clock.now() - update_started;
  }


  // Called when a player update begins.
  void begin_update(base::Clock::Monotonic now) {
    update_started = now;
    get_time_count = 0;
    action_count = actions_since_check();
    timed_out = false;
    interrupted = false;
  }
};

struct Context {
  gc::Mutation& mc;
  StringContext strings;
  Avm1& avm1;
  const base::Clock& clock;
  ScriptTiming& timing;
  AvmRng& rng;
  DisplayHost& display;
  PlayerServices& player;

  const CommonStrings& common() const { return strings.common(); }
};

}  // namespace kestrune::avm1
