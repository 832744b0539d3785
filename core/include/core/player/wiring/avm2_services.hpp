/*
 * Lends the AVM2 machine its way back into the player: calls made on the PlayerServices interface
 * are answered over one update context. The object holds that context by reference and owns the
 * two connection hosts, built over the same context, so all three must describe the same update.
 * The context has to outlive the object and whatever was obtained through it.
 */
#pragma once
// The player's services to the AVM2 machine, over one update context.
#include "core/avm2/player_services.hpp"
#include "core/local_connection/avm2_host.hpp"
#include "core/net_connection/avm2_host.hpp"

namespace kestrune {
// A forward declaration is enough because the context is only bound and returned by reference
// here; code that reads its members needs the full type.
struct UpdateContext;
}

namespace kestrune::avm2 {

class UpdateServices final : public PlayerServices {
public:
  // Both hosts are built from the parameter, not from `update_`, so reordering the fields cannot
  // make them read an unset reference.
  explicit UpdateServices(UpdateContext& update) : update_(update), net_connections_(update), local_connections_(update) {}
  // Bound to its update context for good: a copy would serve the wrong one.
  UpdateServices(const UpdateServices&) = delete;
  // Declaring the copies deleted also suppresses the implicit moves, so the object must be built
  // where it will stay.
  UpdateServices& operator=(const UpdateServices&) = delete;

  Avm2& avm2() override;
  Context context(std::optional<gc::Gc<Domain>> domain) override;
  const base::Clock& clock() const override;
  // A mutable reference: what a caller writes through it changes the state itself, not a copy.
  std::uint32_t& random_state() override;
  StubTracker& stub_tracker() override;
  const std::shared_ptr<const SwfMovie>& root_movie() const override;
  Library& library() override;
  DisplayContext display_context() override;
  LifecyclePhase phase() const override;
  void queue_frame_script(gc::Gc<gc::Object> clip) override;
  void run_goto_frame_phases(gc::Gc<gc::Object> clip) override;
  void report_uncaught_error(std::string_view description, std::string_view context_text) override;
  Timers& timers() override;
  UiBackend& ui() override;
  AudioManager& audio_manager() override;
  AudioBackend& audio() override;
  ExternalInterface& external_interface() override;
  const SystemInfo& system_info() const override;
  StorageBackend& storage() override;
  // The reference points into this object, so it must not be kept beyond it.
  NetConnectionHost& net_connections() override { return net_connections_; }
  LocalConnectionHost& local_connections() override { return local_connections_; }
  // The timeout is a plain count of milliseconds, while NavigatorBackend::connect_socket takes
  // nanoseconds: 5000 here equals 5,000,000,000 there. The result may hold no handle, which the
  // three socket calls below require.
  std::optional<SocketHandle> connect_socket(Object owner, const std::string& host, std::uint16_t port,
                                             std::uint32_t timeout_ms, std::optional<SocketHandle> previous) override;
  bool socket_connected(SocketHandle handle) const override;
  void send_socket(SocketHandle handle, std::vector<std::uint8_t> bytes) override;
  void close_socket(SocketHandle handle) override;
  const std::optional<std::string>& page_url() const override;
  render::ViewportDimensions viewport() const override;
  std::uint64_t elapsed_ms() const override;
  UpdateContext& update_context() override { return update_; }
  bool is_key_down(std::uint32_t key_code) const override;
  void request_render() override;
  render::RenderBackend* render_backend() override;
  gc::DynamicRootSet* dynamic_roots() override;
  double frame_rate() const override;
  bool frame_rate_forced() const override;
  void set_frame_rate(double rate) override;
  void set_quality(StageQuality quality) override;
  bool stage_focus_rect() const override;
  void set_stage_focus_rect(bool on) override;
  void set_focus(std::optional<DisplayObject> object) override;
  void start_drag(DisplayObject object, bool lock_center, const swf::Rectangle& constraint) override;
  void end_drag() override;
  void spawn_url_loader(Object loader, Request request) override;
  void spawn_sound_loader(Object sound, Request request) override;
  void spawn_file_dialog(Object file_reference, FileDialogTask dialog) override;
  void spawn_save_dialog(Object file_reference, std::vector<std::uint8_t> bytes, FileDialogTask dialog) override;
  void load_into_loader(const LoaderLoad& load, Request request) override;
  base::Result<void, std::string> load_bytes_into_loader(const LoaderLoad& load,
                                                         std::vector<std::uint8_t> bytes) override;
  // `f` returns nothing, so a result it works out has to leave through what it captures.
  void with_streams(const std::function<void(StreamContext&)>& f) override;
  // Without `variables` no GET or POST choice is passed either, since the method travels inside
  // them.
  void navigate_to_url(const std::string& url, const std::string& target,
                       const std::optional<NavigationVariables>& variables) override;

private:
  // Cannot be rebound after construction.
  UpdateContext& update_;
  Avm2NetConnections net_connections_;
  Avm2LocalConnections local_connections_;
};

}  // namespace kestrune::avm2
