// The shell with a face that only fills the window with one colour, for the
// display tests: the real faces need the engine or the SVG renderer.
#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "morvath/clock_renderer.hpp"
#include "morvath/content.hpp"
#include "morvath_windows/shell.hpp"

namespace {

class ClearColorRenderer final : public morvath::ClockRenderer {
public:
  explicit ClearColorRenderer(std::shared_ptr<platform::Window> window) : window_(std::move(window)) {}

  morvath::RendererResult<void> render(const morvath::ClockTime&) override {
    SDL_Window* window = window_->sdl_window();
    if (window == nullptr) return std::unexpected(morvath::RendererError::other("no toolkit window"));
    // Asked for at each frame because SDL drops a window's surface when the window changes size.
    // That is also why resize has nothing to do.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return std::unexpected(morvath::RendererError::other(SDL_GetError()));
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x20, 0x60, 0xa0));
    // Filling changes memory only; this call copies it to the window.
    if (SDL_UpdateWindowSurface(window) != 0) return std::unexpected(morvath::RendererError::other(SDL_GetError()));
    return {};
  }
  void resize(std::uint32_t, std::uint32_t) override {}
  // The colour stays the same, so the face asks for no later frame.
  std::optional<base::Clock::Monotonic> next_frame_time() const override { return std::nullopt; }

private:
  std::shared_ptr<platform::Window> window_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  // Two steps: the shell gets a function that makes the content, and the content holds one that
  // makes the renderer once there is a window to draw on.
  return morvath::windows::main(arguments, [] {
    return morvath::Content::native(
        [](const std::shared_ptr<platform::Window>& window,
           const morvath::Settings&) -> morvath::RendererResult<std::unique_ptr<morvath::ClockRenderer>> {
          return std::make_unique<ClearColorRenderer>(window);
        });
  });
}
