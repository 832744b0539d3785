#pragma once
// For the SWF face's tests: small movies written on the spot, a window of any
// size, and a GPU that the test controls, whose render backend records the
// frames it is given.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "morvath/renderer/swf/gpu_setup.hpp"
#include "platform/window.hpp"
#include "render/recording_backend.hpp"
#include "swf/tag.hpp"
#include "swf/types.hpp"

namespace morvath::testing {

struct MovieSpec {
  std::int16_t frame_rate_raw = 50 * 256;  // 8.8 fixed point
  std::uint8_t version = 7;
  std::int32_t width_px = 550;
  std::int32_t height_px = 400;
  std::optional<::swf::Color> background{};
  std::uint16_t frames = 1;
  // Actions of the first frame (DoAction), when not empty.
  std::vector<std::uint8_t> first_frame_actions{};
  // Tags of the first frame before its actions (definitions, placements).
  std::vector<::swf::Tag> first_frame_tags{};
};
// A plain (uncompressed) SWF file.
std::vector<std::uint8_t> write_movie(const MovieSpec& wanted);

class SizedWindow final : public platform::Window {
public:
  SizedWindow(std::uint32_t width, std::uint32_t height, double scale) : size_{width, height}, scale_(scale) {}
  platform::WindowId id() const override { return 3; }
  void set_visible(bool) override {}
  void set_borderless_fullscreen() override {}
  void request_redraw() override {}
  platform::PhysicalSize inner_size() const override { return size_; }
  double scale_factor() const override { return scale_; }
  SDL_Window* sdl_window() const override { return nullptr; }

private:
  platform::PhysicalSize size_;
  double scale_;
};

// A machine whose adapters, device and engine backend succeed or fail as told.
// The backend it makes records what it is asked; it lives inside the player.
class FakeGpu final : public renderer::swf::GpuContextFactory {
public:
  // Back-end sets that offer no adapter, with the GPU layer's text.
  std::vector<std::pair<gpu::Backends, RendererError>> no_adapter;
  std::optional<RendererError> device_error;
  std::optional<std::string> backend_error;

  // What was asked, in order.
  std::vector<gpu::Backends> contexts;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> backend_sizes;
  render::testing::RecordingRenderBackend* backend = nullptr;  // owned by the player

  RendererResult<std::unique_ptr<renderer::swf::SwfGpuContext>> create_context(
      gpu::Backends backends, const std::shared_ptr<platform::Window>& window) override;
};

}  // namespace morvath::testing
