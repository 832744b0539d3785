#pragma once
// What the AVM2 machine reaches of the player it runs in: the clock and the
// random state, the stub tracker and the report of uncaught errors, the root
// movie and the library, the display list and the steps of the frame. The
// player lends one with every context it makes; code run outside a player
// has none.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "base/result.hpp"
#include "common/swf_movie.hpp"
#include "core/avm2/object.hpp"
#include "core/display_object/base.hpp"
#include "core/runtime/backend/navigator.hpp"
#include "core/runtime/backend/ui.hpp"
#include "core/runtime/lifecycle.hpp"
#include "gc/dynamic_root.hpp"
#include "gc/gc.hpp"
#include "render/backend.hpp"

namespace kestrune {
class ExternalInterface;
class Library;
class StubTracker;
class StorageBackend;
struct SwfMovie;
class Timers;
class UiBackend;
class AudioBackend;
class AudioManager;
struct DisplayContext;
struct StreamContext;
struct SystemInfo;
struct UpdateContext;
}  // namespace kestrune

namespace kestrune::avm2 {

class Avm2;
class Domain;

// One load of an AS3 Loader: the LoaderInfo that hears of it, the
// placeholder clip the content goes into, the url of the calling movie (the
// loaded movie's loader URL), the LoaderContext (none when null), the
// caller's domain and, for loadBytes, the calling movie's sandbox type.
struct LoaderLoad {
  Object loader_info;
  DisplayObject placeholder;
  std::string loader_url;
  std::optional<Object> context;
  std::optional<gc::Gc<Domain>> caller_domain;
  std::optional<SandboxType> sandbox_type;
  // How many loads deep the loaded movie sits below the root movie.
  std::uint32_t nesting = 1;
};

// Loaded content nests at most this many loads deep.
inline constexpr std::uint32_t kMaxLoadNesting = 8;
class NetConnectionHost;
class LocalConnectionHost;
struct Context;

class PlayerServices {
public:
  virtual ~PlayerServices() = default;

  virtual Avm2& avm2() = 0;
  // A context over the player for code whose names resolve in `domain`.
  virtual Context context(std::optional<gc::Gc<Domain>> domain) = 0;
  virtual const base::Clock& clock() const = 0;
  // The player's random state, which Math.random advances.
  virtual std::uint32_t& random_state() = 0;
  virtual StubTracker& stub_tracker() = 0;
  // The root movie; none before one is loaded.
  virtual const std::shared_ptr<const SwfMovie>& root_movie() const = 0;
  virtual Library& library() = 0;
  // The display list, as display-list operations take it.
  virtual DisplayContext display_context() = 0;

  // ----- the steps of the frame -----
  virtual LifecyclePhase phase() const = 0;
  // A clip whose frame script became due while the frame-script step runs:
  // it runs later in the same step.
  virtual void queue_frame_script(gc::Gc<gc::Object> clip) = 0;
  // The construct, frame-script and exit steps right after a goto of `clip`.
  virtual void run_goto_frame_phases(gc::Gc<gc::Object> clip) = 0;
  // An error no script caught, with what the engine was doing.
  virtual void report_uncaught_error(std::string_view description, std::string_view context_text) = 0;

  // ----- the player's records and the host -----
  // The timer queue that setTimeout, setInterval and Timer share with AVM1.
  virtual Timers& timers() = 0;
  virtual UiBackend& ui() = 0;
  // The sounds playing (the list both machines share) and the backend that plays them.
  virtual AudioManager& audio_manager() = 0;
  virtual AudioBackend& audio() = 0;
  virtual ExternalInterface& external_interface() = 0;
  virtual const SystemInfo& system_info() const = 0;
  // Where shared objects keep their bytes.
  virtual StorageBackend& storage() = 0;
  // The player's table of net connections.
  virtual NetConnectionHost& net_connections() = 0;
  // The player's table of local connections.
  virtual LocalConnectionHost& local_connections() = 0;
  // ----- sockets -----
  // A new entry of the player's socket table for the Socket `owner`, which
  // the navigator is asked to connect, replacing the entry of `previous`;
  // none where there are no sockets.
  virtual std::optional<SocketHandle> connect_socket(Object, const std::string&, std::uint16_t, std::uint32_t,
                                                     std::optional<SocketHandle>) {
    return std::nullopt;
  }
  // Whether the handle names a live entry whose connection succeeded.
  virtual bool socket_connected(SocketHandle) const { return false; }
  virtual void send_socket(SocketHandle, std::vector<std::uint8_t>) {}
  virtual void close_socket(SocketHandle) {}

  // The URL of the page the host shows the player in; none without one.
  virtual const std::optional<std::string>& page_url() const = 0;
  virtual render::ViewportDimensions viewport() const = 0;
  // Milliseconds since the player was built.
  virtual std::uint64_t elapsed_ms() const = 0;
  // The update context itself, for host calls that take it.
  virtual UpdateContext& update_context() = 0;

  // ----- input and drawing -----
  // Whether a key (a key code; 1, 2 and 4 are the mouse buttons) is held.
  virtual bool is_key_down(std::uint32_t) const { return false; }
  // The frame is drawn again after the event being handled.
  virtual void request_render() {}
  // The render backend the player draws with; none without one.
  virtual render::RenderBackend* render_backend() { return nullptr; }
  // The player's roots for objects held outside the arena (a shader
  // filter's Shader inside a filter record); none outside a player.
  virtual gc::DynamicRootSet* dynamic_roots() { return nullptr; }

  // ----- the stage's script side -----
  // The player's frame rate (frames per second); whether an option forces it.
  virtual double frame_rate() const { return 0.0; }
  virtual bool frame_rate_forced() const { return false; }
  virtual void set_frame_rate(double) {}
  // The quality stored on the stage and handed to the renderer.
  virtual void set_quality(StageQuality) {}
  // Whether the focused object's highlight may be drawn at all.
  virtual bool stage_focus_rect() const { return true; }
  virtual void set_stage_focus_rect(bool) {}
  // The keyboard focus moved through the focus tracker (its events, the
  // highlight), then a text field that took it selects its text; none takes
  // the focus away.
  virtual void set_focus(std::optional<DisplayObject>) {}
  // The one drag: begun from the current mouse position (replacing any
  // other), ended after a last drag update.
  virtual void start_drag(DisplayObject, bool /*lock_center*/, const swf::Rectangle& /*constraint*/) {}
  virtual void end_drag() {}

  // ----- loads and navigation -----
  // Starts a URLLoader's load: its data and events arrive in a later update,
  // or never when the navigator runs no task.
  virtual void spawn_url_loader(Object, Request) {}
  // Starts a Sound's load: the sound is set and its events fire in a later
  // update, or never when the navigator runs no task.
  virtual void spawn_sound_loader(Object, Request) {}
  // Hands a FileReference's open dialog, or its save dialog and the bytes to
  // save, to a task that records the answer and fires its events in a later
  // update, or never when the navigator runs no task.
  virtual void spawn_file_dialog(Object, FileDialogTask) {}
  virtual void spawn_save_dialog(Object, std::vector<std::uint8_t>, FileDialogTask) {}
  // Starts a Loader's load: fetched, then installed in later updates.
  virtual void load_into_loader(const LoaderLoad&, Request) {}
  // Loader.loadBytes: the bytes are read and installed now, the completion
  // follows at the frame's end; the text of a failure of the load.
  virtual base::Result<void, std::string> load_bytes_into_loader(const LoaderLoad&, std::vector<std::uint8_t>) {
    return {};
  }
  // Runs `f` over the player's net streams (status reports, downloads, the
  // active list); nothing runs outside a player.
  virtual void with_streams(const std::function<void(StreamContext&)>&) {}
  // Hands a URL to the navigator, which opens it outside the player.
  virtual void navigate_to_url(const std::string&, const std::string&, const std::optional<NavigationVariables>&) {}
};

}  // namespace kestrune::avm2
