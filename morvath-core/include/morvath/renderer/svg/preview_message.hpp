#pragma once
// What the SVG face's worker threads hand to the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "morvath/renderer/svg/element/element_renderer.hpp"
#include "morvath/svg/image.hpp"

namespace morvath::renderer::svg {

// The preview worker's result: the background at a third of the window size, the
// prepared element renderers and the face's size fitted into the window.
struct Preview {
  morvath::svg::Image image;
  std::vector<std::unique_ptr<element::ElementRenderer>> renderers;
  std::uint32_t fitted_width = 0;
  std::uint32_t fitted_height = 0;
};
// The background at full window size.
struct FullSize {
  morvath::svg::Image image;
};

// A preview, a full-size background, or an error text.
using PreviewMessage = std::variant<Preview, FullSize, std::string>;

}  // namespace morvath::renderer::svg
