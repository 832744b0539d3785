#include "core/display_object/render_context.hpp"

#include "render/numeric.hpp"

namespace kestrune {

void RenderContext::draw_rect_outline(swf::Color color, const swf::Rectangle& rectangle, swf::Twips thickness) {
  const auto r = transforms.transform().matrix.transform_rectangle(rectangle);
  if (r.x_min.value == render::INVALID_TWIPS) return;  // nothing to outline
  const float width = static_cast<float>((static_cast<double>(r.x_max.value) - r.x_min.value) / 20.0);
  const float height = static_cast<float>((static_cast<double>(r.y_max.value) - r.y_min.value) / 20.0);
  const float line = static_cast<float>(thickness.value / 20.0);
  const swf::Twips bottom(render::wrapping_sub(r.y_max.value, thickness.value));
  const swf::Twips right(render::wrapping_sub(r.x_max.value, thickness.value));
  const render::Matrix bars[] = {
      render::Matrix::create_box(width, line, r.x_min, r.y_min),
      render::Matrix::create_box(width, line, r.x_min, bottom),
      render::Matrix::create_box(line, height, r.x_min, r.y_min),
      render::Matrix::create_box(line, height, right, r.y_min),
  };
  // The command list drops each bar itself while two or more masks are being defined.
  for (const auto& bar : bars) commands.draw_rect(color, bar);
}

}  // namespace kestrune
