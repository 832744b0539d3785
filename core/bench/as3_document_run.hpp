// The AS3 benchmark movies: a player of one, its first frame run, and its
// entry point, run() (or the public method `name`) of the document object,
// called inside one update.
#pragma once

#include <filesystem>
#include <optional>

#include <benchmark/benchmark.h>

#include "core/avm2/context.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "preload_fixture.hpp"

namespace kestrune::bench {

// The handle outlives the lock on the player it holds.
struct StartedMovie {
  PlayerHandle handle;
  PoisonMutex<Player>::Guard player;
};

// A player of the movie at `path`, locked, with its first frame run.
// Nothing, with the benchmark skipped, when the movie cannot be read.
inline std::optional<StartedMovie> start_movie(benchmark::State& state, const std::filesystem::path& path) {
  const auto movie = test::load_movie(path);
  if (!movie) {
    state.SkipWithError("the benchmark's movie cannot be read");
    return std::nullopt;
  }
  PlayerHandle handle = PlayerBuilder().with_movie(movie).build();
  StartedMovie started{handle, lock_player_or_die(*handle)};
  started.player->run_frame();
  return started;
}

// Nothing, with the benchmark skipped for the reason, when the movie has no
// document object or no such method.

inline std::optional<avm2::Result<avm2::Value>> call_document_run(UpdateContext& context, benchmark::State& state,
                                                                  const char* name = "run") {
  avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
  const auto root = context.display_stage->get().children->child_at_depth(0);
  const auto object = root ? avm2::Object::from_handle(root->get().avm2_object) : std::nullopt;
  if (!object) {
    state.SkipWithError("the movie's document class was not made");
    return std::nullopt;
  }
  const avm2::Value self(*object);
  const auto run = self.get_public_property(cx.intern(name), cx);
  if (!run) {
    state.SkipWithError("the movie has no such method");
    return std::nullopt;
  }
  return run->call(self, {}, cx);
}

}  // namespace kestrune::bench
