#include "morvath/renderer/svg/element/hand_renderer.hpp"

#include <fmt/format.h>

#include <cmath>
#include <span>

#include "base/log.hpp"
#include "morvath/svg/raster.hpp"

namespace morvath::renderer::svg::element {
namespace {
constexpr std::string_view kTarget = "morvath_core::renderer::svg::renderer";
}

HandUniform hand_uniform(float angle_degrees, float pivot_x, float pivot_y, float aspect) {
  // Negated: the shader turns the texture coordinates, so the picture turns the
  // other way, clockwise on screen for positive angles.
  const float theta = angle_degrees * -0.017453292f;
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  return HandUniform{{c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {pivot_x, pivot_y, aspect, 0}};
}

std::pair<float, float> hand_pivot(const std::optional<metadata::Point>& centre, float centre_x, float centre_y) {
  if (!centre) return {0.5f, 0.5f};
  return {centre->first / (2.0f * centre_x), centre->second / (2.0f * centre_y)};
}

RendererResult<std::unique_ptr<HandRenderer>> HandRenderer::create(metadata::ClockElement element) {
  const auto* rotate = std::get_if<metadata::Rotate>(&element.transform);
  if (rotate == nullptr) {
    return std::unexpected(
        fmt::format("HandRenderer requires Rotate transform, got {}", metadata::debug_text(element.transform)));
  }
  metadata::Expression angle = rotate->angle_expr;
  std::optional<metadata::Point> centre = rotate->center;
  return std::unique_ptr<HandRenderer>(new HandRenderer(std::move(element), std::move(angle), centre));
}

HandRenderer::HandRenderer(metadata::ClockElement element, metadata::Expression angle,
                           std::optional<metadata::Point> centre)
    : element_(std::move(element)), angle_(std::move(angle)), centre_(centre) {}

RendererResult<void> HandRenderer::prepare(const ElementPrepareContext& context) {
  const std::string label = fmt::format("{} Texture", element_.id);
  OSTREL_TRY(take_canvas_texture(context, label));
  morvath::svg::Image image = OSTREL_TRY(
      morvath::svg::raster::rasterize_element(*context.drawing, element_.id, context.window_width, context.window_height));
  auto texture = gpu_context::create_texture_bind_group(context.device, context.queue, image, label);
  if (!texture) return std::unexpected(std::move(texture.error()));
  auto buffer = context.device.create_buffer({fmt::format("{} Transform Buffer", element_.id), sizeof(HandUniform),
                                              gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst, false});
  if (!buffer) return std::unexpected(std::move(buffer.error()));
  auto group = context.device.create_bind_group({fmt::format("{} Transform Bind Group", element_.id),
                                                 context.pipelines->transform_layout,
                                                 {{0, gpu::BufferBinding{*buffer, 0, 0}}}});
  if (!group) return std::unexpected(std::move(group.error()));
  aspect_ = static_cast<float>(image.width) / static_cast<float>(image.height);
  texture_ = std::move(*texture);
  transform_group_ = std::move(*group);
  transform_buffer_ = std::move(*buffer);
  last_uniform_.reset();  // the new buffer holds nothing yet
  return {};
}

RendererResult<void> HandRenderer::update(const gpu::Queue& queue, const ClockTime& time, float centre_x,
                                          float centre_y) {
  if (!transform_buffer_) return {};
  float angle = angle_.evaluate(time);
  if (!std::isfinite(angle)) {
    // A hand turned by a non-finite angle would not be drawn at all.
    if (!warned_not_finite_) {
      base::log::warn(kTarget, "Element '{}': angle is not finite; the hand is drawn upright", element_.id);
      warned_not_finite_ = true;
    }
    angle = 0;
  }
  auto [pivot_x, pivot_y] = hand_pivot(centre_, centre_x, centre_y);
  HandUniform uniform = hand_uniform(angle, pivot_x, pivot_y, aspect_);
  // Frames of a fade repeat the same time: the buffer already holds this.
  if (last_uniform_ == uniform) return {};
  OSTREL_TRY(queue.write_buffer(*transform_buffer_, 0, std::as_bytes(std::span(&uniform, 1))));
  last_uniform_ = uniform;
  return {};
}

void HandRenderer::render(gpu::RenderPass& pass, const ClockTime&) {
  if (!texture_ || !transform_group_) return;
  pass.set_bind_group(0, texture_->bind_group);
  pass.set_bind_group(1, *transform_group_);
  pass.draw_indexed(6, 1, 0, 0, 0);
}

}  // namespace morvath::renderer::svg::element
