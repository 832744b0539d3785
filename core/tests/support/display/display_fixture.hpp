#pragma once
// A small arena for display-list tests: a stage, movies of a chosen version
// and script kind, and a recording of the AS3 events and AVM1 unloads the
// operations deliver.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/display_object/display_object.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "gc/arena.hpp"
#include "header_movie.hpp"

namespace kestrune::test {

struct DisplayRoot {
  std::optional<DisplayObject> stage;
  std::vector<DisplayObject> kept;
  void trace(gc::Tracer& tracer) const {
    if (stage) stage->trace(tracer);
    for (const auto& object : kept) object.trace(tracer);
  }
};

struct DisplayArena {
  DisplayArena();
  gc::Arena<DisplayRoot> arena;
  std::shared_ptr<const SwfMovie> avm1_movie = header_movie(8, false);
  std::shared_ptr<const SwfMovie> avm2_movie = header_movie(10, true);

  // Runs `f(DisplayContext&)` in one mutation, with recording hooks.
  template <class F>
  void run(F&& f) {
    arena.mutate([&](gc::Mutation& mc, DisplayRoot& root) {
      DisplayContext ctx{mc, *root.stage};
      install_recording_hooks(ctx);
      f(ctx);
    });
  }

  // "<type>:<name>" per AS3 event, "unload:<name>" per AVM1 Unload event.
  std::vector<std::string> events;

private:
  void install_recording_hooks(DisplayContext& ctx);
};

DisplayObject named(DisplayContext& ctx, DisplayObjectKind kind, const std::shared_ptr<const SwfMovie>& movie,
                    std::string_view name);

// An empty clip that plays: each enter-frame step advances it by one.
inline MovieClip playing_clip(DisplayContext& ctx, const std::shared_ptr<const SwfMovie>& movie) {
  const MovieClip clip = MovieClip::new_empty(ctx.mc, movie);
  clip.set_flag(ctx.mc, movie_clip_flags::PLAYING, true);
  return clip;
}

}  // namespace kestrune::test
