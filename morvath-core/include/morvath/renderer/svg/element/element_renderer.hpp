#pragma once
// The renderers of an SVG face's clock elements. A renderer turns its element into
// GPU resources once, when it is prepared (on a worker thread, and again after
// every resize), then on every frame works out from the clock time what to show
// and draws it into the face's render pass (on the main thread).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/clock.hpp"
#include "base/result.hpp"
#include "gpu/command_encoder.hpp"
#include "gpu/device.hpp"
#include "morvath/clock_renderer.hpp"
#include "morvath/metadata/clock_element.hpp"
#include "morvath/renderer/svg/element/texture_budget.hpp"
#include "morvath/renderer/svg/pipelines.hpp"
#include "morvath/svg/drawing.hpp"

namespace morvath::renderer::svg::element {

struct GlyphSet;

// The glyph sets of one preparation, by prefix: renderers of one prefix share one set.
struct GlyphSetCache {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const GlyphSet>> sets;
};

// What every element renderer is prepared with; made anew for each preparation
// and each resize.
struct ElementPrepareContext {
  gpu::Device device;
  gpu::Queue queue;
  const SvgPipelines* pipelines = nullptr;         // borrowed for the preparation
  const std::string* svg_text = nullptr;           // the face's SVG
  const morvath::svg::Drawing* drawing = nullptr;  // parsed from it
  std::shared_ptr<GlyphSetCache> glyph_sets = std::make_shared<GlyphSetCache>();
  std::uint32_t window_width = 0;
  std::uint32_t window_height = 0;
  std::uint32_t fitted_width = 0;  // the face fitted into the window
  std::uint32_t fitted_height = 0;
  float centre_x = 0;  // half the view box
  float centre_y = 0;
  std::shared_ptr<TextureBudget> budget = std::make_shared<TextureBudget>();  // one per context
};

class ElementRenderer {
public:
  virtual ~ElementRenderer() = default;
  // (Re)makes the GPU resources; an error leaves what was not yet replaced.
  [[nodiscard]] virtual RendererResult<void> prepare(const ElementPrepareContext& context) = 0;
  // Works out the state for this time and writes it to GPU buffers. A write that
  // failed is reported; the element then draws with what it showed before.
  [[nodiscard]] virtual RendererResult<void> update(const gpu::Queue& queue, const ClockTime& time, float centre_x,
                                                    float centre_y) = 0;
  // Draws into the pass; the shared quad and the pipeline of pipeline_kind() are set.
  virtual void render(gpu::RenderPass& pass, const ClockTime& time) = 0;
  // True while the renderer needs a frame every 16 ms.
  virtual bool is_animating() const = 0;
  // The window pixels that the frames of an animation can change, cut to the
  // window: a frame that shows the same for every other element only needs
  // those drawn again. None: any of them.
  virtual std::optional<gpu::PixelRect> animated_area() const { return std::nullopt; }
  // Whether the renderer draws into a target of its own first; none of them does.
  virtual bool needs_own_target() const { return false; }
  // The pipeline to set before render(): 0 static, 1 dynamic, 2 fade.
  virtual std::uint8_t pipeline_kind() const = 0;
};

// Takes the context's budget for one texture of the whole fitted face, before
// it is rasterised.
[[nodiscard]] RendererResult<void> take_canvas_texture(const ElementPrepareContext& context, std::string_view label);

// Where the fitted face lies in the window, for textures cropped to a part of it.
struct CanvasPlacement {
  float scale = 1;               // window pixels per canvas unit
  metadata::Point offset{0, 0};  // the fitted face's top-left corner in the window, pixels
  // The quad of an image of width by height pixels whose top-left corner is the
  // canvas point `origin`, on whole window pixels.
  Quad quad(metadata::Point origin, std::uint32_t width, std::uint32_t height,
            const ElementPrepareContext& context) const;
};
CanvasPlacement canvas_placement(const ElementPrepareContext& context);

// The renderer for an element. Visibility elements have none yet. Fades are timed
// by `clock`.
[[nodiscard]] RendererResult<std::unique_ptr<ElementRenderer>> create_element_renderer(
    metadata::ClockElement element, const base::Clock& clock = base::SystemClock::instance());

}  // namespace morvath::renderer::svg::element
