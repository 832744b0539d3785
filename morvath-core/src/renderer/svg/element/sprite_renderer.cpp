#include "morvath/renderer/svg/element/sprite_renderer.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/log.hpp"
#include "morvath/metadata/text_values.hpp"
#include "morvath/svg/raster.hpp"

namespace morvath::renderer::svg::element {
namespace {
constexpr std::string_view kTarget = "morvath_core::renderer::svg::element::sprite";
}

RendererResult<std::unique_ptr<SpriteRenderer>> SpriteRenderer::create(metadata::ClockElement element) {
  const auto* sprite = std::get_if<metadata::Sprite>(&element.transform);
  if (sprite == nullptr) {
    return std::unexpected(
        fmt::format("SpriteRenderer requires Sprite transform, got {}", metadata::debug_text(element.transform)));
  }
  metadata::Expression value = sprite->value_expr;
  return std::unique_ptr<SpriteRenderer>(new SpriteRenderer(std::move(element), std::move(value)));
}

SpriteRenderer::SpriteRenderer(metadata::ClockElement element, metadata::Expression value)
    : element_(std::move(element)), value_(std::move(value)) {}

RendererResult<void> SpriteRenderer::prepare(const ElementPrepareContext& context) {
  base::log::debug(kTarget, "Preparing sprite textures for element '{}'...", element_.id);
  for (std::uint32_t digit = 0; digit < 10; ++digit) {
    base::log::debug(kTarget, "  Rendering sprite texture for digit {}", digit);
    const std::string label = fmt::format("{} Sprite {} Texture", element_.id, digit);
    OSTREL_TRY(take_canvas_texture(context, label));
    auto image = morvath::svg::raster::rasterize_element(*context.drawing, fmt::format("{}_{}", element_.id, digit),
                                                         context.window_width, context.window_height);
    if (!image) return std::unexpected(fmt::format("Failed to create sprite texture for digit {}: {}", digit, image.error()));
    auto texture = gpu_context::create_texture_bind_group(context.device, context.queue, *image, label);
    if (!texture) {
      return std::unexpected(texture.error().within(fmt::format("Failed to create sprite texture for digit {}", digit)));
    }
    frames_[digit] = std::move(*texture);
  }
  base::log::debug(kTarget, "  All sprite textures created successfully");
  return {};
}

RendererResult<void> SpriteRenderer::update(const gpu::Queue&, const ClockTime& time, float, float) {
  current_ = std::min<std::uint32_t>(metadata::saturating_u32(value_.evaluate(time)), 9);
  return {};
}

void SpriteRenderer::render(gpu::RenderPass& pass, const ClockTime&) {
  if (!frames_[current_]) return;
  pass.set_bind_group(0, frames_[current_]->bind_group);
  pass.draw_indexed(6, 1, 0, 0, 0);
}

}  // namespace morvath::renderer::svg::element
