/*
 * Shows one of ten pictures of an element, chosen by a value, and switches between them without a
 * fade. The pictures are the groups named after the element's id with _0 to _9 added, each drawn
 * where it stands in the drawing. prepare makes a texture for each, update turns the value into an
 * index, and render draws that frame. A picture is cropped to its visible part when that works and
 * otherwise fills the canvas, and the frame's place records which.
 */
#include "morvath/renderer/svg/element/sprite_renderer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <span>

#include "base/log.hpp"
#include "morvath/metadata/text_values.hpp"
#include "morvath/svg/raster.hpp"

namespace morvath::renderer::svg::element {
namespace {
constexpr std::string_view kSpriteRendererLog = "morvath_core::renderer::svg::element::sprite";
}

RendererResult<std::unique_ptr<SpriteRenderer>> SpriteRenderer::create(metadata::ClockElement element) {
  const auto* sprite = std::get_if<metadata::Sprite>(&element.transform);
  if (sprite == nullptr) {
    return std::unexpected(RendererError::other(
        fmt::format("SpriteRenderer requires Sprite transform, got {}", metadata::debug_text(element.transform))));
  }
  // Copied first, because sprite points into the element that is moved on the next line.
  metadata::Expression value = sprite->value_expr;
  return std::unique_ptr<SpriteRenderer>(new SpriteRenderer(std::move(element), std::move(value)));
}

SpriteRenderer::SpriteRenderer(metadata::ClockElement element, metadata::Expression value)
    : element_(std::move(element)), value_(std::move(value)) {}

// Frames are replaced one at a time as they are finished. If digit 3 fails, frames 0 to 2 are
// already new while 3 to 9 are still what they were.
RendererResult<void> SpriteRenderer::prepare(const ElementPrepareContext& context) {
  base::log::debug(kSpriteRendererLog, "Preparing sprite textures for element '{}'...", element_.id);
  const CanvasPlacement canvas = canvas_placement(context);
  for (std::uint32_t digit = 0; digit < 10; ++digit) {
    base::log::debug(kSpriteRendererLog, "  Rendering sprite texture for digit {}", digit);
    const std::string label = fmt::format("{} Sprite {} Texture", element_.id, digit);
    const std::string id = fmt::format("{}_{}", element_.id, digit);
    // Puts the digit in front of a rasteriser error, so the message tells which of the ten
    // pictures failed.
    auto fail = [&](const Error& detail) {
      return std::unexpected(
          RendererError::other(fmt::format("Failed to create sprite texture for digit {}: {}", digit, detail)));
    };
    std::optional<gpu::Buffer> place;
    morvath::svg::Image image;
    // A failed crop is not an error yet: it leads to the whole-canvas attempt, and only a failure
    // there is reported. A refusal by the budget is returned at once and does not fall back.
    if (auto cropped = morvath::svg::raster::rasterize_element_cropped(*context.drawing, id, canvas.scale)) {
      OSTREL_TRY(context.budget->take(cropped->image.width, cropped->image.height, label));
      // Each digit needs its own quad, since the crops differ in size and origin.
      const Quad quad = canvas.quad(cropped->origin, cropped->image.width, cropped->image.height, context);
      auto buffer = context.device.create_buffer_init({fmt::format("{} Sprite {} Vertices", element_.id, digit),
                                                       std::as_bytes(std::span(quad)), gpu::BufferUsage::Vertex});
      if (!buffer) return std::unexpected(std::move(buffer.error()));
      place = std::move(*buffer);
      image = std::move(cropped->image);
    } else {
      // Nothing visible to crop to (or no such group: the error below says which).
      OSTREL_TRY(take_canvas_texture(context, label));
      // The picture has the window's size, so place stays empty and no quad is made for it.
      auto whole = morvath::svg::raster::rasterize_element(*context.drawing, id, context.window_width,
                                                           context.window_height);
      if (!whole) return fail(whole.error());
      image = std::move(*whole);
    }
    auto texture = gpu_context::create_texture_bind_group(context.device, context.queue, image, label);
    if (!texture) {
      return std::unexpected(
          texture.error().within(fmt::format("Failed to create sprite texture for digit {}", digit)));
    }
    frames_[digit] = Frame{std::move(*texture), std::move(place)};
  }
  base::log::debug(kSpriteRendererLog, "  All sprite textures created successfully");
  return {};
}

RendererResult<void> SpriteRenderer::update(const gpu::Queue&, const ClockTime& time, float, float) {
  // The cap keeps the index within the ten frames: a value of 12 shows frame 9.
  current_ = std::min<std::uint32_t>(metadata::saturating_u32(value_.evaluate(time)), 9);
  return {};
}

void SpriteRenderer::render(gpu::RenderPass& pass, const ClockTime&) {
  // A frame that has not been prepared is skipped, so rendering too early draws nothing.
  if (!frames_[current_]) return;
  // A whole-canvas frame uses the vertex buffer the caller has bound. The pipeline and the index
  // buffer come from the caller in both cases.
  if (frames_[current_]->place) pass.set_vertex_buffer(0, *frames_[current_]->place);
  pass.set_bind_group(0, frames_[current_]->texture.bind_group);
  pass.draw_indexed(6, 1, 0, 0, 0);
}

}  // namespace morvath::renderer::svg::element
