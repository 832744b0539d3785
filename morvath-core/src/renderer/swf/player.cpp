#include "morvath/renderer/swf/player.hpp"

#include <fmt/format.h>

#include <filesystem>

#include "base/file.hpp"
#include "base/log.hpp"
#include "core/runtime/backend/audio.hpp"
#include "core/runtime/backend/fs_command.hpp"
#include "core/runtime/backend/navigator.hpp"
#include "core/runtime/backend/storage.hpp"
#include "core/runtime/backend/ui.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "morvath/renderer/swf/unchanged_frame_filter.hpp"
#include "swf/asset_tags.hpp"
#include "swf/container.hpp"
#include "swf/read.hpp"

namespace morvath::renderer::swf {
namespace {

constexpr std::string_view kPlayerLog = "morvath_core::renderer::swf::player";

std::span<const std::uint8_t> as_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Why a movie's top-level tags do not run whole up to their End tag, or none.
std::optional<std::string> tag_stream_damage(std::span<const std::uint8_t> tags) {
  ::swf::read::Reader reader(tags, 0);
  while (!reader.empty()) {
    auto header = reader.read_tag_code_and_length();
    if (!header) return "the movie ends inside a tag's header";
    if (reader.size() < header->length) return "the movie ends inside a tag";
    if (header->code == 0) return std::nullopt;  // End
    (void)reader.read_sub_reader(header->length);
  }
  return "the movie ends before its End tag";
}

// The colour that the first frame's tags give the stage, read ahead so that
// the window can show it before the frame's scripts run. The tag changes
// nothing when the frame then reads it: the stage keeps the first colour it
// is given.
std::optional<::swf::Color> first_frame_background(std::span<const std::uint8_t> tags) {
  constexpr std::uint16_t kShowFrame = 1, kSetBackgroundColor = 9;
  ::swf::read::Reader reader(tags, 0);
  while (!reader.empty()) {
    auto header = reader.read_tag_code_and_length();
    if (!header || reader.size() < header->length || header->code == 0 || header->code == kShowFrame)
      return std::nullopt;
    auto body = reader.read_sub_reader(header->length);
    if (!body) return std::nullopt;
    if (header->code == kSetBackgroundColor) {
      auto record = ::swf::read::read_set_background_color(*body);
      return record ? std::optional(record->color) : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string file_movie_url(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::canonical(path, error);
  if (!error) {
    if (auto url = kestrune::navigator::parse_file_url(canonical.string())) return *url;
  }
  return "file:///" + path;
}

std::string movie_folder(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::canonical(path, error);
  return error ? std::string() : canonical.parent_path().string();
}

Result<kestrune::SwfMovie> load_file(const std::string& path) {
  base::log::info(kPlayerLog, "Loading SWF file: {}", path);
  // No movie the engine plays is larger than its decompressed limit, and a
  // plain (uncompressed) file is its own decompressed size.
  auto bytes = base::read_file_bounded(path, ::swf::read::MAX_DECOMPRESSED_LEN);
  if (!bytes)
    return std::unexpected(Error{ErrorKind::Io, fmt::format("Failed to read SWF: {}", bytes.error().message)});
  // The reader's own text says what ran short, not which file or why: an
  // empty file (a face cut off by a failed copy) and any other file say so.
  if (bytes->empty())
    return std::unexpected(Error{ErrorKind::Movie, fmt::format("Failed to load SWF: {} is empty", path)});
  auto movie = kestrune::SwfMovie::from_data(as_bytes(*bytes), file_movie_url(path));
  if (!movie)
    return std::unexpected(Error{ErrorKind::Movie, fmt::format("Failed to load SWF: {} is not a movie ({})", path,
                                                               movie.error().message())});
  return std::move(*movie);
}

Result<kestrune::SwfMovie> load_embedded(std::span<const std::uint8_t> bytes) {
  base::log::info(kPlayerLog, "Loading embedded SWF: {} bytes", bytes.size());
  auto movie = kestrune::SwfMovie::from_data(bytes, std::string(kEmbeddedMovieUrl));
  if (!movie)
    return std::unexpected(
        Error{ErrorKind::Movie, fmt::format("Failed to load embedded SWF: {}", movie.error().message())});
  // A file given by the user plays as far as it reads; the built-in movie is
  // ours, and one cut short would show only its background.
  if (auto damage = tag_stream_damage(movie->data))
    return std::unexpected(Error{ErrorKind::Movie, fmt::format("Failed to load embedded SWF: {}", *damage)});
  return std::move(*movie);
}

std::vector<std::pair<std::string, std::string>> flash_vars(const Settings& settings) {
  std::vector<std::pair<std::string, std::string>> vars;
  const auto text = [](bool on) { return std::string(on ? "true" : "false"); };
  if (settings.seconds) vars.emplace_back("seconds_visible", text(*settings.seconds));
  if (settings.glass) vars.emplace_back("glass_visible", text(*settings.glass));
  return vars;
}

std::function<bool(std::chrono::nanoseconds running)> script_interrupt(RunEndCheck run_end) {
  if (!run_end) return {};
  return [run_end = std::move(run_end), next = std::chrono::nanoseconds(kAskRunEndAfter),
          last = std::chrono::nanoseconds::zero(), ended = false](std::chrono::nanoseconds running) mutable {
    // A run that must end stays so: every later question is answered at once.
    if (ended) return true;
    // A shorter time than last asked is a new update.
    if (running < last) next = kAskRunEndAfter;
    last = running;
    if (running < next) return false;
    next = running + kAskRunEndEvery;
    ended = run_end();
    return ended;
  };
}

kestrune::PlayerHandle build_player(std::unique_ptr<render::RenderBackend> backend, const Settings& settings,
                                    Viewport viewport, std::shared_ptr<const kestrune::SwfMovie> movie,
                                    const base::Clock& clock, RunEndCheck run_end, UnchangedFrameFilter** filter,
                                    std::unique_ptr<kestrune::NavigatorBackend> navigator) {
  const std::optional<::swf::Color> movie_background =
      movie ? first_frame_background(movie->data) : std::nullopt;
  kestrune::PlayerBuilder builder;
  if (run_end) {
    kestrune::EngineHooks hooks;
    hooks.script_interrupt = script_interrupt(std::move(run_end));
    builder.with_engine_hooks(std::move(hooks));
  }
  auto unchanged = std::make_unique<UnchangedFrameFilter>(std::move(backend));
  if (filter != nullptr) *filter = unchanged.get();
  builder.with_clock(clock)
      .with_render_backend(std::move(unchanged))
      .with_audio(std::make_unique<kestrune::NullAudioBackend>())
      .with_navigator(navigator ? std::move(navigator) : std::make_unique<kestrune::NullNavigatorBackend>())
      .with_storage(std::make_unique<kestrune::MemoryStorageBackend>())
      .with_ui(std::make_unique<kestrune::NullUiBackend>())
      .with_fs_command_provider(std::make_unique<kestrune::NullFsCommandProvider>())
      .with_movie(std::move(movie))
      .with_viewport_dimensions(viewport.width, viewport.height, viewport.scale_factor);
  kestrune::PlayerHandle player = builder.build();
  if (const auto& color = settings.background_color) {
    kestrune::lock_player_or_die(*player)->set_background_color(
        ::swf::Color{color->red, color->green, color->blue, 255});
  } else if (movie_background) {
    kestrune::lock_player_or_die(*player)->set_background_color(movie_background);
  }
  return player;
}

}  // namespace morvath::renderer::swf
