#pragma once
// A Sprite element with glyphs: the digit for the value drawn with one of ten
// glyph groups "{prefix}_0" to "{prefix}_9", cut out tightly and centred on a
// marker, with an optional cross-fade from the old digit to the new one.
#include <chrono>
#include <optional>
#include <vector>

#include "base/clock.hpp"
#include "morvath/renderer/svg/element/element_renderer.hpp"
#include "morvath/renderer/svg/element/glyph_set.hpp"

namespace morvath::renderer::svg::element {

// The Fade uniform of the fade shader (48 bytes by the uniform layout rules).
struct FadeUniform {
  std::array<float, 4> from_rect;
  std::array<float, 4> to_rect;
  float progress;
  std::array<float, 3> padding;
};
static_assert(sizeof(FadeUniform) == 48);

// How far a fade of `duration` has come after `elapsed`: 0 to 1; a zero duration gives 1.
float fade_progress(std::chrono::nanoseconds elapsed, std::chrono::nanoseconds duration);

class GlyphRenderer final : public ElementRenderer {
public:
  [[nodiscard]] static RendererResult<std::unique_ptr<GlyphRenderer>> create(
      metadata::ClockElement element, const base::Clock& clock = base::SystemClock::instance());

  [[nodiscard]] RendererResult<void> prepare(const ElementPrepareContext& context) override;
  [[nodiscard]] RendererResult<void> update(const gpu::Queue& queue, const ClockTime& time, float centre_x,
                                            float centre_y) override;
  void render(gpu::RenderPass& pass, const ClockTime& time) override;
  bool is_animating() const override { return fade_.has_value(); }
  // While a fade runs: the rectangle of the two glyphs it blends.
  std::optional<gpu::PixelRect> animated_area() const override;
  std::uint8_t pipeline_kind() const override { return static_cast<std::uint8_t>(PipelineKind::Static); }

  struct FadeState {
    base::Clock::Monotonic start;
    std::uint32_t from = 0;
  };
  std::optional<std::uint32_t> current_digit() const { return current_; }
  const std::optional<FadeState>& fade() const { return fade_; }
  // The progress written by the last update during a fade.
  std::optional<float> last_progress() const { return last_progress_; }
  const std::vector<GlyphRect>& rects() const { return rects_; }
  const std::shared_ptr<const GlyphSet>& glyph_set() const { return set_; }

private:
  GlyphRenderer(metadata::ClockElement element, metadata::GlyphPlacement placement, metadata::Point position,
                metadata::Expression value, const base::Clock& clock);

  struct FadeResources {
    std::shared_ptr<const FadePipeline> pipeline;
    gpu::Buffer vertices;
    gpu::Buffer uniform;
    gpu::BindGroup uniform_group;
  };

  metadata::ClockElement element_;
  std::string prefix_;
  std::string marker_;
  metadata::Point position_;
  std::optional<std::chrono::nanoseconds> fade_duration_;
  metadata::Expression value_;
  const base::Clock* clock_;
  std::vector<GlyphRect> rects_;
  std::vector<gpu::Buffer> vertex_buffers_;
  std::optional<std::uint32_t> current_;
  std::optional<FadeState> fade_;
  std::shared_ptr<const GlyphSet> set_;
  std::optional<FadeResources> fade_resources_;
  std::uint32_t window_width_ = 0;
  std::uint32_t window_height_ = 0;
  std::optional<float> last_progress_;
};

}  // namespace morvath::renderer::svg::element
