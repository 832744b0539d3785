#include "morvath/renderer_factories.hpp"

#include "base/log.hpp"
#include "morvath/renderer/gpu_context/context.hpp"
#include "morvath/renderer/message/message_renderer.hpp"
#include "morvath/renderer/svg/svg_preparation.hpp"

namespace morvath {
namespace {

constexpr std::string_view kSwfTarget = "morvath_core::renderer::swf::renderer";

base::Result<void, RendererError> probe(gpu::Backends backends) {
  return renderer::gpu_context::probe_adapter(renderer::gpu_context::create_instance(backends));
}

}  // namespace

// The SWF engine is not part of this build yet. Its maker still begins as the
// face will, by asking the GPU for an adapter, so that a machine without one gets
// the message card; with one, it reports that the face cannot be played, and the
// view ends the run. The SVG face prepares itself on worker threads.
RendererFactories default_renderer_factories() {
  RendererFactories factories;
  factories.swf = [](const SwfInput&, const RendererFactories::Window&, const Settings&)
      -> RendererResult<std::unique_ptr<ClockRenderer>> {
    if (auto primary = probe(gpu::Backends::primary()); !primary) {
      base::log::info(kSwfTarget, "No adapter on the primary backends ({}), trying all", primary.error().message);
      OSTREL_TRY(probe(gpu::Backends::all()));
    }
    return std::unexpected(RendererError::other("SWF faces cannot be played: this build has no SWF engine"));
  };
  factories.svg = [](std::string svg_text, const Settings& settings, const RendererFactories::Window& window)
      -> RendererResult<std::unique_ptr<FacePreparation>> {
    auto preparation = renderer::svg::SvgPreparation::start(std::move(svg_text), settings, window);
    if (!preparation) return std::unexpected(std::move(preparation.error()));
    return std::unique_ptr<FacePreparation>(std::move(*preparation));
  };
  factories.message = [](const RendererFactories::Window& window, std::string title, std::vector<std::string> details)
      -> RendererResult<std::unique_ptr<ClockRenderer>> {
    return renderer::message::MessageRenderer::create(window, std::move(title), std::move(details));
  };
  return factories;
}

}  // namespace morvath
