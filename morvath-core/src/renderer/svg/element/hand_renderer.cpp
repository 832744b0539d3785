/*
 * Draws a group of the face turned about a centre, such as the hand of a clock. prepare rasterises
 * it once, upright; after that update only writes a small uniform with the angle, and render draws
 * the same texture. The texture is normally a square just big enough for the hand at every angle,
 * with its own quad and pivot. When no such square can be made it covers the whole canvas instead,
 * and place_ and pivot_ stay empty, which is how update and render tell the two cases apart.
 */
#include "morvath/renderer/svg/element/hand_renderer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "base/log.hpp"
#include "morvath/svg/raster.hpp"

namespace morvath::renderer::svg::element {
namespace {
constexpr std::string_view kHandRendererLog = "morvath_core::renderer::svg::renderer";
}

// Packs a rotation matrix, followed by the pivot and the aspect ratio.
HandUniform hand_uniform(float angle_degrees, float pivot_x, float pivot_y, float aspect) {
  // Negated: the shader turns the texture coordinates, so the picture turns the
  // other way, clockwise on screen for positive angles.
  const float theta = angle_degrees * -0.017453292f;
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  // At 90 degrees theta is about -1.571, so c is 0 and s is -1, and the matrix begins 0, 1, 0, 0,
  // -1, 0, 0, 0. The last eight numbers leave z and w alone.
  return HandUniform{{c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {pivot_x, pivot_y, aspect, 0}};
}

// The centre of rotation as a fraction of the canvas. centre_x and centre_y are half the canvas
// size, hence the doubling: a centre at 300 with centre_x 200 gives 300 / 400 = 0.75. Without a
// centre the hand turns about the middle.
std::pair<float, float> hand_pivot(const std::optional<metadata::Point>& centre, float centre_x, float centre_y) {
  if (!centre) return {0.5f, 0.5f};
  return {centre->first / (2.0f * centre_x), centre->second / (2.0f * centre_y)};
}

RendererResult<std::unique_ptr<HandRenderer>> HandRenderer::create(metadata::ClockElement element) {
  const auto* rotate = std::get_if<metadata::Rotate>(&element.transform);
  if (rotate == nullptr) {
    return std::unexpected(RendererError::other(
        fmt::format("HandRenderer requires Rotate transform, got {}", metadata::debug_text(element.transform))));
  }
  // rotate points into element, so both values are copied before element is moved.
  metadata::Expression angle = rotate->angle_expr;
  std::optional<metadata::Point> centre = rotate->center;
  return std::unique_ptr<HandRenderer>(new HandRenderer(std::move(element), std::move(angle), centre));
}

HandRenderer::HandRenderer(metadata::ClockElement element, metadata::Expression angle,
                           std::optional<metadata::Point> centre)
    : element_(std::move(element)), angle_(std::move(angle)), centre_(centre) {}

namespace {

// The square of window pixels about the hand's centre of rotation that holds
// the group however it is turned.
struct SweptSquare {
  std::int32_t x = 0, y = 0;  // top-left corner, window pixels
  std::uint32_t side = 0;
  metadata::Point origin;         // the same corner in canvas units
  std::pair<float, float> pivot;  // the centre in the square's texture coordinates
};

// Gives nothing when the square would be too large or its numbers are not finite; prepare then
// falls back to the whole canvas.
std::optional<SweptSquare> swept_square(const ElementPrepareContext& context, const morvath::svg::Box& box,
                                        std::pair<float, float> pivot_fraction) {
  const CanvasPlacement canvas = canvas_placement(context);
  const float cx = pivot_fraction.first * context.drawing->width();
  const float cy = pivot_fraction.second * context.drawing->height();
  float radius = 0;
  // The corner farthest from the centre sets the radius. No point inside the box is farther away,
  // so the circle holds the group at every angle.
  for (float x : {box.left, box.right}) {
    for (float y : {box.top, box.bottom}) radius = std::max(radius, std::hypot(x - cx, y - cy));
  }
  const float centre_x = cx * canvas.scale + canvas.offset.first;
  const float centre_y = cy * canvas.scale + canvas.offset.second;
  const float half = std::ceil(radius * canvas.scale) + 1;
  // Written as a negated "less than" so that a NaN half is refused too, since comparisons with NaN
  // are false. Below the bound, the side of 2 * half + 1 does not exceed kMaxSide.
  if (!std::isfinite(centre_x) || !std::isfinite(centre_y) ||
      !(half < static_cast<float>(morvath::svg::Image::kMaxSide) / 2)) {
    return std::nullopt;
  }
  SweptSquare square;
  // Snapped to whole pixels. With a centre at 400.6 and a scaled radius of 99.2, half is 100 + 1 =
  // 101, x is 400 - 101 = 299 and the side is 203.
  square.x = static_cast<std::int32_t>(std::floor(centre_x) - half);
  square.y = static_cast<std::int32_t>(std::floor(centre_y) - half);
  square.side = static_cast<std::uint32_t>(2 * half + 1);
  // The canvas placement undone for the snapped corner, so that the rasterised region starts
  // exactly on that pixel.
  square.origin = {(static_cast<float>(square.x) - canvas.offset.first) / canvas.scale,
                   (static_cast<float>(square.y) - canvas.offset.second) / canvas.scale};
  // Not simply 0.5, because the centre lost its fraction when the corner was snapped: here it is
  // (400.6 - 299) / 203, about 0.5005. A fixed 0.5 would move the turning point by up to half a
  // pixel.
  square.pivot = {(centre_x - static_cast<float>(square.x)) / static_cast<float>(square.side),
                  (centre_y - static_cast<float>(square.y)) / static_cast<float>(square.side)};
  return square;
}

}  // namespace

// Members are replaced only after the last step that can fail, so an error keeps the previous
// texture, buffers and pivot together.
RendererResult<void> HandRenderer::prepare(const ElementPrepareContext& context) {
  const std::string label = fmt::format("{} Texture", element_.id);
  morvath::svg::Image image;
  std::optional<gpu::Buffer> place;
  std::optional<std::pair<float, float>> pivot;
  std::optional<SweptSquare> square;
  if (auto box = morvath::svg::raster::element_box(*context.drawing, element_.id)) {
    square = swept_square(context, *box, hand_pivot(centre_, context.centre_x, context.centre_y));
  }
  if (square) {
    // The budget is asked first, so a refused hand is not rasterised at all.
    OSTREL_TRY(context.budget->take(square->side, square->side, label));
    image = OSTREL_TRY(morvath::svg::raster::rasterize_element_region(
        *context.drawing, element_.id, square->origin, canvas_placement(context).scale, square->side, square->side));
    const Quad quad = pixel_rect_quad(square->x, square->y, square->side, square->side, context.window_width,
                                      context.window_height);
    auto buffer = context.device.create_buffer_init(
        {fmt::format("{} Vertices", element_.id), std::as_bytes(std::span(quad)), gpu::BufferUsage::Vertex});
    if (!buffer) return std::unexpected(std::move(buffer.error()));
    place = std::move(*buffer);
    pivot = square->pivot;
  } else {
    // The texture is as large as the window here, and place and pivot are left empty on purpose.
    OSTREL_TRY(take_canvas_texture(context, label));
    image = OSTREL_TRY(morvath::svg::raster::rasterize_element(*context.drawing, element_.id, context.window_width,
                                                               context.window_height));
  }
  auto texture = gpu_context::create_texture_bind_group(context.device, context.queue, image, label);
  if (!texture) return std::unexpected(std::move(texture.error()));
  auto buffer = context.device.create_buffer({fmt::format("{} Transform Buffer", element_.id), sizeof(HandUniform),
                                              gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst, false});
  if (!buffer) return std::unexpected(std::move(buffer.error()));
  auto group = context.device.create_bind_group({fmt::format("{} Transform Bind Group", element_.id),
                                                 context.pipelines->transform_layout,
                                                 {{0, gpu::BufferBinding{*buffer, 0, 0}}}});
  if (!group) return std::unexpected(std::move(group.error()));
  // A swept square gives 1; the whole canvas gives the window's ratio.
  aspect_ = static_cast<float>(image.width) / static_cast<float>(image.height);
  texture_ = std::move(*texture);
  transform_group_ = std::move(*group);
  transform_buffer_ = std::move(*buffer);
  last_uniform_.reset();  // the new buffer holds nothing yet
  place_ = std::move(place);
  pivot_ = pivot;
  return {};
}

// centre_x and centre_y matter only for a whole-canvas texture; a swept square brings its own
// pivot. Before prepare there is no buffer to write, and the call does nothing.
RendererResult<void> HandRenderer::update(const gpu::Queue& queue, const ClockTime& time, float centre_x,
                                          float centre_y) {
  if (!transform_buffer_) return {};
  float angle = angle_.evaluate(time);
  if (!std::isfinite(angle)) {
    // A hand turned by a non-finite angle would not be drawn at all.
    if (!warned_not_finite_) {
      base::log::warn(kHandRendererLog, "Element '{}': angle is not finite; the hand is drawn upright", element_.id);
      warned_not_finite_ = true;
    }
    angle = 0;
  }
  auto [pivot_x, pivot_y] = pivot_ ? *pivot_ : hand_pivot(centre_, centre_x, centre_y);
  HandUniform uniform = hand_uniform(angle, pivot_x, pivot_y, aspect_);
  // Frames of a fade repeat the same time: the buffer already holds this.
  if (last_uniform_ == uniform) return {};
  OSTREL_TRY(queue.write_buffer(*transform_buffer_, 0, std::as_bytes(std::span(&uniform, 1))));
  // Remembered only after the write succeeded, so a failed write is tried again on the next
  // update.
  last_uniform_ = uniform;
  return {};
}

void HandRenderer::render(gpu::RenderPass& pass, const ClockTime&) {
  if (!texture_ || !transform_group_) return;
  // Without its own quad the hand is drawn with the vertex buffer already bound in the pass, so
  // the caller must have bound one that suits a whole-canvas texture.
  if (place_) pass.set_vertex_buffer(0, *place_);
  pass.set_bind_group(0, texture_->bind_group);
  pass.set_bind_group(1, *transform_group_);
  pass.draw_indexed(6, 1, 0, 0, 0);
}

}  // namespace morvath::renderer::svg::element
