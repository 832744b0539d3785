#pragma once
// Getting an SVG face on screen in stages that keep the window alive: the main
// thread reads the face once (metadata, node index, drawing), sets up the GPU,
// cuts the clock elements out of the drawing and starts a worker; the worker rasterises a small preview of the
// background and prepares the element renderers; meanwhile the loading indicator
// turns, until the worker's message makes the running SvgClockRenderer.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "gpu/device.hpp"
#include "gpu/surface.hpp"
#include "morvath/clock_renderer.hpp"
#include "morvath/error.hpp"
#include "morvath/metadata/clock_element.hpp"
#include "morvath/metadata/parser.hpp"
#include "morvath/renderer/svg/channel.hpp"
#include "morvath/renderer/svg/loading_indicator.hpp"
#include "morvath/renderer/svg/pipelines.hpp"
#include "morvath/renderer/svg/preview_message.hpp"
#include "morvath/renderer/svg/workers.hpp"
#include "morvath/renderer_factories.hpp"
#include "morvath/settings.hpp"
#include "morvath/svg/drawing.hpp"
#include "morvath/svg/image.hpp"
#include "morvath/svg/source_index.hpp"
#include "morvath/timing.hpp"
#include "platform/window.hpp"

namespace render::gpu {
class RenderTarget;
}

namespace morvath::renderer::svg {

// A face's SVG read once: its text, the index of its nodes, the rasteriser's
// tree made from them (or why the rasteriser refused the text, which the
// preview worker reports), and the clock metadata. Everything later that needs
// the face (the background, the element renderers, every resize) uses these.
struct FaceDocument {
  std::string text;
  std::shared_ptr<const morvath::svg::SourceIndex> index;
  Result<morvath::svg::Drawing> drawing;
  metadata::FaceMetadata metadata;

  // Broken XML gives "Failed to parse SVG: {}"; a missing marker, or a drawing
  // that does not parse while an element names a marker, the metadata's error.
  [[nodiscard]] static Result<FaceDocument> read(std::string text);
};

// The ids the user's settings hide: those of the "glass" and "seconds" options
// whose setting is explicitly off, in option order.
std::vector<std::string> hidden_option_ids(std::span<const metadata::ClockOption> options, const Settings& settings);
// Every SVG id that element's renderer draws: its own id, then its pivot marker,
// or its ten glyphs and marker, or its ten frames.
std::vector<std::string> element_layer_ids(const metadata::ClockElement& element);
// "{prefix}_0" to "{prefix}_9".
std::vector<std::string> glyph_ids(std::string_view prefix);
std::vector<std::string> collect_layer_ids(std::span<const metadata::ClockElement> elements,
                                           std::span<const std::string> hidden);
// The elements that no option hides.
std::vector<metadata::ClockElement> remove_hidden_elements(std::vector<metadata::ClockElement> elements,
                                                           std::span<const std::string> hidden);

struct BackgroundSvg {
  std::string text;
  float centre_x = 300;  // half the view box
  float centre_y = 300;
};
// The face without what the element renderers draw and what the options hide.
BackgroundSvg make_background_svg(const FaceDocument& face, std::span<const metadata::ClockElement> elements,
                                  std::span<const std::string> hidden);
// Half the third and fourth numbers of the first viewBox; (300, 300) without one.
std::pair<float, float> view_box_centre(std::string_view svg);

// The face at one window size: what the preview worker works out when the face
// starts and the renderer again at every resize.
struct FaceAtSize {
  const morvath::svg::Drawing& background;
  const morvath::svg::Drawing& face;
  const std::string& face_svg;
  const gpu::Device& device;
  const gpu::Queue& queue;
  const SvgPipelines& pipelines;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float centre_x = 300;
  float centre_y = 300;
};

// The background rasterised at a third of the window size (at least 1 by 1) and
// the drawing fitted into the window.
struct SizedBackground {
  std::optional<morvath::svg::Image> preview;  // none when it failed and the resize went on
  std::uint32_t fitted_width = 0;
  std::uint32_t fitted_height = 0;
};

// What a failure does: the preparation stops at the first; a resize logs each
// and goes on with the rest.
enum class OnFailure { Stop, WarnAndGoOn };

// The one routine for a window size: the sized background, handed to
// `background_ready` before anything else is done, then every element renderer
// prepared for the size. Renderers for `create` are made first, one before each
// preparation, and appended to `renderers`; otherwise the renderers there are
// prepared again. `stop` ends the work early when the result is no longer wanted.
[[nodiscard]] RendererResult<void> prepare_for_size(const FaceAtSize& face,
                                                    std::vector<std::unique_ptr<element::ElementRenderer>>& renderers,
                                                    std::span<const metadata::ClockElement> create,
                                                    OnFailure on_failure,
                                                    const std::function<void(SizedBackground&)>& background_ready,
                                                    const base::Clock& clock, const std::atomic<bool>* stop = nullptr);

// The device, queue and window surface a face draws with.
struct FaceGpu {
  gpu::Device device;
  gpu::Queue queue;
  std::optional<gpu::Surface> surface;      // none: headless, drawn only through draw_to
  gpu::SurfaceConfiguration configuration;  // its width and height are the window's size
  // Where the face's frames go instead of the surface (a software driver's
  // window shown through its shared image); none: the surface.
  std::shared_ptr<render::gpu::RenderTarget> window_image;
};

class SvgPreparation final : public FacePreparation {
public:
  // Reads the metadata, sets up the GPU for the window and starts the preview worker.
  [[nodiscard]] static RendererResult<std::unique_ptr<SvgPreparation>> start(
      std::string face_svg, const Settings& settings, const std::shared_ptr<platform::Window>& window,
      const base::Clock& clock = base::SystemClock::instance());
  // The same on a device and surface made by the caller.
  [[nodiscard]] static RendererResult<std::unique_ptr<SvgPreparation>> start_on(
      std::string face_svg, const Settings& settings, FaceGpu gpu,
      const base::Clock& clock = base::SystemClock::instance());
  ~SvgPreparation() override;

  [[nodiscard]] Poll poll() override;
  [[nodiscard]] std::optional<base::Clock::Monotonic> last_indicator_frame() const override;

  LoadingIndicator& indicator() { return *indicator_; }
  const std::string& background_svg() const { return background_svg_; }
  const std::vector<metadata::ClockElement>& elements() const { return elements_; }

private:
  struct ShownFace {
    FaceDocument document;
    std::vector<std::string> hidden;
  };
  [[nodiscard]] static RendererResult<ShownFace> read_face(std::string face_svg, const Settings& settings,
                                                           Timing& timing);
  [[nodiscard]] static RendererResult<std::unique_ptr<SvgPreparation>> begin(
      ShownFace face, FaceGpu gpu, Timing timing, const base::Clock& clock,
      std::optional<LoadingLogo> still = std::nullopt);
  SvgPreparation(FaceGpu gpu, const base::Clock& clock, Timing timing);
  // One loading-indicator frame; one that cannot be drawn is tried again at the next poll.
  void draw_indicator();

  std::optional<Receiver<PreviewMessage>> receiver_;
  std::unique_ptr<LoadingIndicator> indicator_;
  Timing timing_;
  FaceGpu gpu_;
  std::shared_ptr<const SvgPipelines> pipelines_;
  std::string face_svg_;
  std::string background_svg_;
  std::vector<metadata::ClockElement> elements_;
  float centre_x_ = 300;
  float centre_y_ = 300;
  const base::Clock* clock_;
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  Workers workers_;
};

}  // namespace morvath::renderer::svg
