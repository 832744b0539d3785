#pragma once
// The makers of the face renderers a view can choose from. Each face kind plugs
// in here; the view picks one by the content's kind and source.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "morvath/clock_renderer.hpp"
#include "morvath/settings.hpp"
#include "platform/window.hpp"

namespace morvath {

// An SVG face being prepared on worker threads. The view polls it on every redraw
// until it gives the running renderer or an error.
class FacePreparation {
public:
  struct NotReady {};
  using Poll = std::variant<NotReady, RendererError, std::unique_ptr<ClockRenderer>>;

  virtual ~FacePreparation() = default;
  // Never blocks; draws a loading-indicator frame itself while not ready.
  [[nodiscard]] virtual Poll poll() = 0;
  // When the loading indicator last drew a frame, if it has.
  [[nodiscard]] virtual std::optional<base::Clock::Monotonic> last_indicator_frame() const = 0;
};

// Asked by a face during engine work that holds the loop for long (a script
// running towards its time limit): hands the window the input waiting for it
// and answers whether the run must end. Empty: the face cannot ask.
using RunEndCheck = std::function<bool()>;

// An SWF movie to play: a file path or bytes that live for the whole run.
using SwfInput = std::variant<std::string, std::span<const std::uint8_t>>;

struct RendererFactories {
  using Window = std::shared_ptr<platform::Window>;

  std::function<RendererResult<std::unique_ptr<ClockRenderer>>(const SwfInput& movie, const Window& window,
                                                               const Settings& settings, const RunEndCheck& run_end)>
      swf;
  std::function<RendererResult<std::unique_ptr<FacePreparation>>(std::string svg_text, const Settings& settings,
                                                                 const Window& window)>
      svg;
  // The card shown in place of the clock when there is no graphics adapter.
  std::function<RendererResult<std::unique_ptr<ClockRenderer>>(const Window& window, std::string title,
                                                               std::vector<std::string> details)>
      message;
  // Given to the SWF face; the App fills it in for the run it drives.
  RunEndCheck run_end;
};

// The renderers this build has.
RendererFactories default_renderer_factories();

}  // namespace morvath
