#pragma once
// What a window shows on the X server, and measurements of the message card in it.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

typedef struct _XDisplay Display;

namespace morvath::testing {

struct Screenshot {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, rows from the top

  std::uint32_t at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t{y} * width + x]; }
  // Box (left, top, right, bottom; right and bottom exclusive) of the pixels
  // brighter than dark grey in rows [top, bottom); all 0 when there are none.
  std::array<int, 4> lit_box(int top, int bottom) const;
  // The last row of [top, bottom) holding at least 30 % of the band's largest
  // count of lit pixels: in a line of text, the bottom of the letters that stand
  // on the baseline.
  int baseline_row(int top, int bottom) const;
};

// The window's contents, or nothing when it cannot be read.
std::optional<Screenshot> screenshot(Display* display, unsigned long window);

}  // namespace morvath::testing
