// The framebuffer of a toolkit window: our own buffer, blitted into the window's
// surface (which converts to the window's pixel format) and shown.
#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <climits>
#include <new>
#include <vector>

#include "platform/framebuffer.hpp"

namespace platform {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

// Drawing goes resize, buffer, present: resize only records the size, buffer allocates the pixels
// and wraps them in a surface, and present copies that surface to the window. A non-null source_
// means that pixels_ is allocated for the current size.
class SdlFramebuffer final : public Framebuffer {
public:
  explicit SdlFramebuffer(std::shared_ptr<Window> window) : window_(std::move(window)) {}

  std::optional<PhysicalSize> size() const override { return size_; }

  base::Result<void, Error> resize(std::uint32_t width, std::uint32_t height) override {
    if (width == 0 || height == 0) {
      return std::unexpected(
          Error{ErrorKind::Framebuffer, fmt::format("cannot size the framebuffer {}x{}: a side is 0", width, height)});
    }
    // SDL takes the sides as int, so a larger value would not survive the casts in buffer().
    if (width > INT32_MAX || height > INT32_MAX) {
      return std::unexpected(
          Error{ErrorKind::Framebuffer,
                fmt::format("cannot size the framebuffer {}x{}: a side is beyond {}", width, height, INT32_MAX)});
    }
    // An unchanged size keeps the pixels and the spans already handed out.
    if (size_ && *size_ == PhysicalSize{width, height}) return {};
    size_ = PhysicalSize{width, height};
    // The pixels are allocated when first borrowed.
    source_.reset();
    pixels_.clear();
    // clear() alone keeps the capacity; this asks for the old memory back before the next
    // allocation.
    pixels_.shrink_to_fit();
    return {};
  }

  base::Result<std::span<std::uint32_t>, Error> buffer() override {
    if (!size_) return std::unexpected(Error{ErrorKind::Framebuffer, "the framebuffer has no size yet"});
    if (!source_) {
      // The row length in bytes is passed to SDL as an int: 536870911 pixels give 2147483644 bytes
      // and fit, one pixel more does not.
      if (std::uint64_t{size_->width} * 4 > INT_MAX) {
        return std::unexpected(
            Error{ErrorKind::Framebuffer, fmt::format("a row of {} pixels is too long to show", size_->width)});
      }
      try {
        pixels_.assign(std::size_t{size_->width} * size_->height, 0);
      } catch (const std::bad_alloc&) {
        return std::unexpected(Error{ErrorKind::Framebuffer,
                                     fmt::format("no memory for a framebuffer of {}x{}", size_->width, size_->height)});
      }
      // The surface borrows the memory of pixels_, so the vector must not reallocate while source_
      // is set. Each pixel is 0x00RRGGBB, with the top byte unused.
      source_.reset(SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), static_cast<int>(size_->width),
                                                       static_cast<int>(size_->height), 32,
                                                       static_cast<int>(size_->width * 4), SDL_PIXELFORMAT_RGB888));
      if (!source_) {
        pixels_.clear();
        return std::unexpected(
            Error{ErrorKind::Framebuffer, fmt::format("cannot wrap the framebuffer: {}", SDL_GetError())});
      }
      SDL_SetSurfaceBlendMode(source_.get(), SDL_BLENDMODE_NONE);
    }
    // The span is valid until a resize to another size or the end of this object.
    return std::span<std::uint32_t>(pixels_);
  }

  base::Result<void, Error> present() override {
    if (!source_) return std::unexpected(Error{ErrorKind::Framebuffer, "the framebuffer has not been drawn"});
    SDL_Window* window = window_->sdl_window();
    // Fetched for each frame, because SDL invalidates the window surface when the window is
    // resized.
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr)
      return std::unexpected(Error{ErrorKind::Framebuffer, fmt::format("no window surface: {}", SDL_GetError())});
    // The blit does not scale: it starts at the top left corner and clips what does not fit.
    if (SDL_BlitSurface(source_.get(), nullptr, target, nullptr) != 0) {
      return std::unexpected(
          Error{ErrorKind::Framebuffer, fmt::format("cannot copy to the window: {}", SDL_GetError())});
    }
    if (SDL_UpdateWindowSurface(window) != 0) {
      return std::unexpected(
          Error{ErrorKind::Framebuffer, fmt::format("cannot update the window: {}", SDL_GetError())});
    }
    return {};
  }

private:
  std::shared_ptr<Window> window_;
  std::optional<PhysicalSize> size_;
  std::vector<std::uint32_t> pixels_;
  // Declared after pixels_, so it is destroyed first and never outlives the memory it points to.
  std::unique_ptr<SDL_Surface, SurfaceDeleter> source_;  // wraps pixels_
};

}  // namespace

base::Result<std::shared_ptr<Framebuffer>, Error> create_framebuffer(std::shared_ptr<Window> window) {
  SDL_Window* toolkit_window = window ? window->sdl_window() : nullptr;
  if (toolkit_window == nullptr)
    return std::unexpected(Error{ErrorKind::Framebuffer, "the window is not a toolkit window"});
  // Asking for the surface here reports an unsuitable window at creation instead of at the first
  // present().
  if (SDL_GetWindowSurface(toolkit_window) == nullptr) {
    return std::unexpected(Error{ErrorKind::Framebuffer, fmt::format("the window has no surface: {}", SDL_GetError())});
  }
  return std::make_shared<SdlFramebuffer>(std::move(window));
}

}  // namespace platform
