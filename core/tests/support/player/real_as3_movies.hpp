#pragma once
// Every real ActionScript 3 movie of the fixtures after its first frame:
// f(movie's path, AS3 context, display list below the stage, depth first in
// drawing order) inside one update. Gives how many movies there were.
#include <filesystem>
#include <string>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/display_object/display_object.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "player_fixture.hpp"
#include "real_movie.hpp"

namespace kestrune::testing {

// A walk with its own stack, as deep lists need.
inline std::vector<DisplayObject> display_list(DisplayObject stage) {
  std::vector<DisplayObject> out;
  std::vector<DisplayObject> pending{stage};
  while (!pending.empty()) {
    const DisplayObject object = pending.back();
    pending.pop_back();
    out.push_back(object);
    if (const auto& children = object.get().children) {
      const auto& list = children->render_list();
      for (auto it = list.rbegin(); it != list.rend(); ++it) pending.push_back(*it);
    }
  }
  return out;
}

template <class F>
int for_each_real_as3_movie(F&& f) {
  const std::filesystem::path root = std::string(OSTREL_FIXTURES_DIR) + "/real";
  int movies = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".swf") continue;
    const std::string relative = std::filesystem::relative(entry.path(), root).string();
    const auto movie = real_movie(relative);
    if (!movie || !movie->is_action_script_3()) continue;
    ++movies;
    auto player = make_test_player([&](PlayerBuilder& b) { b.with_movie(movie); });
    player.lock()->run_frame();
    player.lock()->with_context([&](UpdateContext& context) {
      avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
      f(relative, cx, display_list(*context.display_stage));
    });
  }
  return movies;
}

}  // namespace kestrune::testing
