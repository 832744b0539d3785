// A surface for an SDL window. Alone in its file: only programs that open
// windows call it, and only they link the windowing library.
#include <SDL.h>
#include <SDL_vulkan.h>
#include <fmt/format.h>

#include "gpu/instance.hpp"
#include "surface_state.hpp"

namespace gpu {

base::Result<Surface, Error> Instance::create_surface(SDL_Window* window, std::shared_ptr<void> keep_alive) const {
  if (shared_->instance == VK_NULL_HANDLE) {
    return std::unexpected(Error(ErrorKind::Surface, fmt::format("no surface: {}", shared_->unavailable)));
  }
  if (!window) return std::unexpected(Error(ErrorKind::Surface, "no window was given"));
  auto handle = std::make_shared<detail::SurfaceHandle>();
  handle->instance = shared_;
  handle->keep_alive = std::move(keep_alive);
  if (SDL_Vulkan_CreateSurface(window, shared_->instance, &handle->surface) != SDL_TRUE) {
    handle->surface = VK_NULL_HANDLE;
    return std::unexpected(Error(ErrorKind::Surface, fmt::format("SDL_Vulkan_CreateSurface: {}", SDL_GetError())));
  }
  auto impl = std::make_shared<detail::SurfaceImpl>();
  impl->handle = std::move(handle);
  impl->window = window;
  return Surface(std::move(impl));
}

}  // namespace gpu
