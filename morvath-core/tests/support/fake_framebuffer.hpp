/*
 * Holds pixels in memory in place of a window's surface. A resize has to succeed before there is a
 * buffer to draw into, and presenting copies that buffer to where a test can read it. The public
 * flags make the next calls fail, and the counters show how often the code under test came by.
 */
#pragma once
// A framebuffer that keeps what was presented, and fails when told.
#include <climits>
#include <vector>

#include "platform/framebuffer.hpp"

namespace morvath::testing {

class FakeFramebuffer final : public platform::Framebuffer {
public:
  std::optional<platform::PhysicalSize> size() const override { return size_; }
  base::Result<void, platform::Error> resize(std::uint32_t width, std::uint32_t height) override {
    // Counted before the checks, so refused attempts are included; presents counts successes only.
    ++resizes;
    if (fail_resize || width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) {
      return std::unexpected(platform::Error{platform::ErrorKind::Framebuffer, "refused size"});
    }
    // Reached only for an accepted size, so a refusal keeps the old size and pixels. An accepted
    // one clears everything to 0, even when the size is the same as before.
    size_ = platform::PhysicalSize{width, height};
    buffer_.assign(std::size_t{width} * height, 0);
    return {};
  }
  base::Result<std::span<std::uint32_t>, platform::Error> buffer() override {
    if (!size_) return std::unexpected(platform::Error{platform::ErrorKind::Framebuffer, "no size"});
    return std::span<std::uint32_t>(buffer_);
  }
  base::Result<void, platform::Error> present() override {
    if (fail_present) return std::unexpected(platform::Error{platform::ErrorKind::Framebuffer, "window gone"});
    // A copy, so drawing into the buffer afterwards does not alter what was last shown.
    presented = buffer_;
    ++presents;
    return {};
  }

  bool fail_resize = false;
  bool fail_present = false;
  int resizes = 0;
  int presents = 0;
  std::vector<std::uint32_t> presented;

private:
  std::optional<platform::PhysicalSize> size_;
  std::vector<std::uint32_t> buffer_;
};

}  // namespace morvath::testing
