#pragma once
// Getting an SVG face on screen in stages that keep the window alive: the main
// thread reads the metadata, sets up the GPU, cuts the clock elements out of the
// drawing and starts a worker; the worker rasterises a small preview of the
// background and prepares the element renderers; meanwhile the loading indicator
// turns, until the worker's message makes the running SvgClockRenderer.
#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "base/result.hpp"
#include "gpu/device.hpp"
#include "gpu/surface.hpp"
#include "morvath/clock_renderer.hpp"
#include "morvath/metadata/clock_element.hpp"
#include "morvath/renderer/svg/channel.hpp"
#include "morvath/renderer/svg/loading_indicator.hpp"
#include "morvath/renderer/svg/pipelines.hpp"
#include "morvath/renderer/svg/preview_message.hpp"
#include "morvath/renderer/svg/workers.hpp"
#include "morvath/renderer_factories.hpp"
#include "morvath/settings.hpp"
#include "morvath/svg/drawing.hpp"
#include "morvath/timing.hpp"
#include "platform/window.hpp"

namespace morvath::renderer::svg {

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
BackgroundSvg make_background_svg(const std::string& face_svg, std::span<const metadata::ClockElement> elements,
                                  std::span<const std::string> hidden);
// Half the third and fourth numbers of the first viewBox; (300, 300) without one.
std::pair<float, float> view_box_centre(std::string_view svg);

// The drawing's size scaled to fit the window, in whole pixels.
std::pair<std::uint32_t, std::uint32_t> fitted_size(const morvath::svg::Drawing& drawing, std::uint32_t width,
                                                    std::uint32_t height);

// Parses the face and prepares one renderer per element, in order; the first
// failure is the result. `stop` ends the work early when the result is no longer wanted.
base::Result<std::vector<std::unique_ptr<element::ElementRenderer>>, std::string> create_element_renderers(
    const std::string& face_svg, std::span<const metadata::ClockElement> elements, const gpu::Device& device,
    const gpu::Queue& queue, const SvgPipelines& pipelines, std::uint32_t width, std::uint32_t height,
    float centre_x, float centre_y, const base::Clock& clock, const std::atomic<bool>* stop = nullptr);

// The device, queue and window surface a face draws with.
struct FaceGpu {
  gpu::Device device;
  gpu::Queue queue;
  std::optional<gpu::Surface> surface;  // none: headless, drawn only through draw_to
  gpu::SurfaceConfiguration configuration;  // its width and height are the window's size
};

class SvgPreparation final : public FacePreparation {
public:
  // Reads the metadata, sets up the GPU for the window and starts the preview worker.
  static base::Result<std::unique_ptr<SvgPreparation>, RendererError> start(
      std::string face_svg, const Settings& settings, const std::shared_ptr<platform::Window>& window,
      const base::Clock& clock = base::SystemClock::instance());
  // The same on a device and surface made by the caller.
  static base::Result<std::unique_ptr<SvgPreparation>, RendererError> start_on(
      std::string face_svg, const Settings& settings, FaceGpu gpu,
      const base::Clock& clock = base::SystemClock::instance());
  ~SvgPreparation() override;

  Poll poll() override;
  std::optional<base::Clock::Monotonic> last_indicator_frame() const override;

  LoadingIndicator& indicator() { return *indicator_; }
  const std::string& background_svg() const { return background_svg_; }
  const std::vector<metadata::ClockElement>& elements() const { return elements_; }

private:
  struct FaceMetadata {
    std::vector<metadata::ClockElement> elements;
    std::vector<std::string> hidden;
  };
  static base::Result<FaceMetadata, RendererError> read_metadata(const std::string& face_svg, const Settings& settings,
                                                                 Timing& timing);
  static base::Result<std::unique_ptr<SvgPreparation>, RendererError> begin(std::string face_svg,
                                                                            FaceMetadata metadata, FaceGpu gpu,
                                                                            Timing timing, const base::Clock& clock);
  SvgPreparation(FaceGpu gpu, const base::Clock& clock, Timing timing);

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
