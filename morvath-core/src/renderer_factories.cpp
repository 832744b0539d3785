#include "morvath/renderer_factories.hpp"

namespace morvath {

// The engine, the SVG face and the message card are not part of this build yet;
// each maker says so, and the view reports it as a renderer-creation failure.
RendererFactories default_renderer_factories() {
  RendererFactories factories;
  factories.swf = [](const SwfInput&, const RendererFactories::Window&, const Settings&)
      -> std::expected<std::unique_ptr<ClockRenderer>, RendererError> {
    return std::unexpected(RendererError::other("SWF faces cannot be played: this build has no SWF engine"));
  };
  factories.svg = [](std::string, const Settings&, const RendererFactories::Window&)
      -> std::expected<std::unique_ptr<FacePreparation>, RendererError> {
    return std::unexpected(RendererError::other("SVG faces cannot be played: this build has no SVG face renderer"));
  };
  factories.message = [](const RendererFactories::Window&, std::string, std::vector<std::string>)
      -> std::expected<std::unique_ptr<ClockRenderer>, RendererError> {
    return std::unexpected(
        RendererError::other("Failed to create the drawing surface: this build has no message card"));
  };
  return factories;
}

}  // namespace morvath
