/*
 * Shows a number computed from the clock by writing it into one element of the SVG, rasterising
 * the document at the window's size and uploading the result as a texture. It must be prepared
 * before it can draw; after that, update makes a new texture only when the number changes, and
 * render draws the latest one. Only bind group 0 is set here, so the pipeline and the quad's
 * buffers must already be bound.
 */
#include "morvath/renderer/svg/element/digit_renderer.hpp"

#include <fmt/format.h>

#include "morvath/metadata/text_values.hpp"
#include "morvath/svg/processor.hpp"
#include "morvath/svg/raster.hpp"

namespace morvath::renderer::svg::element {

RendererResult<std::unique_ptr<DigitRenderer>> DigitRenderer::create(metadata::ClockElement element) {
  const auto* text = std::get_if<metadata::Text>(&element.transform);
  if (text == nullptr) {
    return std::unexpected(RendererError::other(
        fmt::format("DigitRenderer requires Text transform, got {}", metadata::debug_text(element.transform))));
  }
  // Copied out first, because text points into the element that the next line moves away.
  metadata::Expression value = text->value_expr;
  return std::unique_ptr<DigitRenderer>(new DigitRenderer(std::move(element), std::move(value)));
}

DigitRenderer::DigitRenderer(metadata::ClockElement element, metadata::Expression value)
    : element_(std::move(element)), value_(std::move(value)) {}

RendererResult<void> DigitRenderer::prepare(const ElementPrepareContext& context) {
  // Each value is put into this text and the result is not stored back, so the element is still
  // there to be replaced next time.
  svg_text_ = *context.svg_text;
  window_width_ = context.window_width;
  window_height_ = context.window_height;
  device_ = context.device;
  queue_ = context.queue;
  // Later values replace this texture with one of the same size.
  OSTREL_TRY(take_canvas_texture(context, fmt::format("{} Texture", element_.id)));
  // Starts with a picture of 0; if the first update also yields 0, it has nothing to do.
  OSTREL_TRY(make_texture(0));
  return {};
}

RendererResult<void> DigitRenderer::make_texture(std::uint32_t value) {
  std::string text = morvath::svg::processor::replace_text(svg_text_, element_.id, fmt::format("{}", value));
  morvath::svg::Image image = OSTREL_TRY(morvath::svg::raster::rasterize(text, window_width_, window_height_));
  auto texture = gpu_context::create_texture_bind_group(*device_, *queue_, image,
                                                        fmt::format("{} Texture", element_.id));
  if (!texture) return std::unexpected(std::move(texture.error()));
  // Reached only once every step has succeeded, so the texture and the value it shows change
  // together.
  texture_ = std::move(*texture);
  shown_value_ = value;
  ++textures_made_;
  return {};
}

RendererResult<void> DigitRenderer::update(const gpu::Queue&, const ClockTime& time, float, float) {
  if (!device_) return {};
  const std::uint32_t value = metadata::saturating_u32(value_.evaluate(time));
  if (shown_value_ == value) return {};
  // A value whose picture cannot be made keeps the old picture; the next frame tries again.
  return make_texture(value);
}

void DigitRenderer::render(gpu::RenderPass& pass, const ClockTime&) {
  if (!texture_) return;
  pass.set_bind_group(0, texture_->bind_group);
  pass.draw_indexed(6, 1, 0, 0, 0);
}

}  // namespace morvath::renderer::svg::element
