#pragma once
// A Rotate element: the group rasterised alone, in its place, and turned about
// its centre of rotation by the dynamic shader. The texture holds only the
// square about that centre that the group sweeps as it turns, drawn at its
// place in the window; a group with no box to measure gets the whole face.
#include <array>
#include <optional>

#include "morvath/renderer/gpu_context/texture_binding.hpp"
#include "morvath/renderer/svg/element/element_renderer.hpp"

namespace morvath::renderer::svg::element {

// The dynamic shader's Transform: a rotation matrix in column order, the pivot in
// texture coordinates and the texture's aspect.
struct HandUniform {
  std::array<float, 16> matrix;
  std::array<float, 4> pivot;  // x, y, aspect, 0
  bool operator==(const HandUniform&) const = default;
};
static_assert(sizeof(HandUniform) == 80);

// The uniform for a hand turned `angle_degrees` clockwise on screen.
HandUniform hand_uniform(float angle_degrees, float pivot_x, float pivot_y, float aspect);
// The centre of rotation as a fraction of the view box; the middle without one.
std::pair<float, float> hand_pivot(const std::optional<metadata::Point>& centre, float centre_x, float centre_y);

class HandRenderer final : public ElementRenderer {
public:
  [[nodiscard]] static RendererResult<std::unique_ptr<HandRenderer>> create(metadata::ClockElement element);

  [[nodiscard]] RendererResult<void> prepare(const ElementPrepareContext& context) override;
  [[nodiscard]] RendererResult<void> update(const gpu::Queue& queue, const ClockTime& time, float centre_x,
                                            float centre_y) override;
  void render(gpu::RenderPass& pass, const ClockTime& time) override;
  bool is_animating() const override { return false; }
  std::uint8_t pipeline_kind() const override { return static_cast<std::uint8_t>(PipelineKind::Dynamic); }

  // What the last update wrote.
  const std::optional<HandUniform>& last_uniform() const { return last_uniform_; }

private:
  HandRenderer(metadata::ClockElement element, metadata::Expression angle, std::optional<metadata::Point> centre);

  metadata::ClockElement element_;
  std::optional<gpu_context::TextureBinding> texture_;
  metadata::Expression angle_;
  std::optional<gpu::BindGroup> transform_group_;
  std::optional<gpu::Buffer> transform_buffer_;
  std::optional<metadata::Point> centre_;
  float aspect_ = 1.0f;
  std::optional<HandUniform> last_uniform_;
  std::optional<gpu::Buffer> place_;              // the swept square in the window
  std::optional<std::pair<float, float>> pivot_;  // the centre in that square's texture coordinates
  bool warned_not_finite_ = false;
};

}  // namespace morvath::renderer::svg::element
