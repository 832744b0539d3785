#pragma once
// A window's picture drawn on the CPU: a buffer of 0x00RRGGBB pixels, rows from
// the top, copied to the window when presented. For what must be shown where no
// GPU can draw.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/result.hpp"
#include "platform/error.hpp"
#include "platform/window.hpp"

namespace platform {

class Framebuffer {
public:
  virtual ~Framebuffer() = default;
  // Nothing until the first resize.
  virtual std::optional<PhysicalSize> size() const = 0;
  // Width and height must be at least 1 and fit in a signed 32-bit number.
  [[nodiscard]] virtual base::Result<void, Error> resize(std::uint32_t width, std::uint32_t height) = 0;
  // Exactly width x height pixels of the current size; kept between presents.
  [[nodiscard]] virtual base::Result<std::span<std::uint32_t>, Error> buffer() = 0;
  // Shows the buffer in the window (clipped to the window where sizes differ).
  [[nodiscard]] virtual base::Result<void, Error> present() = 0;
};

// A framebuffer for a toolkit window, which it keeps alive.
[[nodiscard]] base::Result<std::shared_ptr<Framebuffer>, Error> create_framebuffer(std::shared_ptr<Window> window);

}  // namespace platform
