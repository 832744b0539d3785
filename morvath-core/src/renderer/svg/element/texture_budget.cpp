/*
 * Adds up the bytes of textures about to be made and refuses one that would pass the limit,
 * without a lock even when several threads ask at once.
 */
#include "morvath/renderer/svg/element/texture_budget.hpp"

#include <fmt/format.h>

namespace morvath::renderer::svg::element {

RendererResult<void> TextureBudget::take(std::uint32_t width, std::uint32_t height, std::string_view label) {
  // Two 32-bit sides multiply without overflow; the four bytes a pixel could not.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  // A request too large to count becomes limit_ + 1, which the check below always refuses.
  const std::uint64_t bytes = pixels > limit_ / 4 ? limit_ + 1 : pixels * 4;
  std::uint64_t used = used_.load(std::memory_order_relaxed);
  do {
    // used does not pass limit_, so the subtraction cannot wrap, as adding bytes to used might. If
    // another thread changes the total first, the exchange reloads used and this check runs again.
    if (bytes > limit_ - used) {
      return std::unexpected(RendererError::other(fmt::format(
          "The face's element textures need more than {} MiB (at \"{}\"); it is not played", limit_ >> 20, label)));
    }
  } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
  return {};
}

}  // namespace morvath::renderer::svg::element
