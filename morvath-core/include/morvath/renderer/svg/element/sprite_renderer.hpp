#pragma once
// A Sprite element without glyphs: ten frame groups "{id}_0" to "{id}_9", each
// rasterised in its place, and the one for the current value drawn. A frame's
// texture holds only its own box, drawn at its place in the window; a frame
// with nothing visible keeps a texture of the whole face.
#include <array>
#include <optional>

#include "morvath/renderer/gpu_context/texture_binding.hpp"
#include "morvath/renderer/svg/element/element_renderer.hpp"

namespace morvath::renderer::svg::element {

class SpriteRenderer final : public ElementRenderer {
public:
  [[nodiscard]] static RendererResult<std::unique_ptr<SpriteRenderer>> create(metadata::ClockElement element);

  [[nodiscard]] RendererResult<void> prepare(const ElementPrepareContext& context) override;
  [[nodiscard]] RendererResult<void> update(const gpu::Queue& queue, const ClockTime& time, float centre_x,
                                            float centre_y) override;
  void render(gpu::RenderPass& pass, const ClockTime& time) override;
  bool is_animating() const override { return false; }
  std::uint8_t pipeline_kind() const override { return static_cast<std::uint8_t>(PipelineKind::Static); }

  std::uint32_t current_index() const { return current_; }

private:
  SpriteRenderer(metadata::ClockElement element, metadata::Expression value);

  metadata::ClockElement element_;
  metadata::Expression value_;
  struct Frame {
    gpu_context::TextureBinding texture;
    std::optional<gpu::Buffer> place;  // the frame's box in the window; none: the whole face
  };
  std::array<std::optional<Frame>, 10> frames_;
  std::uint32_t current_ = 0;
};

}  // namespace morvath::renderer::svg::element
