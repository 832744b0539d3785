/*
 * Turns clock content into a renderer and decides when it draws. SVG content goes through prepare,
 * which normally leaves a preparation for render to poll; the other kinds go straight to finish,
 * which stores the renderer or swaps in a message card for certain errors. While preparation_ is
 * set there is no renderer, so a new size waits in pending_resize_. Once a renderer exists, render
 * leads to render_frame, which weighs the next clock update against the renderer's own frame time
 * to draw or skip.
 */
#include "morvath/view.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>

#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "morvath/timing.hpp"

namespace morvath {
namespace {

constexpr std::string_view kViewLog = "morvath_core::view";
constexpr std::string_view kSvgTarget = "morvath_core::renderer::svg::renderer";

// An SVG face file's text from the caller's reader.
RendererResult<std::string> read_svg_file(const std::string& path, const ReadFile& read_file) {
  base::log::info(kSvgTarget, "Loading SVG file: {}", path);
  auto read = read_file(path);
  if (!read) return std::unexpected(RendererError::other(fmt::format("Failed to load SVG: {}", read.error().message)));
  base::log::info(kSvgTarget, "SVG loaded: {} bytes", read->size());
  return std::move(*read);
}

}  // namespace

// 13:05:09 is 47109 seconds and gives 1, 5, 9 and 1, the last being the half of the day. Hours run
// from 0 to 11, so noon and midnight both give hour 0.
ClockTime clock_time_from_seconds(std::uint64_t s) {
  return ClockTime{static_cast<std::uint32_t>(s / 3600 % 12), static_cast<std::uint32_t>(s / 60 % 60),
                   static_cast<std::uint32_t>(s % 60), static_cast<std::uint32_t>(s / 43200 % 2)};
}

std::uint64_t local_seconds_since_midnight(base::Clock::Wall wall) {
  std::time_t t = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  // A time that cannot be converted counts as midnight.
  if (localtime_r(&t, &local) == nullptr) return 0;
  // tm_sec can be 60 in a leap second; the cap keeps the sum within the same minute.
  return static_cast<std::uint64_t>(local.tm_hour) * 3600 + static_cast<std::uint64_t>(local.tm_min) * 60 +
         static_cast<std::uint64_t>(std::min(local.tm_sec, 59));
}

// The first clock update is due at once. start_ copies next_clock_update_, so the class must
// declare next_clock_update_ ahead of it.
View::View(const base::Clock& clock, std::uint64_t update_interval_ms, bool always_render)
    : clock_(&clock),
      next_clock_update_(clock.now()),
      start_(next_clock_update_),
      update_interval_ms_(update_interval_ms),
      always_render_(always_render) {}

RendererResult<View> View::create(const Content& content, std::shared_ptr<platform::Window> window,
                                  const Settings& settings, std::uint64_t update_interval_ms, const base::Clock& clock,
                                  const RendererFactories& factories, const ReadFile& read_file) {
  const ContentKind kind = content.kind();
  // Made before any factory runs, so the logged time to the first frame includes reading the face
  // and creating its renderer. Swf and native content draw on every render call; other kinds
  // follow the schedule.
  View view(clock, update_interval_ms, kind == ContentKind::Swf || kind == ContentKind::Native);
  return std::visit(
      base::Overloaded{
          [&](const content::SwfFile& file) {
            return std::move(view).finish(factories.swf(SwfInput(file.path), window, settings, factories.run_end),
                                          window, factories);
          },
          [&](const content::SwfBytes& movie) {
            return std::move(view).finish(factories.swf(SwfInput(movie.bytes), window, settings, factories.run_end),
                                          window, factories);
          },
          [&](const content::SvgFile& file) -> RendererResult<View> {
            std::string text = OSTREL_TRY(read_svg_file(file.path, read_file));
            // Lets naming_face add the file to later errors. Inline SVG text leaves the path
            // empty.
            view.face_path_ = file.path;
            return std::move(view).prepare(std::move(text), window, settings, factories);
          },
          [&](const content::SvgText& svg) { return std::move(view).prepare(svg.text, window, settings, factories); },
          [&](const content::LottieFile&) {
            return std::move(view).finish(std::unexpected(RendererError::other("Lottie format not yet implemented")),
                                          window, factories);
          },
          [&](const content::Native& native) {
            return std::move(view).finish(native.factory(window, settings), window, factories);
          }},
      content.face);
}

RendererResult<View> View::prepare(std::string svg_text, const std::shared_ptr<platform::Window>& window,
                                   const Settings& settings, const RendererFactories& factories) && {
  // The preparation is stored rather than awaited. A failure at this point goes through finish
  // like a failed renderer, so it can still end in a message card.
  auto preparation = factories.svg(std::move(svg_text), settings, window);
  if (!preparation)
    return std::move(*this).finish(std::unexpected(naming_face(std::move(preparation.error()))), window, factories);
  preparation_ = std::move(*preparation);
  return std::move(*this);
}

RendererResult<View> View::finish(RendererResult<std::unique_ptr<ClockRenderer>> made,
                                  const std::shared_ptr<platform::Window>& window,
                                  const RendererFactories& factories) && {
  if (!made && made.error().kind == RendererError::Kind::NoAdapter) {
    base::log::error(kViewLog, "No GPU, showing a message instead of the clock: {}", made.error().message);
    made = factories.message(window, std::string(kNoGpuTitle),
                             {std::string(kNoGpuDetail1), std::string(kNoGpuDetail2)});
    // The card replaces content that may have asked for constant drawing; it needs to be drawn
    // only on the schedule.
    always_render_ = false;
  } else if (!made && made.error().kind == RendererError::Kind::Unreadable) {
    // Ending the run would leave the screen to the desktop with the reason
    // only in the log; the user is told on the screen instead.
    base::log::error(kViewLog, "Face unreadable, showing a message instead of the clock: {}", made.error().message);
    made = factories.message(window, std::string(kUnreadableFaceTitle),
                             {made.error().message, std::string(kUnreadableFaceDetail)});
    always_render_ = false;
  }
  // Errors of other kinds, or a failure to make the message card itself, go back to the caller
  // here.
  renderer_ = OSTREL_TRY(std::move(made));
  return std::move(*this);
}

// Only errors of kind Other get the path added; the rest pass through unchanged.
RendererError View::naming_face(RendererError error) const {
  if (face_path_.empty() || error.kind != RendererError::Kind::Other) return error;
  return error.within(face_path_);
}

// Has a value only while a face is being prepared.
std::optional<View::Instant> View::last_indicator_frame() const {
  return preparation_ ? preparation_->last_indicator_frame() : std::nullopt;
}

void View::resize(std::uint32_t width, std::uint32_t height) {
  if (preparation_) {
    // Only the latest size is kept, and render applies it once the renderer arrives.
    pending_resize_ = std::pair(width, height);
  } else if (renderer_) {
    renderer_->resize(width, height);
  }
}

RendererResult<void> View::render() {
  if (preparation_) {
    auto polled = preparation_->poll();
    // Not ready counts as success, so the caller simply calls again later.
    if (std::holds_alternative<FacePreparation::NotReady>(polled)) return {};
    if (auto* error = std::get_if<RendererError>(&polled)) {
      RendererError named = naming_face(std::move(*error));
      base::log::error(kViewLog, "Renderer preparation failed: {}", named.message);
      return std::unexpected(std::move(named));
    }
    renderer_ = std::move(std::get<std::unique_ptr<ClockRenderer>>(polled));
    // From here on resize reaches the renderer directly and render no longer polls.
    preparation_.reset();
    if (pending_resize_) {
      auto [width, height] = *pending_resize_;
      pending_resize_.reset();
      if (renderer_) renderer_->resize(width, height);
    }
  }
  render_frame();
  return {};
}

bool View::shows_background_first() const {
  return renderer_ && !first_frame_rendered_ && renderer_->shows_background_first();
}

void View::draw_background() {
  if (shows_background_first()) renderer_->draw_background();
}

// The delay is worked out from wall time but added to the monotonic reading. With an interval of
// 1000 ms and a wall clock 300 ms past the second, the update falls 705 ms later.
void View::recompute_next_update(Instant now) {
  next_clock_update_ = now + clock_update_delay(wall_milliseconds(clock_->wall_now()), update_interval_ms_);
}

void View::render_frame() {
  if (!renderer_) return;
  Instant now = clock_->now();
  bool due = now >= next_clock_update_;
  bool first = !first_frame_rendered_;
  auto wanted = renderer_->next_frame_time();
  if (always_render_) {
    // Drawing does not depend on the schedule here, but the schedule is still moved forward.
    recompute_next_update(now);
  } else if (!wanted) {
    // Without a frame time of its own, the renderer draws only the first frame and the clock
    // updates.
    if (!due && !first) return;
    recompute_next_update(now);
  } else if (!due && !first) {
    // A frame between two clock updates is drawn once its time has come. next_clock_update_ stays
    // as it is, so animation cannot push the clock update back.
    if (now < *wanted) return;
  } else {
    // The first frame or a due clock update is drawn even if the renderer asked for a later time.
    recompute_next_update(now);
  }
  ClockTime time = clock_time_from_seconds(local_seconds_since_midnight(clock_->wall_now()));
  base::log::debug(kViewLog, "Time: {:02}:{:02}:{:02}", time.hour, time.minute, time.second);
  // A frame that could not be drawn has been logged by its renderer where that
  // says more; the schedule goes on and the next frame tries again.
  if (auto drawn = renderer_->render(time); !drawn) {
    base::log::debug(kViewLog, "Frame not drawn: {}", drawn.error().message);
  }
  if (first) {
    first_frame_rendered_ = true;
    base::log::info(kViewLog, "First frame rendered {} after start", format_duration(now - start_));
    base::log::info(kViewLog, "First frame drawn and presented in {}", format_duration(clock_->now() - now));
  }
}

}  // namespace morvath
