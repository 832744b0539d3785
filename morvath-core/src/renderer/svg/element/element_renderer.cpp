/*
 * Chooses the renderer for a clock element by the kind of its transform, and holds the placement
 * and texture budget helpers that work from the prepare context. Placement goes from drawing units
 * to window pixels: a uniform scale, then an offset that centres the fitted drawing.
 */
#include "morvath/renderer/svg/element/element_renderer.hpp"

#include "morvath/renderer/svg/element/digit_renderer.hpp"
#include "morvath/renderer/svg/element/glyph_renderer.hpp"
#include "morvath/renderer/svg/element/hand_renderer.hpp"
#include "morvath/renderer/svg/element/sprite_renderer.hpp"
#include "morvath/metadata/text_values.hpp"
#include "morvath/svg/raster.hpp"

#include <algorithm>
#include <cmath>

namespace morvath::renderer::svg::element {
namespace {
// Turns a result for a concrete renderer into one for the base class, passing ownership or the
// error on.
template <class T>
RendererResult<std::unique_ptr<ElementRenderer>> boxed(RendererResult<std::unique_ptr<T>> made) {
  if (!made) return std::unexpected(std::move(made.error()));
  return std::unique_ptr<ElementRenderer>(std::move(*made));
}
}  // namespace

// A 400x200 drawing in an 800x600 window gets the scale min(2, 3) = 2; with a fitted size of
// 800x400 the offset is (0, 100).
CanvasPlacement canvas_placement(const ElementPrepareContext& context) {
  const morvath::svg::Drawing& drawing = *context.drawing;
  const float scale = std::min(static_cast<float>(context.window_width) / drawing.width(),
                               static_cast<float>(context.window_height) / drawing.height());
  return {scale,
          {(static_cast<float>(context.window_width) - static_cast<float>(context.fitted_width)) * 0.5f,
           (static_cast<float>(context.window_height) - static_cast<float>(context.fitted_height)) * 0.5f}};
}

// Only the origin is scaled; width and height are passed on as they are. With the scale 2 and
// offset (0, 100), the origin (10.3, 20) gives 20.6 and 140, rounded to the pixel (21, 140).
Quad CanvasPlacement::quad(metadata::Point origin, std::uint32_t width, std::uint32_t height,
                           const ElementPrepareContext& context) const {
  auto nearest = [](float value) { return metadata::saturating_i32(std::round(value)); };
  return pixel_rect_quad(nearest(origin.first * scale + offset.first), nearest(origin.second * scale + offset.second),
                         width, height, context.window_width, context.window_height);
}

// Asks the budget for one texture of the drawing's fitted size but makes none itself; a refusal
// comes back as the error.
RendererResult<void> take_canvas_texture(const ElementPrepareContext& context, std::string_view label) {
  auto [width, height] = morvath::svg::raster::fitted_size(*context.drawing, context.window_width,
                                                           context.window_height);
  return context.budget->take(width, height, label);
}

RendererResult<std::unique_ptr<ElementRenderer>> create_element_renderer(metadata::ClockElement element,
                                                                         const base::Clock& clock) {
  if (std::holds_alternative<metadata::Rotate>(element.transform))
    return boxed(HandRenderer::create(std::move(element)));
  if (std::holds_alternative<metadata::Text>(element.transform))
    return boxed(DigitRenderer::create(std::move(element)));
  if (const auto* sprite = std::get_if<metadata::Sprite>(&element.transform)) {
    // The glyphs are tested before the element is moved, as sprite points into it.
    if (sprite->glyphs) return boxed(GlyphRenderer::create(std::move(element), clock));
    return boxed(SpriteRenderer::create(std::move(element)));
  }
  // Reached by a transform that is none of the three kinds above.
  return std::unexpected(RendererError::other("Visibility transform not yet supported"));
}

}  // namespace morvath::renderer::svg::element
