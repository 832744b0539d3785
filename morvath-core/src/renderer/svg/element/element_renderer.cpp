#include "morvath/renderer/svg/element/element_renderer.hpp"

#include "morvath/renderer/svg/element/digit_renderer.hpp"
#include "morvath/renderer/svg/element/glyph_renderer.hpp"
#include "morvath/renderer/svg/element/hand_renderer.hpp"
#include "morvath/renderer/svg/element/sprite_renderer.hpp"
#include "morvath/svg/raster.hpp"

namespace morvath::renderer::svg::element {
namespace {
template <class T>
RendererResult<std::unique_ptr<ElementRenderer>> boxed(RendererResult<std::unique_ptr<T>> made) {
  if (!made) return std::unexpected(std::move(made.error()));
  return std::unique_ptr<ElementRenderer>(std::move(*made));
}
}  // namespace

RendererResult<void> take_canvas_texture(const ElementPrepareContext& context, std::string_view label) {
  auto [width, height] = morvath::svg::raster::fitted_size(*context.drawing, context.window_width, context.window_height);
  return context.budget->take(width, height, label);
}

RendererResult<std::unique_ptr<ElementRenderer>> create_element_renderer(metadata::ClockElement element,
                                                                                    const base::Clock& clock) {
  if (std::holds_alternative<metadata::Rotate>(element.transform)) return boxed(HandRenderer::create(std::move(element)));
  if (std::holds_alternative<metadata::Text>(element.transform)) return boxed(DigitRenderer::create(std::move(element)));
  if (const auto* sprite = std::get_if<metadata::Sprite>(&element.transform)) {
    if (sprite->glyphs) return boxed(GlyphRenderer::create(std::move(element), clock));
    return boxed(SpriteRenderer::create(std::move(element)));
  }
  return std::unexpected(RendererError::other("Visibility transform not yet supported"));
}

}  // namespace morvath::renderer::svg::element
