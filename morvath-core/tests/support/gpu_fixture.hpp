#pragma once
// A device on the software driver with the validation layers on, small render
// targets and read-back into images, for the SVG face's GPU tests.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gpu/gpu.hpp"
#include "support/renderer_error_printer.hpp"
#include "morvath/renderer/svg/element/element_renderer.hpp"
#include "morvath/renderer/svg/pipelines.hpp"
#include "morvath/svg/drawing.hpp"
#include "morvath/svg/image.hpp"

namespace morvath::renderer::svg::testing {

inline constexpr gpu::TextureFormat kTargetFormat = gpu::TextureFormat::Rgba8Unorm;

class SvgGpuTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  gpu::Device& device() { return *device_; }
  gpu::Queue& queue() { return *queue_; }
  const SvgPipelines& pipelines() { return *pipelines_; }
  std::shared_ptr<const SvgPipelines> shared_pipelines() { return pipelines_; }

  gpu::Texture target(std::uint32_t width, std::uint32_t height);
  // The texture's pixels, RGBA rows from the top.
  morvath::svg::Image read(const gpu::Texture& texture);

  // A context over `drawing` for a window of the given size.
  element::ElementPrepareContext context(const std::string& svg_text, const morvath::svg::Drawing& drawing,
                                         std::uint32_t width, std::uint32_t height);

  // Clears `texture` to opaque black, then lets `draw` record into the pass with
  // the shared quad and index buffer set.
  void draw(const gpu::Texture& texture, const std::function<void(gpu::RenderPass&)>& record);

  // Draws one (updated) element renderer the way the face does: the pipeline of
  // its kind, then its render().
  void draw_element(const gpu::Texture& texture, element::ElementRenderer& renderer, const ClockTime& time);

private:
  std::optional<gpu::Instance> instance_;
  std::optional<gpu::Device> device_;
  std::optional<gpu::Queue> queue_;
  std::shared_ptr<const SvgPipelines> pipelines_;
  std::uint64_t messages_before_ = 0;
};

// The pixel as (r, g, b, a).
std::array<int, 4> at(const morvath::svg::Image& image, std::uint32_t x, std::uint32_t y);
// Within `tolerance` on every channel.
bool near(const std::array<int, 4>& actual, const std::array<int, 4>& expected, int tolerance = 8);
std::string describe(const std::array<int, 4>& pixel);

}  // namespace morvath::renderer::svg::testing
