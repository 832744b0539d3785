// Pictures made on the processor go into the toolkit's own image of the window
// (on X11 a shared-memory image where the server offers one), area by area.
#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/window_pixels.hpp"

// Last: the X11 headers define macros with common names.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform {

// Asks the X server behind the window whether it offers the MIT-SHM extension. A window with no
// toolkit window behind it, or one not on X11, gives false rather than an error.
bool window_shares_images(const Window& window) {
  SDL_Window* toolkit_window = window.sdl_window();
  if (toolkit_window == nullptr) return false;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo reads the version to learn which layout of the struct the caller was built
  // with, so it has to be filled in before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(toolkit_window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(info.info.x11.display, "MIT-SHM", &opcode, &event, &error) != 0;
}

namespace {

// Whether pixels of one format are those of the other byte for byte in their
// colours: four bytes each, red, green and blue in the same bytes. The fourth
// byte is alpha in both, or unused by the window, so rows are copied whole
// rather than converted pixel by pixel (the window's usual format against the
// driver's BGRA).
bool colours_share_bytes(Uint32 source, Uint32 target) {
  // The masks alone would not tell how far apart the pixels lie, so the pixel size is checked
  // first; the row copy counts four bytes a pixel on both sides.
  if (SDL_BYTESPERPIXEL(source) != 4 || SDL_BYTESPERPIXEL(target) != 4) return false;
  int bits = 0;
  Uint32 sr = 0, sg = 0, sb = 0, sa = 0, tr = 0, tg = 0, tb = 0, ta = 0;
  if (!SDL_PixelFormatEnumToMasks(source, &bits, &sr, &sg, &sb, &sa) ||
      !SDL_PixelFormatEnumToMasks(target, &bits, &tr, &tg, &tb, &ta)) {
    return false;
  }
  // On a little-endian machine BGRA32 has the red mask 0x00ff0000. A target with the same three
  // colour masks and no alpha (mask 0) matches. RGBA32 has red at 0x000000ff, so against that
  // target it fails and the pixels are converted instead.
  return sr == tr && sg == tg && sb == tb && (ta == 0 || ta == sa);
}

}  // namespace

// Blanks the window's image when it is not the one recorded in the state, and leaves a known image
// untouched. The state is only read here: show_pixel_areas therefore still finds the image new and
// copies the whole picture into it.
base::Result<void, Error> prepare_window_image(const Window& window, const WindowImageState& state) {
  SDL_Window* toolkit_window = window.sdl_window();
  if (toolkit_window == nullptr)
    return std::unexpected(Error{ErrorKind::Framebuffer, "the window is not a toolkit window"});
  SDL_Surface* target = SDL_GetWindowSurface(toolkit_window);
  if (target == nullptr)
    return std::unexpected(Error{ErrorKind::Framebuffer, fmt::format("no window surface: {}", SDL_GetError())});
  // The surface pointer alone is not enough: the pixels or the size behind it may differ from
  // those recorded, so all four values must agree.
  if (target == state.surface && target->pixels == state.pixels && target->w == state.width &&
      target->h == state.height) {
    return {};
  }
  // A surface that needs locking has a valid pixel pointer only between lock and unlock, so the
  // pointer is tested after this.
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0)
    return std::unexpected(Error{ErrorKind::Framebuffer, fmt::format("cannot lock the window: {}", SDL_GetError())});
  if (target->pixels != nullptr && target->h > 0 && target->pitch > 0) {
    // Pitch times height takes in the padding at the end of each row as well as the visible
    // pixels.
    std::memset(target->pixels, 0, static_cast<std::size_t>(target->pitch) * static_cast<std::size_t>(target->h));
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  return {};
}

// Checks that the buffer can hold the picture, copies the wanted areas into the window's image,
// then asks the toolkit to show just those. The state remembers which image was drawn last, so
// pass the same one for the same window each time.
base::Result<void, Error> show_pixel_areas(const Window& window, WindowImageState& state,
                                           std::span<const std::uint8_t> pixels, std::uint32_t bytes_per_row,
                                           PhysicalSize size, PixelOrder order, std::span<const PixelArea> areas) {
  SDL_Window* toolkit_window = window.sdl_window();
  if (toolkit_window == nullptr)
    return std::unexpected(Error{ErrorKind::Framebuffer, "the window is not a toolkit window"});
  // The row length is later handed to SDL as an int, hence the INT_MAX limit. The width is widened
  // to 64 bits before multiplying, as a width of 2^30 times 4 would wrap to 0 in 32 bits.
  if (bytes_per_row > INT_MAX || std::uint64_t{size.width} * 4 > bytes_per_row) {
    return std::unexpected(Error{ErrorKind::Framebuffer,
                                 fmt::format("rows of {} bytes cannot hold {} pixels", bytes_per_row, size.width)});
  }
  // The last row needs no padding after it: a 10x3 picture with rows of 64 bytes needs 64 * 2 + 40
  // = 168 bytes, not 192. A height of 0 is let through first, since height - 1 would wrap.
  if (size.height > 0 && std::uint64_t{bytes_per_row} * (size.height - 1) + std::uint64_t{size.width} * 4 >
                             pixels.size()) {
    return std::unexpected(Error{ErrorKind::Framebuffer,
                                 fmt::format("{} bytes cannot hold a picture of {}x{}", pixels.size(), size.width,
                                             size.height)});
  }
  SDL_Surface* target = SDL_GetWindowSurface(toolkit_window);
  if (target == nullptr)
    return std::unexpected(Error{ErrorKind::Framebuffer, fmt::format("no window surface: {}", SDL_GetError())});
  // The window may have been resized since the picture was made, so only the part that both have
  // in common is copied.
  const std::uint32_t width = std::min<std::uint32_t>(size.width, static_cast<std::uint32_t>(target->w));
  const std::uint32_t height = std::min<std::uint32_t>(size.height, static_cast<std::uint32_t>(target->h));
  const Uint32 source_format = order == PixelOrder::Bgra ? SDL_PIXELFORMAT_BGRA32 : SDL_PIXELFORMAT_RGBA32;
  const int target_bytes = target->format->BytesPerPixel;
  const bool rows_copy_as_they_are = colours_share_bytes(source_format, target->format->format);
  const WindowImageState now{target, target->pixels, target->w, target->h};
  const PixelArea whole{0, 0, width, height};
  // An image not drawn before holds nothing of the earlier pictures, so the areas that changed
  // would not be enough: the whole common part replaces the caller's list.
  if (now.surface != state.surface || now.pixels != state.pixels || now.width != state.width ||
      now.height != state.height) {
    // The span points at a local, which outlives its use because the areas are read only within
    // this call.
    areas = std::span<const PixelArea>(&whole, 1);
  }
  state = now;

  std::vector<SDL_Rect> shown;
  shown.reserve(areas.size());
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0)
    return std::unexpected(Error{ErrorKind::Framebuffer, fmt::format("cannot lock the window: {}", SDL_GetError())});
  for (const PixelArea& area : areas) {
    // This must come before the subtractions below, which are unsigned and would wrap for an area
    // starting past the edge. With a width of 100, an area at x 90 that is 30 wide is cut to 10.
    if (area.x >= width || area.y >= height) continue;
    const std::uint32_t w = std::min(area.width, width - area.x);
    const std::uint32_t h = std::min(area.height, height - area.y);
    if (w == 0 || h == 0) continue;
    // The source has four bytes a pixel, but the target has its own pixel size and row length, so
    // the two offsets are worked out separately.
    const std::uint8_t* from = pixels.data() + std::size_t{area.y} * bytes_per_row + std::size_t{area.x} * 4;
    auto* to = static_cast<std::uint8_t*>(target->pixels) + std::size_t{area.y} * target->pitch +
               std::size_t{area.x} * target_bytes;
    if (rows_copy_as_they_are) {
      // Row by row, because the two row lengths may differ and the area may be narrower than
      // either.
      for (std::uint32_t row = 0; row < h; ++row) {
        std::memcpy(to + std::size_t{row} * target->pitch, from + std::size_t{row} * bytes_per_row,
                    std::size_t{w} * 4);
      }
    } else if (SDL_ConvertPixels(static_cast<int>(w), static_cast<int>(h), source_format, from,
                                 static_cast<int>(bytes_per_row), target->format->format, to, target->pitch) != 0) {
      if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
      // Some areas may have been copied already. Forgetting the image makes the next call copy the
      // whole picture.
      state = {};
      return std::unexpected(
          Error{ErrorKind::Framebuffer, fmt::format("cannot copy to the window: {}", SDL_GetError())});
    }
    shown.push_back({static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(w), static_cast<int>(h)});
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  // With every area empty or outside the window nothing was copied, so there is nothing to show.
  if (shown.empty()) return {};
  if (SDL_UpdateWindowSurfaceRects(toolkit_window, shown.data(), static_cast<int>(shown.size())) != 0) {
    // The pixels were copied but may not have reached the screen, so the next call starts again
    // with the whole picture.
    state = {};
    return std::unexpected(
        Error{ErrorKind::Framebuffer, fmt::format("cannot update the window: {}", SDL_GetError())});
  }
  return {};
}

}  // namespace platform
