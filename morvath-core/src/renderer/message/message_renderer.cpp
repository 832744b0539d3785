/*
 * Shows a title and detail lines as a still card in a window's framebuffer. Painting happens in
 * resize, which keeps the finished pixels, while render only copies them out and presents them. An
 * empty pixel buffer means there is no card: render then succeeds without showing anything, and
 * the next resize to a nonzero size tries to paint again.
 */
#include "morvath/renderer/message/message_renderer.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/log.hpp"
#include "morvath/renderer/message/card_layout.hpp"
#include "morvath/renderer/message/card_painter.hpp"

namespace morvath::renderer::message {
namespace {

constexpr std::string_view kMessageRendererLog = "morvath_core::renderer::message";

}  // namespace

RendererResult<std::unique_ptr<MessageRenderer>> MessageRenderer::create(
    const std::shared_ptr<platform::Window>& window, std::string title, std::vector<std::string> details) {
  auto presenter = platform::create_framebuffer(window);
  if (!presenter) {
    return std::unexpected(
        RendererError::other(fmt::format("Failed to create the drawing surface: {}", presenter.error().message)));
  }
  return create(std::move(*presenter), window->inner_size(), std::move(title), std::move(details));
}

std::unique_ptr<MessageRenderer> MessageRenderer::create(std::shared_ptr<platform::Framebuffer> presenter,
                                                         platform::PhysicalSize size, std::string title,
                                                         std::vector<std::string> details) {
  std::unique_ptr<MessageRenderer> renderer(
      new MessageRenderer(std::move(presenter), std::move(title), std::move(details)));
  // Paints the first card. A failure is only logged, and a zero size paints nothing, so the
  // renderer returned may still have no card.
  renderer->resize(size.width, size.height);
  return renderer;
}

void MessageRenderer::resize(std::uint32_t width, std::uint32_t height) {
  // A zero side leaves the current card and its size as they are.
  if (width == 0 || height == 0) return;
  // A card that could not be made is tried again even at the same size: the
  // failure (memory) may have passed, and the window would otherwise stay blank.
  if (width == width_ && height == height_ && !pixels_.empty()) return;
  platform::PhysicalSize size{width, height};
  if (presenter_->size() != size) {
    if (auto resized = presenter_->resize(width, height); !resized) {
      base::log::warn(kMessageRendererLog, "Could not resize the message surface: {}", resized.error().message);
      // The old size stays recorded, so another call with the refused size gets past the test
      // above and tries again.
      return;
    }
  }
  width_ = width;
  height_ = height;
  auto card = paint_card(width, height, title_, details_);
  if (!card) {
    base::log::warn(kMessageRendererLog, "Could not make the message image: {}", card.error().message);
    // Emptied so that a card of the former size is not shown on the resized surface.
    pixels_.clear();
    return;
  }
  pixels_ = std::move(*card);
  base::log::debug(kMessageRendererLog, "Laid out the message card at {}x{}", width, height);
}

// The time plays no part. A failure is both logged here and returned.
RendererResult<void> MessageRenderer::render(const ClockTime&) {
  if (pixels_.empty()) return {};
  auto shown = show();
  if (!shown) base::log::warn(kMessageRendererLog, "{}", shown.error().message);
  return shown;
}

RendererResult<void> MessageRenderer::show() {
  auto buffer = presenter_->buffer();
  if (!buffer)
    return std::unexpected(RendererError::other(fmt::format("Could not show the message: {}", buffer.error().message)));
  // The copy below writes one word per card pixel, 480000 for 800x600, and must not run past the
  // buffer.
  if (buffer->size() != pixels_.size()) {
    return std::unexpected(RendererError::other(fmt::format(
        "Could not show the message: the surface holds {} pixels, the card {}", buffer->size(), pixels_.size())));
  }
  std::copy(pixels_.begin(), pixels_.end(), buffer->begin());
  if (auto presented = presenter_->present(); !presented) {
    return std::unexpected(
        RendererError::other(fmt::format("Could not show the message: {}", presented.error().message)));
  }
  return {};
}

}  // namespace morvath::renderer::message
