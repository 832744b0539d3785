#pragma once
// Areas of a picture made on the processor, shown in a toolkit window without a
// GPU swap chain: each area is copied into the window system's own image of the
// window and only those areas are shown. Where the X server shares memory with
// this process (its MIT-SHM extension) the areas are only named to the server,
// not sent; a software GPU driver's own present sends the whole window instead.
#include <cstdint>
#include <span>

#include "base/result.hpp"
#include "platform/error.hpp"
#include "platform/window.hpp"

namespace platform {

struct PixelArea {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PixelArea&) const = default;
};

// The bytes of a 4-byte pixel in memory.
enum class PixelOrder : std::uint8_t { Bgra, Rgba };

// True for a toolkit window on an X server that offers shared-memory images.
bool window_shares_images(const Window& window);

// What one window's image was last given.
struct WindowImageState {
  const void* surface = nullptr;
  const void* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// Makes the window system's image of the window, when the image `state`
// names is not the current one (the first show, or a new window size), and
// touches its memory, so that the next show only copies into it: on X11 a new
// image is a shared segment of fresh pages and a round trip to the server.
// Meant for a wait, while the next picture is still being drawn elsewhere.
// An image that `state` names, which shows a picture, is left alone.
[[nodiscard]] base::Result<void, Error> prepare_window_image(const Window& window, const WindowImageState& state);

// Shows the areas of `pixels` (`size` pixels of 4 bytes in `order`, rows of
// `bytes_per_row` from the top) at the same place in the window; each area is
// clipped to the picture and to the window. The alpha byte is not shown. When
// the window's image is not the one `state` names (the first show, or the
// toolkit made the image afresh for a new window size), it holds nothing yet,
// so the whole picture is shown.
[[nodiscard]] base::Result<void, Error> show_pixel_areas(const Window& window, WindowImageState& state,
                                                         std::span<const std::uint8_t> pixels,
                                                         std::uint32_t bytes_per_row, PhysicalSize size,
                                                         PixelOrder order, std::span<const PixelArea> areas);

}  // namespace platform
