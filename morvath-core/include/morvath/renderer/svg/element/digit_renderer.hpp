#pragma once
// A Text element: the value written into the element's text, and the whole face
// rasterised with it, again only when the value changes.
#include <optional>

#include "morvath/renderer/gpu_context/texture_binding.hpp"
#include "morvath/renderer/svg/element/element_renderer.hpp"

namespace morvath::renderer::svg::element {

class DigitRenderer final : public ElementRenderer {
public:
  [[nodiscard]] static RendererResult<std::unique_ptr<DigitRenderer>> create(metadata::ClockElement element);

  [[nodiscard]] RendererResult<void> prepare(const ElementPrepareContext& context) override;
  [[nodiscard]] RendererResult<void> update(const gpu::Queue& queue, const ClockTime& time, float centre_x,
                                            float centre_y) override;
  void render(gpu::RenderPass& pass, const ClockTime& time) override;
  bool is_animating() const override { return false; }
  std::uint8_t pipeline_kind() const override { return static_cast<std::uint8_t>(PipelineKind::Static); }

  const std::optional<std::uint32_t>& shown_value() const { return shown_value_; }
  // How many textures have been made (one per value change), for tests.
  std::uint32_t textures_made() const { return textures_made_; }

private:
  DigitRenderer(metadata::ClockElement element, metadata::Expression value);
  [[nodiscard]] RendererResult<void> make_texture(std::uint32_t value);

  std::optional<gpu::Device> device_;
  std::optional<gpu::Queue> queue_;
  metadata::ClockElement element_;
  metadata::Expression value_;
  std::string svg_text_;
  std::optional<gpu_context::TextureBinding> texture_;
  std::optional<std::uint32_t> shown_value_;
  std::uint32_t window_width_ = 0;
  std::uint32_t window_height_ = 0;
  std::uint32_t textures_made_ = 0;
};

}  // namespace morvath::renderer::svg::element
