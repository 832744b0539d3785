#pragma once
// A real movie of the fixtures played for its first frames in a test player,
// then `body`(AS3 context of the movie's domain) inside one update.
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "player_fixture.hpp"
#include "real_movie.hpp"

namespace kestrune::testing {

template <class F>
void in_real_movie(const std::string& path, F&& body) {
  const auto movie = real_movie(path);
  ASSERT_TRUE(movie) << path;
  auto player = make_test_player([&](PlayerBuilder& b) { b.with_movie(movie); });
  for (int frame = 0; frame < 3; ++frame) player.lock()->run_frame();
  player.lock()->with_context([&](UpdateContext& update) {
    avm2::Context cx = avm2::player_context(update, avm2::movie_domain(update.avm2, movie));
    body(cx);
  });
}

}  // namespace kestrune::testing
