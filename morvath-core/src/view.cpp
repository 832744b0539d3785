#include "morvath/view.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "base/log.hpp"
#include "morvath/timing.hpp"

namespace morvath {
namespace {

constexpr std::string_view kTarget = "morvath_core::view";
constexpr std::string_view kSvgTarget = "morvath_core::renderer::svg::renderer";

std::expected<std::string, std::string> read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(std::string(std::strerror(errno)));
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::unexpected(std::string(std::strerror(errno)));
  return buffer.str();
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

std::expected<View, RendererError> View::create(const Content& content, std::shared_ptr<platform::Window> window,
                                                const Settings& settings, std::uint64_t update_interval_ms,
                                                const base::Clock& clock, const RendererFactories& factories) {
  View view(clock, update_interval_ms, content.kind == ContentKind::Swf || content.kind == ContentKind::Native);
  std::expected<std::unique_ptr<ClockRenderer>, RendererError> made =
      std::unexpected(RendererError::other("no renderer"));
  if (const auto* native = std::get_if<source::Native>(&content.source)) {
    made = native->factory(window, settings);
  } else if (content.kind == ContentKind::Swf) {
    if (const auto* file = std::get_if<source::File>(&content.source)) {
      made = factories.swf(SwfInput(file->path), window, settings);
    } else if (const auto* bytes = std::get_if<source::Bytes>(&content.source)) {
      made = factories.swf(SwfInput(bytes->bytes), window, settings);
    } else {
      made = std::unexpected(RendererError::other("SWF content cannot be loaded from a string"));
    }
  } else if (content.kind == ContentKind::Lottie) {
    made = std::unexpected(RendererError::other("Lottie format not yet implemented"));
  } else if (content.kind == ContentKind::Native) {
    made = std::unexpected(RendererError::other("A native face is created before this point"));
  } else {
    std::expected<std::string, RendererError> text = std::unexpected(RendererError::other(""));
    if (const auto* file = std::get_if<source::File>(&content.source)) {
      base::log::info(kSvgTarget, "Loading SVG file: {}", file->path);
      auto read = read_text_file(file->path);
      if (read) {
        base::log::info(kSvgTarget, "SVG loaded: {} bytes", read->size());
        text = std::move(*read);
      } else {
        text = std::unexpected(RendererError::other(fmt::format("Failed to load SVG: {}", read.error())));
      }
    } else if (const auto* owned = std::get_if<source::Text>(&content.source)) {
      text = owned->text;
    } else {
      text = std::unexpected(RendererError::other("SVG content cannot be loaded from raw bytes"));
    }
    if (!text) return std::unexpected(text.error());
    auto preparation = factories.svg(std::move(*text), settings, window);
    if (!preparation) {
      made = std::unexpected(preparation.error());
    } else {
      view.preparation_ = std::move(*preparation);
      return view;
    }
  }
  if (!made && made.error().kind == RendererError::Kind::NoAdapter) {
    base::log::error(kTarget, "No GPU, showing a message instead of the clock: {}", made.error().message);
    made = factories.message(window, std::string(kNoGpuTitle),
                             {std::string(kNoGpuDetail1), std::string(kNoGpuDetail2)});
    view.always_render_ = false;
  }
  if (!made) return std::unexpected(made.error());
  view.renderer_ = std::move(*made);
  return view;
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

std::expected<void, std::string> View::render() {
  if (preparation_) {
    auto polled = preparation_->poll();
    if (std::holds_alternative<FacePreparation::NotReady>(polled)) return {};
    if (auto* error = std::get_if<std::string>(&polled)) {
      base::log::error(kTarget, "Renderer preparation failed: {}", *error);
      return std::unexpected(std::move(*error));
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
  renderer_->render(time);
  if (first) {
    first_frame_rendered_ = true;
    base::log::info(kTarget, "First frame rendered {} after start", format_duration(now - start_));
  }
}

}  // namespace morvath
