/*
 * Turns a captured window into packed 0xRRGGBB pixels and measures the lit areas in it. Both
 * measurements clamp the given rows to the picture and share one brightness test, so they agree on
 * what is lit.
 */
#include "screenshot.hpp"

#include "display_harness.hpp"

#include <algorithm>
#include <climits>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace morvath::testing {
namespace {

// The brightest channel decides: 0x290000 (41) is lit, 0x282828 (40) is not.
bool lit(std::uint32_t pixel) { return std::max({(pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff}) > 40; }

}  // namespace

std::array<int, 4> Screenshot::lit_box(int top, int bottom) const {
  int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
  for (int y = std::max(top, 0); y < std::min<int>(bottom, static_cast<int>(height)); ++y) {
    for (int x = 0; x < static_cast<int>(width); ++x) {
      if (!lit(at(x, y))) continue;
      l = std::min(l, x);
      t = std::min(t, y);
      // One past the pixel, so a single lit pixel at (5, 7) gives {5, 7, 6, 8}.
      r = std::max(r, x + 1);
      b = std::max(b, y + 1);
    }
  }
  if (r < 0) return {0, 0, 0, 0};
  return {l, t, r, b};
}

int Screenshot::baseline_row(int top, int bottom) const {
  std::vector<int> counts;
  for (int y = std::max(top, 0); y < std::min<int>(bottom, static_cast<int>(height)); ++y) {
    int count = 0;
    for (std::uint32_t x = 0; x < width; ++x) count += lit(at(x, y));
    counts.push_back(count);
  }
  int most = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
  if (most == 0) return -1;
  int row = -1;
  for (int i = 0; i < static_cast<int>(counts.size()); ++i) {
    // Whole-number form of 30 %: with a largest count of 50, a row needs 15. Later rows overwrite
    // earlier ones, so the lowest wins.
    if (counts[i] * 10 >= most * 3) row = std::max(top, 0) + i;
  }
  return row;
}

std::optional<Screenshot> screenshot(Display* display, unsigned long window) {
  // Waits until the server has handled this connection's earlier requests, so the capture includes
  // their effect.
  XSync(display, False);
  auto image = capture_window(display, window);
  if (!image) return std::nullopt;
  Screenshot shot;
  shot.width = image->width;
  shot.height = image->height;
  shot.pixels.resize(std::size_t{shot.width} * shot.height);
  for (std::uint32_t y = 0; y < shot.height; ++y) {
    for (std::uint32_t x = 0; x < shot.width; ++x) {
      auto [r, g, b] = image->at(x, y);
      shot.pixels[std::size_t{y} * shot.width + x] = std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
    }
  }
  return shot;
}

}  // namespace morvath::testing
