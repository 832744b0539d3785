#include "morvath/view.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "morvath/timing.hpp"

namespace morvath {
namespace {

constexpr std::string_view kTarget = "morvath_core::view";
constexpr std::string_view kSvgTarget = "morvath_core::renderer::svg::renderer";

// The SVG face's text: the file's contents from the caller's reader, or the text itself.
RendererResult<std::string> svg_text(const ContentSource& source, const ReadFile& read_file) {
  if (const auto* file = std::get_if<source::File>(&source)) {
    base::log::info(kSvgTarget, "Loading SVG file: {}", file->path);
    auto read = read_file(file->path);
    if (!read) return std::unexpected(RendererError::other(fmt::format("Failed to load SVG: {}", read.error())));
    base::log::info(kSvgTarget, "SVG loaded: {} bytes", read->size());
    return std::move(*read);
  }
  if (const auto* owned = std::get_if<source::Text>(&source)) return owned->text;
  return std::unexpected(RendererError::other("SVG content cannot be loaded from raw bytes"));
}

}  // namespace

std::chrono::milliseconds clock_update_delay(std::uint64_t wall_ms, std::uint64_t interval_ms) {
  std::uint64_t interval = std::max<std::uint64_t>(interval_ms, 1);
  std::uint64_t delay = interval - wall_ms % interval;
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::min<std::uint64_t>(delay, INT64_MAX / 2))) +
         kClockUpdateSlack;
}

std::uint64_t wall_milliseconds(base::Clock::Wall wall) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

ClockTime clock_time_from_seconds(std::uint64_t s) {
  return ClockTime{static_cast<std::uint32_t>(s / 3600 % 12), static_cast<std::uint32_t>(s / 60 % 60),
                   static_cast<std::uint32_t>(s % 60), static_cast<std::uint32_t>(s / 43200 % 2)};
}

std::uint64_t local_seconds_since_midnight(base::Clock::Wall wall) {
  std::time_t t = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0;
  return static_cast<std::uint64_t>(local.tm_hour) * 3600 + static_cast<std::uint64_t>(local.tm_min) * 60 +
         static_cast<std::uint64_t>(std::min(local.tm_sec, 59));
}

View::View(const base::Clock& clock, std::uint64_t update_interval_ms, bool always_render)
    : clock_(&clock),
      next_clock_update_(clock.now()),
      start_(next_clock_update_),
      update_interval_ms_(update_interval_ms),
      always_render_(always_render) {}

RendererResult<std::unique_ptr<ClockRenderer>> View::make_renderer(const Content& content,
                                                                   const std::shared_ptr<platform::Window>& window,
                                                                   const Settings& settings,
                                                                   const RendererFactories& factories) {
  if (const auto* native = std::get_if<source::Native>(&content.source)) return native->factory(window, settings);
  switch (content.kind) {
    case ContentKind::Swf:
      if (const auto* file = std::get_if<source::File>(&content.source)) {
        return factories.swf(SwfInput(file->path), window, settings, factories.run_end);
      }
      if (const auto* bytes = std::get_if<source::Bytes>(&content.source)) {
        return factories.swf(SwfInput(bytes->bytes), window, settings, factories.run_end);
      }
      return std::unexpected(RendererError::other("SWF content cannot be loaded from a string"));
    case ContentKind::Lottie:
      return std::unexpected(RendererError::other("Lottie format not yet implemented"));
    case ContentKind::Native:
      return std::unexpected(RendererError::other("A native face is created before this point"));
    case ContentKind::Svg:
      break;
  }
  base::fatal("an SVG face has no renderer of its own: it is prepared");
}

RendererResult<View> View::create(const Content& content, std::shared_ptr<platform::Window> window,
                                  const Settings& settings, std::uint64_t update_interval_ms, const base::Clock& clock,
                                  const RendererFactories& factories, const ReadFile& read_file) {
  View view(clock, update_interval_ms, content.kind == ContentKind::Swf || content.kind == ContentKind::Native);
  RendererResult<std::unique_ptr<ClockRenderer>> made = std::unexpected(RendererError::other("no renderer"));
  if (content.kind == ContentKind::Svg && !std::holds_alternative<source::Native>(content.source)) {
    std::string text = OSTREL_TRY(svg_text(content.source, read_file));
    if (const auto* file = std::get_if<source::File>(&content.source)) view.face_path_ = file->path;
    auto preparation = factories.svg(std::move(text), settings, window);
    if (preparation) {
      view.preparation_ = std::move(*preparation);
      return view;
    }
    made = std::unexpected(view.naming_face(std::move(preparation.error())));
  } else {
    made = make_renderer(content, window, settings, factories);
  }
  if (!made && made.error().kind == RendererError::Kind::NoAdapter) {
    base::log::error(kTarget, "No GPU, showing a message instead of the clock: {}", made.error().message);
    made = factories.message(window, std::string(kNoGpuTitle),
                             {std::string(kNoGpuDetail1), std::string(kNoGpuDetail2)});
    view.always_render_ = false;
  }
  view.renderer_ = OSTREL_TRY(std::move(made));
  return view;
}

RendererError View::naming_face(RendererError error) const {
  if (face_path_.empty() || error.kind != RendererError::Kind::Other) return error;
  return error.within(face_path_);
}

std::optional<View::Instant> View::last_indicator_frame() const {
  return preparation_ ? preparation_->last_indicator_frame() : std::nullopt;
}

void View::resize(std::uint32_t width, std::uint32_t height) {
  if (preparation_) {
    pending_resize_ = std::pair(width, height);
  } else if (renderer_) {
    renderer_->resize(width, height);
  }
}

RendererResult<void> View::render() {
  if (preparation_) {
    auto polled = preparation_->poll();
    if (std::holds_alternative<FacePreparation::NotReady>(polled)) return {};
    if (auto* error = std::get_if<RendererError>(&polled)) {
      RendererError named = naming_face(std::move(*error));
      base::log::error(kTarget, "Renderer preparation failed: {}", named.message);
      return std::unexpected(std::move(named));
    }
    renderer_ = std::move(std::get<std::unique_ptr<ClockRenderer>>(polled));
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
    recompute_next_update(now);
  } else if (!wanted) {
    if (!due && !first) return;
    recompute_next_update(now);
  } else if (!due && !first) {
    if (now < *wanted) return;
  } else {
    recompute_next_update(now);
  }
  ClockTime time = clock_time_from_seconds(local_seconds_since_midnight(clock_->wall_now()));
  base::log::debug(kTarget, "Time: {:02}:{:02}:{:02}", time.hour, time.minute, time.second);
  // A frame that could not be drawn has been logged by its renderer where that
  // says more; the schedule goes on and the next frame tries again.
  if (auto drawn = renderer_->render(time); !drawn) {
    base::log::debug(kTarget, "Frame not drawn: {}", drawn.error().message);
  }
  if (first) {
    first_frame_rendered_ = true;
    base::log::info(kTarget, "First frame rendered {} after start", format_duration(now - start_));
  }
}

}  // namespace morvath
