/*
 * Draws one digit of a value from a glyph set shared by the renderers of the same prefix, and can
 * fade from the old digit to the new one. prepare fetches or builds the set and works out a window
 * rectangle and quad for each glyph; update then picks the digit, moves the fade along and writes
 * its uniform and quad; render only binds what those two left behind. The digit is the index into
 * the rectangles, the vertex buffers and the glyphs alike, so the three must keep the same order.
 * Calls run prepare, update, render, with prepare again when the window changes size.
 */
#include "morvath/renderer/svg/element/glyph_renderer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <span>

#include "morvath/metadata/text_values.hpp"

namespace morvath::renderer::svg::element {
namespace {

// Fades longer than this are the same to anyone watching; the bound keeps the
// conversion to nanoseconds from overflowing on a face's huge number.
constexpr std::uint64_t kLongestFadeMs = std::uint64_t{1} << 40;

// Whole seconds and the remainder are turned into floats apart and then added: 1,500,000,000 ns
// gives 1 + 0.5 = 1.5.
float seconds(std::chrono::nanoseconds duration) {
  auto whole = std::chrono::duration_cast<std::chrono::seconds>(duration);
  auto rest = duration - whole;
  return static_cast<float>(whole.count()) + static_cast<float>(rest.count()) / 1e9f;
}

std::array<float, 4> rect_floats(const GlyphRect& rect) {
  return {static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
          static_cast<float>(rect.height)};
}

}  // namespace

// Share of the fade that has passed, capped at 1: 150 ms of 600 ms gives 0.25. A zero or negative
// duration counts as finished, which also keeps the division below from dividing by zero.
float fade_progress(std::chrono::nanoseconds elapsed, std::chrono::nanoseconds duration) {
  if (duration <= std::chrono::nanoseconds::zero()) return 1.0f;
  return std::min(seconds(elapsed) / seconds(duration), 1.0f);
}

// Both checks run before anything is built, so a renderer exists only for a sprite that has glyphs
// and a resolved position.
RendererResult<std::unique_ptr<GlyphRenderer>> GlyphRenderer::create(metadata::ClockElement element,
                                                                     const base::Clock& clock) {
  const auto* sprite = std::get_if<metadata::Sprite>(&element.transform);
  if (sprite == nullptr || !sprite->glyphs) {
    return std::unexpected(RendererError::other(fmt::format(
        "GlyphRenderer requires Sprite transform with glyphs, got {}", metadata::debug_text(element.transform))));
  }
  const metadata::GlyphPlacement& placement = *sprite->glyphs;
  if (!placement.position) {
    return std::unexpected(RendererError::other(
        fmt::format("Marker '{}' of element '{}' was not resolved", placement.marker, element.id)));
  }
  // sprite and placement point into element, so what the constructor needs is copied out before
  // element is moved away.
  metadata::GlyphPlacement copy = placement;
  metadata::Point position = *placement.position;
  metadata::Expression value = sprite->value_expr;
  return std::unique_ptr<GlyphRenderer>(
      new GlyphRenderer(std::move(element), std::move(copy), position, std::move(value), clock));
}

// The clock is kept as a pointer and read on each update, so it must outlive the renderer.
GlyphRenderer::GlyphRenderer(metadata::ClockElement element, metadata::GlyphPlacement placement,
                             metadata::Point position, metadata::Expression value, const base::Clock& clock)
    : element_(std::move(element)),
      prefix_(std::move(placement.prefix)),
      marker_(std::move(placement.marker)),
      position_(position),
      value_(std::move(value)),
      clock_(&clock) {
  // At the cap of 2^40 ms the duration is about 1.1e18 ns, which still fits the 9.2e18 of a signed
  // 64-bit count.
  if (placement.fade) {
    fade_duration_ = std::chrono::milliseconds(
        static_cast<std::int64_t>(std::min(placement.fade->count(), kLongestFadeMs)));
  }
}

// New resources are gathered in locals and moved into the members only at the end, so an error on
// the way leaves the renderer with its former rectangles, buffers and set.
RendererResult<void> GlyphRenderer::prepare(const ElementPrepareContext& context) {
  std::shared_ptr<const GlyphSet> set;
  {
    // Held while a set is built, so that two renderers of one prefix never build it twice.
    std::lock_guard lock(context.glyph_sets->mutex);
    auto found = context.glyph_sets->sets.find(prefix_);
    if (found != context.glyph_sets->sets.end()) {
      set = found->second;
    } else {
      // A failed build returns before the emplace, so the prefix gets no entry and a later prepare
      // tries again.
      set = OSTREL_TRY(build_glyph_set(prefix_, context));
      context.glyph_sets->sets.emplace(prefix_, set);
    }
  }

  std::vector<GlyphRect> rects;
  std::vector<gpu::Buffer> buffers;
  // The quads are kept per renderer because they depend on its position, while the textures in the
  // set do not.
  for (std::size_t i = 0; i < set->glyphs.size(); ++i) {
    GlyphRect rect = glyph_rect(*set, set->glyphs[i], position_);
    Quad quad = pixel_rect_quad(rect.x, rect.y, rect.width, rect.height, context.window_width, context.window_height);
    auto buffer = context.device.create_buffer_init({fmt::format("{} Glyph {} Vertices", element_.id, i),
                                                     std::as_bytes(std::span(quad)), gpu::BufferUsage::Vertex});
    if (!buffer) return std::unexpected(std::move(buffer.error()));
    rects.push_back(rect);
    buffers.push_back(std::move(*buffer));
  }

  std::optional<FadeResources> fade;
  if (fade_duration_) {
    // Made without contents and with CopyDst, since the quad depends on which two digits are
    // fading and update writes it for each frame of the fade.
    auto vertices = context.device.create_buffer({fmt::format("{} Fade Vertices", element_.id), sizeof(Quad),
                                                  gpu::BufferUsage::Vertex | gpu::BufferUsage::CopyDst, false});
    if (!vertices) return std::unexpected(std::move(vertices.error()));
    auto uniform = context.device.create_buffer({fmt::format("{} Fade Uniform", element_.id), sizeof(FadeUniform),
                                                 gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst, false});
    if (!uniform) return std::unexpected(std::move(uniform.error()));
    auto group = context.device.create_bind_group({fmt::format("{} Fade", element_.id),
                                                   context.pipelines->fade->uniform_layout,
                                                   {{0, gpu::BufferBinding{*uniform, 0, 0}}}});
    if (!group) return std::unexpected(std::move(group.error()));
    fade = FadeResources{context.pipelines->fade, std::move(*vertices), std::move(*uniform), std::move(*group)};
  }

  rects_ = std::move(rects);
  vertex_buffers_ = std::move(buffers);
  fade_resources_ = std::move(fade);
  set_ = std::move(set);
  window_width_ = context.window_width;
  window_height_ = context.window_height;
  // A running fade is dropped but current_ stays, so if the digit is unchanged the next update
  // shows it whole.
  fade_.reset();
  return {};
}

// Advances the fade as well as the digit. With a 500 ms fade, a change from 4 to 5 stores 4 as the
// start and gives progress 0; 250 ms later progress is 0.5, and the first update at or after 500
// ms clears the fade. The first update has no earlier digit, so it shows its digit at once.
RendererResult<void> GlyphRenderer::update(const gpu::Queue& queue, const ClockTime& time, float, float) {
  // Values above 9 show as 9: a value of 12 gives digit 9.
  const std::uint32_t digit = std::min<std::uint32_t>(metadata::saturating_u32(value_.evaluate(time)), 9);
  const base::Clock::Monotonic now = clock_->now();
  if (!fade_duration_) {
    fade_.reset();
  } else if (current_ && *current_ != digit) {
    // current_ is still the previous digit here. If a fade is already running, the new one starts
    // from the digit that fade was heading for, not from the mixture on screen.
    fade_ = FadeState{now, *current_};
  } else if (fade_ && now - fade_->start >= *fade_duration_) {
    fade_.reset();
  }
  current_ = digit;

  // Before prepare rects_ is empty, so the digit and fade state move on but nothing is written.
  if (!fade_ || !fade_resources_ || fade_->from >= rects_.size() || digit >= rects_.size()) return {};
  const float progress = fade_progress(now - fade_->start, *fade_duration_);
  FadeUniform uniform{rect_floats(rects_[fade_->from]), rect_floats(rects_[digit]), progress, {0, 0, 0}};
  OSTREL_TRY(queue.write_buffer(fade_resources_->uniform, 0, std::as_bytes(std::span(&uniform, 1))));
  // The two digits can differ in width and place, so one quad covering both is drawn; with the
  // quad of either digit alone, the other could be cut off.
  GlyphRect both = union_rect(rects_[fade_->from], rects_[digit]);
  Quad quad = pixel_rect_quad(both.x, both.y, both.width, both.height, window_width_, window_height_);
  OSTREL_TRY(queue.write_buffer(fade_resources_->vertices, 0, std::as_bytes(std::span(quad))));
  last_progress_ = progress;
  return {};
}

// Window area a running fade touches, or nothing when no fade is running. It relies on the state
// left by the last update and does not look at the clock itself.
std::optional<gpu::PixelRect> GlyphRenderer::animated_area() const {
  if (!fade_ || !current_ || fade_->from >= rects_.size() || *current_ >= rects_.size()) return std::nullopt;
  const GlyphRect both = union_rect(rects_[fade_->from], rects_[*current_]);
  auto cut = [](std::int64_t value, std::uint32_t side) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, side));
  };
  const std::uint32_t left = cut(both.x, window_width_);
  const std::uint32_t top = cut(both.y, window_height_);
  // The sum is made in 64 bits because x plus width may pass the 32-bit range. Edges are cut to
  // the window before the size is taken: x = -5 and width 40 in a window 100 wide give left 0,
  // right 35 and so width 35. As right is not less than left, the unsigned subtraction cannot
  // wrap; an area wholly outside comes out empty.
  const std::uint32_t right = cut(std::int64_t{both.x} + both.width, window_width_);
  const std::uint32_t bottom = cut(std::int64_t{both.y} + both.height, window_height_);
  return gpu::PixelRect{left, top, right - left, bottom - top};
}

// Relies on the caller for the index buffer, and for the pipeline when no fade is drawn. A fade
// binds its own pipeline, which stays bound on return.
void GlyphRenderer::render(gpu::RenderPass& pass, const ClockTime&) {
  if (!set_ || !current_) return;
  if (fade_ && fade_resources_) {
    // The groups lie in rows of ten by starting digit, as build_glyph_set pushes them: from 4 to 5
    // is 4 * 10 + 5 = 45.
    const std::size_t index = std::size_t{fade_->from} * 10 + *current_;
    if (index >= set_->fade_groups.size()) return;
    pass.set_pipeline(fade_resources_->pipeline->pipeline);
    pass.set_vertex_buffer(0, fade_resources_->vertices);
    pass.set_bind_group(0, set_->fade_groups[index]);
    pass.set_bind_group(1, fade_resources_->uniform_group);
    pass.draw_indexed(6, 1, 0, 0, 0);
    return;
  }
  if (*current_ >= set_->glyphs.size() || *current_ >= vertex_buffers_.size()) return;
  pass.set_vertex_buffer(0, vertex_buffers_[*current_]);
  pass.set_bind_group(0, set_->glyphs[*current_].texture.bind_group);
  pass.draw_indexed(6, 1, 0, 0, 0);
}

}  // namespace morvath::renderer::svg::element
