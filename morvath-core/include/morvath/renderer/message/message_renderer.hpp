#pragma once
// The face renderer of the message card: lays the card out whenever the window's
// size changes and copies the finished pixels to the window on every frame.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "morvath/clock_renderer.hpp"
#include "platform/framebuffer.hpp"
#include "platform/window.hpp"

namespace morvath::renderer::message {

class MessageRenderer final : public ClockRenderer {
public:
  // Makes the window's framebuffer and lays the card out at the window's size.
  // Failure: Other "Failed to create the drawing surface: {}".
  [[nodiscard]] static RendererResult<std::unique_ptr<MessageRenderer>> create(
      const std::shared_ptr<platform::Window>& window, std::string title, std::vector<std::string> details);
  // The same on a framebuffer made elsewhere, laid out at `size`.
  static std::unique_ptr<MessageRenderer> create(std::shared_ptr<platform::Framebuffer> presenter,
                                                 platform::PhysicalSize size, std::string title,
                                                 std::vector<std::string> details);

  // Presents the card; the time is not shown. A card that cannot be shown is
  // logged and reported; the next frame tries again.
  [[nodiscard]] RendererResult<void> render(const ClockTime& time) override;
  // Lays the card out again for a new size; 0 by 0 (minimised) keeps the old card.
  void resize(std::uint32_t width, std::uint32_t height) override;
  // The card is re-presented with each clock update; it asks for no frames.
  [[nodiscard]] std::optional<base::Clock::Monotonic> next_frame_time() const override { return std::nullopt; }

  // The card as laid out last (empty when no card image could be made), and its size.
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }
  platform::PhysicalSize layout_size() const { return {width_, height_}; }

private:
  MessageRenderer(std::shared_ptr<platform::Framebuffer> presenter, std::string title, std::vector<std::string> details)
      : presenter_(std::move(presenter)), title_(std::move(title)), details_(std::move(details)) {}
  // Copies the card into the presenter's buffer and presents it.
  [[nodiscard]] RendererResult<void> show();

  std::vector<std::uint32_t> pixels_;
  std::shared_ptr<platform::Framebuffer> presenter_;
  std::string title_;
  std::vector<std::string> details_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

}  // namespace morvath::renderer::message
