#pragma once
// Preloading a clip's tag stream into its movie's library, chunk by chunk
// under a PreloadBudget, so that a large movie starts playing while the rest
// of its tags are still being read. Each call goes on where the previous one
// stopped; nested sprites are resumed inside themselves first.
//
// The subsystems that act on some tags at preload (AVM1 init actions and
// script limits, loaders for imported movies, videos, text render settings,
// buttons) are reached through PreloadHooks; an unset hook is a step with
// nothing to do.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/clock.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/movie_clip/preload_budget.hpp"
#include "core/display_object/movie_clip/tag_utils.hpp"
#include "core/display_object/text.hpp"
#include "core/library/movie_library.hpp"
#include "core/runtime/backend/audio.hpp"
#include "core/runtime/backend/navigator.hpp"
#include "swf/definitions/button.hpp"
#include "swf/definitions/font.hpp"
#include "swf/definitions/video.hpp"

namespace kestrune {

struct PreloadContext;

struct PreloadHooks {
  // Runs DoInitAction bytecode at once, with `active` as the clip.
  std::function<void(PreloadContext&, MovieClip active, const SwfSlice& actions)> run_init_action;
  // ScriptLimits: the AVM1 maximum function recursion depth.
  std::function<void(PreloadContext&, std::uint16_t depth)> set_max_recursion_depth;
  // Starts the load of an ImportAssets source for `importer`. The load must
  // mark `wait` finished when it ends, whatever the outcome.
  std::function<void(PreloadContext&, Request request, MovieClip importer, std::shared_ptr<ImportWait> wait)>
      load_asset_movie;
  std::function<void(PreloadContext&, DisplayObject video, const swf::VideoFrame& frame)> preload_video_frame;
  std::function<void(PreloadContext&, DisplayObject text, const TextRenderSettings& settings)> set_render_settings;
  std::function<void(PreloadContext&, DisplayObject button, const swf::DefineButtonCxform& record)> set_button_colors;
  std::function<void(PreloadContext&, DisplayObject button, const swf::DefineButtonSound& record)> set_button_sounds;
};

// What preloading needs of the update context.
struct PreloadContext {
  gc::Mutation& mc;
  Library& library;
  const base::Clock& clock;
  base::Clock::Monotonic update_start;
  AudioBackend* audio = nullptr;  // none: sounds enter the library unregistered
  PreloadHooks hooks = {};
};

namespace movie_clip {

// Nested DefineSprite timelines deeper than this are refused.
inline constexpr std::uint32_t max_sprite_nesting = 8;

// True once the clip's whole tag stream has been preloaded.
bool preload(PreloadContext& ctx, MovieClip clip, PreloadBudget& budget);

// The handler preload gives the tag walk, for one tag body of `clip`'s stream.
tag_utils::Result<tag_utils::ControlFlow> preload_tag(PreloadContext& ctx, MovieClip clip, PreloadBudget& budget,
                                                      swf::read::Reader& body, swf::TagCode code,
                                                      std::uint32_t nesting);

// After every chunk of a clip loaded for an importer: the importer's exports
// whose ids this movie has free enter this movie's library.
void copy_importer_exports(PreloadContext& ctx, const MovieClipShared& shared);

// Registers an export name and, for a clip, its exported_name.
void register_export(PreloadContext& ctx, std::uint16_t id, const wstr::WString& name,
                     const std::shared_ptr<const SwfMovie>& movie);

}  // namespace movie_clip
}  // namespace kestrune
