#pragma once
// What the SVG face's worker threads hand to the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "morvath/renderer/svg/element/element_renderer.hpp"
#include "morvath/renderer_error.hpp"
#include "morvath/svg/drawing.hpp"
#include "morvath/svg/image.hpp"

namespace morvath::renderer::svg {

// The preview worker's result: the background at a third of the window size, the
// prepared element renderers, the face's size fitted into the window, and the
// drawings of the face and of its background, which the renderer keeps for
// every resize.
struct Preview {
  morvath::svg::Image image;
  std::vector<std::unique_ptr<element::ElementRenderer>> renderers;
  std::uint32_t fitted_width = 0;
  std::uint32_t fitted_height = 0;
  morvath::svg::Drawing face;
  morvath::svg::Drawing background;
};
// The background at full window size.
struct FullSize {
  morvath::svg::Image image;
};

// A preview, a full-size background, or why there is none.
using PreviewMessage = std::variant<Preview, FullSize, RendererError>;

}  // namespace morvath::renderer::svg
