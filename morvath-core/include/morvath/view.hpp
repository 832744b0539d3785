#pragma once
// The view stands between the application and the face renderer: it picks and
// makes the renderer for the content, keeps the clock's update schedule, reads
// the local time and hands it to the renderer.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/clock.hpp"
#include "morvath/clock_grid.hpp"
#include "morvath/clock_renderer.hpp"
#include "morvath/content.hpp"
#include "morvath/renderer_factories.hpp"
#include "morvath/settings.hpp"
#include "platform/window.hpp"

namespace morvath {

// The clock face's time for a number of seconds since local midnight.
ClockTime clock_time_from_seconds(std::uint64_t seconds_since_midnight);
// Seconds since local midnight of a wall-clock instant, in the system's time zone.
std::uint64_t local_seconds_since_midnight(base::Clock::Wall wall);

// The texts of the card shown when there is no graphics adapter.
inline constexpr std::string_view kNoGpuTitle = "The screensaver cannot run on this computer";
inline constexpr std::string_view kNoGpuDetail1 = "No graphics card is available through Vulkan, Metal or Direct3D 12.";
inline constexpr std::string_view kNoGpuDetail2 = "This is usual in a virtual machine.";
// The card of a damaged built-in face: the title, then why, then this line.
inline constexpr std::string_view kUnreadableFaceTitle = "The clock face cannot be shown";
inline constexpr std::string_view kUnreadableFaceDetail = "Installing the screensaver again mends it.";

class View {
public:
  using Instant = base::Clock::Monotonic;

  // A face file's contents come from `read_file`.
  [[nodiscard]] static RendererResult<View> create(const Content& content, std::shared_ptr<platform::Window> window,
                                                   const Settings& settings, std::uint64_t update_interval_ms,
                                                   const base::Clock& clock, const RendererFactories& factories,
                                                   const ReadFile& read_file = read_text_file);
  View(View&&) noexcept = default;
  View& operator=(View&&) noexcept = default;

  // Draws if something is due. Fails only while preparing, with the preparation's
  // error; a frame that could not be drawn is logged and the next one tries again.
  [[nodiscard]] RendererResult<void> render();
  // Whether the face is shown with its background before its first frame,
  // and that background's presentation (see ClockRenderer).
  bool shows_background_first() const;
  void draw_background();
  // The drawing step of a ready view.
  void render_frame();

  // A ready view resizes its renderer now; a preparing one keeps the size for
  // the renderer it will get.
  void resize(std::uint32_t width, std::uint32_t height);
  // The window's picture was lost; the renderer presents its next frame whole.
  void picture_lost() {
    if (renderer_) renderer_->picture_lost();
  }

  bool preparing() const { return preparation_ != nullptr; }
  ClockRenderer* renderer() const { return renderer_.get(); }
  Instant next_clock_update() const { return next_clock_update_; }
  [[nodiscard]] std::optional<Instant> last_indicator_frame() const;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> pending_resize() const { return pending_resize_; }
  bool always_render() const { return always_render_; }

private:
  View(const base::Clock& clock, std::uint64_t update_interval_ms, bool always_render);
  void recompute_next_update(Instant now);
  // The error with the face file's path put before it, when the face came from one.
  RendererError naming_face(RendererError error) const;
  // Starts preparing an SVG face.
  [[nodiscard]] RendererResult<View> prepare(std::string svg_text, const std::shared_ptr<platform::Window>& window,
                                             const Settings& settings, const RendererFactories& factories) &&;
  // The view with the renderer made for it; the message card when there is no
  // graphics adapter.
  [[nodiscard]] RendererResult<View> finish(RendererResult<std::unique_ptr<ClockRenderer>> made,
                                            const std::shared_ptr<platform::Window>& window,
                                            const RendererFactories& factories) &&;

  const base::Clock* clock_;
  std::unique_ptr<FacePreparation> preparation_;
  std::unique_ptr<ClockRenderer> renderer_;
  Instant next_clock_update_;
  Instant start_;
  std::uint64_t update_interval_ms_;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> pending_resize_;
  std::string face_path_;  // an SVG face read from a file: its errors name it
  bool always_render_;
  bool first_frame_rendered_ = false;
};

}  // namespace morvath
