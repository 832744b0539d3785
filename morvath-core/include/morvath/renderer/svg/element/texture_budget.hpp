#pragma once
// What the element textures of one face may take together. On the software
// driver a texture is process memory, so a face of many full-window elements
// would otherwise take the machine's memory before it showed anything.
#include <atomic>
#include <cstdint>
#include <string_view>

#include "morvath/renderer_error.hpp"

namespace morvath::renderer::svg::element {

// 256 MiB: a face of a few dozen full-window elements at 1920 by 1080 fits.
inline constexpr std::uint64_t kFaceTextureBudgetBytes = std::uint64_t{256} << 20;

// Counts the bytes of the textures made for one preparation (or one resize);
// shared by the renderers prepared with it, from any thread.
class TextureBudget {
public:
  explicit TextureBudget(std::uint64_t limit = kFaceTextureBudgetBytes) : limit_(limit) {}

  // Takes an RGBA texture of width by height for `label`, or refuses the face
  // when that would pass the budget (nothing is taken then).
  [[nodiscard]] RendererResult<void> take(std::uint32_t width, std::uint32_t height, std::string_view label);
  std::uint64_t used() const { return used_.load(std::memory_order_relaxed); }

private:
  std::uint64_t limit_;
  std::atomic<std::uint64_t> used_{0};
};

}  // namespace morvath::renderer::svg::element
