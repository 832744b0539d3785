#pragma once
// The script machine inside a player: an avm1::Context lent over one update
// context. It borrows the player's Avm1 state, its display list (through a
// DisplayListHost), its timers, log backend and stub tracker, and copies the
// script clock and random state in and back out, so that every run of one
// update shares the action counter and the GetTime counter.
#include "core/audio/audio_manager.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/player/wiring/avm1_system_host.hpp"
#include "core/display_object/display_object.hpp"
#include "core/local_connection/avm1_host.hpp"
#include "core/net_connection/avm1_host.hpp"
#include "core/player/update_context.hpp"

namespace kestrune::avm1 {

// The player services AVM1 actions reach, over one update context.
class UpdateServices final : public PlayerServices {
public:
  UpdateServices(UpdateContext& context, DisplayContext& display)
      : context_(context), system_(context, display), net_connections_(context), local_connections_(context) {}

  void avm_trace(std::string_view text) override { context_.log.avm_trace(text); }
  void avm_warning(std::string_view text) override { context_.log.avm_warning(text); }
  void end_drag() override;
  void stop_sounds() override { audio::stop_all(context_.audio_manager, context_.audio); }
  void toggle_quality() override;
  DisplayHandle stage() override;
  Timers* timers() override { return &context_.timers; }
  StorageBackend* storage() override { return &context_.storage; }
  void request_render() override { context_.redraw_needed = true; }
  void encounter_stub(std::string_view class_name, std::string_view member) override;
  void encounter_stub_detail(std::string_view class_name, std::string_view member, std::string_view detail) override;
  void start_drag(DisplayHandle object, bool lock_center, const swf::Rectangle& constraint) override;
  void navigate_to_url(const std::string& url, const std::string& target,
                       const std::optional<NavigationVariables>& variables) override {
    context_.navigator.navigate_to_url(url, target, variables);
  }
  void fs_command(wstr::WStr command, wstr::WStr arguments) override {
    context_.external_interface.invoke_fs_command(command, arguments);
  }
  void load_movie_into_clip(DisplayHandle clip, Request request, std::optional<LoadBroadcaster> broadcaster) override;
  void load_form_into_clip(DisplayHandle clip, Request request) override;
  void load_style_sheet(Object sheet, Request request) override;
  void load_vars(Object target, Request request) override;
  std::optional<SocketHandle> connect_xml_socket(Object target, const std::string& host, std::uint16_t port,
                                                 std::chrono::milliseconds timeout,
                                                 std::optional<SocketHandle> previous) override;
  void send_socket(SocketHandle handle, std::vector<std::uint8_t> bytes) override {
    context_.sockets.send(handle, std::move(bytes));
  }
  void close_socket(SocketHandle handle) override { context_.sockets.close(context_.mc, handle); }
  void unload_movie(DisplayHandle clip) override;
  void with_streams(const std::function<void(StreamContext&)>& f) override;
  NetConnectionHost* net_connections() override { return &net_connections_; }
  LocalConnectionHost* local_connections() override { return &local_connections_; }
  UiBackend* ui() override { return &context_.ui; }
  bool external_available() override { return context_.external_interface.available(); }
  void announce_external_callback(std::string_view name) override;
  external::Value call_external(std::string_view name, const std::vector<external::Value>& args) override;
  void spawn_file_dialog(Object target, FileDialogTask dialog) override;
  void spawn_file_list_dialog(Object target, FileDialogTask dialog) override;
  void spawn_file_download(Object target, std::string url, FileDialogTask dialog) override;
  void spawn_file_upload(Object target, std::vector<std::uint8_t> data, std::string file_name,
                         std::string url) override;
  SystemHost* system() override { return &system_; }
  const MovieLibrary* library_for_movie(const std::shared_ptr<const SwfMovie>& movie) override;
  const SwfMovie* root_movie() override { return context_.root_movie.get(); }
  render::RenderBackend& render_backend() override { return *context_.renderer.backend; }
  bitmap::operations::DrawScene draw_scene() override { return {&context_.library, context_.display_stage}; }

private:
  UpdateContext& context_;
  UpdateSystemHost system_;
  Avm1NetConnections net_connections_;
  Avm1LocalConnections local_connections_;
};

class Activation;

// An activation on `clip` in the global scope of the environment of `version`.
Activation clip_activation(Context& context, std::string_view name, DisplayHandle clip, std::uint8_t version);

class PlayerContext {
public:
  explicit PlayerContext(UpdateContext& update);
  // Hands the action counter, GetTime counter, time offset and random state
  // back to the update context.
  ~PlayerContext();
  PlayerContext(const PlayerContext&) = delete;
  PlayerContext& operator=(const PlayerContext&) = delete;

  Context& get() { return context_; }
  DisplayListHost& host() { return host_; }

private:
  UpdateContext& update_;
  DisplayContext display_;
  ScriptTiming timing_;
  AvmRng rng_;
  UpdateServices services_;
  StringContext strings_;
  DisplayListHost host_;
  Context context_;
};

}  // namespace kestrune::avm1
