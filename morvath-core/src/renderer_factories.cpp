/*
 * Fills the table of callbacks that create what shows the clock. The SWF and message entries
 * return a renderer, while the SVG entry returns a preparation that has been started. The
 * callbacks capture nothing, so the table does not depend on anything local to this call.
 */
#include "morvath/renderer_factories.hpp"

#include "morvath/renderer/message/message_renderer.hpp"
#include "morvath/renderer/swf/swf_renderer.hpp"
#include "morvath/renderer/svg/svg_preparation.hpp"

namespace morvath {

// The SWF face is played by the engine; the SVG face prepares itself on worker
// threads.
RendererFactories default_renderer_factories() {
  RendererFactories factories;
  factories.swf = [](const SwfInput& movie, const RendererFactories::Window& window, const Settings& settings,
                     const RunEndCheck& run_end) -> RendererResult<std::unique_ptr<ClockRenderer>> {
    // The window GPU and the system clock are chosen here, so SwfRenderer takes both from outside.
    return OSTREL_TRY(renderer::swf::SwfRenderer::create(movie, window, settings, renderer::swf::window_gpu(),
                                                         base::SystemClock::instance(), run_end));
  };
  factories.svg = [](std::string svg_text, const Settings& settings,
                     const RendererFactories::Window& window) -> RendererResult<std::unique_ptr<FacePreparation>> {
    auto preparation = renderer::svg::SvgPreparation::start(std::move(svg_text), settings, window);
    if (!preparation) return std::unexpected(std::move(preparation.error()));
    // On success the caller becomes the owner through the FacePreparation base pointer.
    return std::unique_ptr<FacePreparation>(std::move(*preparation));
  };
  factories.message = [](const RendererFactories::Window& window, std::string title,
                         std::vector<std::string> details) -> RendererResult<std::unique_ptr<ClockRenderer>> {
    return renderer::message::MessageRenderer::create(window, std::move(title), std::move(details));
  };
  return factories;
}

}  // namespace morvath
