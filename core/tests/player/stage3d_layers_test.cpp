// The stage's Stage3D layers in a player: the four layers of every real AS3
// movie's stage, and what the stage draws of created layers.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "player_fixture.hpp"
#include "preload_fixture.hpp"
#include "core/avm2/stage3d_objects.hpp"
#include "render/recording_backend.hpp"
#include "timeline_fixture.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

std::vector<avm2::Stage3DState> states(UpdateContext& context) {
  std::vector<avm2::Stage3DState> out;
  for (const avm2::Object object : context.avm2.stage3ds) {
    const auto stage3d = avm2::Stage3DObject::from(object);
    out.push_back(stage3d ? (*stage3d)->state : avm2::Stage3DState::Created);
  }
  return out;
}

// None of the real movies asks for a context: each keeps its four layers
// untouched, through a full collection.
TEST(Stage3DLayers, EveryRealAs3MoviesStageHasFourLayersThatAskForNothing) {
  const std::vector<avm2::Stage3DState> untouched(4, avm2::Stage3DState::None);
  std::size_t movies = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(OSTREL_FIXTURES_DIR) / "real")) {
    if (entry.path().extension() != ".swf") continue;
    const auto movie = test::load_movie(entry.path().string());
    if (!movie || !movie->is_action_script_3()) continue;
    ++movies;
    test::TimelinePlayer player(movie);
    for (int frame = 0; frame < 3; ++frame) player.step();
    player.player.lock()->collect_all();
    player.with([&](UpdateContext& context) { EXPECT_EQ(states(context), untouched) << entry.path(); });
  }
  EXPECT_GT(movies, 0u);
}

// Layers 0, 1 and 3 ask for contexts; 3 is hidden. After the frame, 0 and
// 1 have presented: both are drawn before the display list, 0 first, each
// at its position in twips; the hidden one is not drawn.
TEST(Stage3DLayers, VisibleCreatedLayersAreDrawnUnderTheDisplayListFirstLowest) {
  auto backend = std::make_unique<render::testing::RecordingRenderBackend>(render::ViewportDimensions{550, 400, 1.0});
  const render::testing::RecordingRenderBackend* recording = backend.get();
  // A real AS3 movie whose first frame places a shape.
  const auto movie = test::load_movie(
      (fs::path(OSTREL_FIXTURES_DIR) / "real/fill_winding_nonzero/fill_winding_nonzero.swf").string());
  ASSERT_TRUE(movie);
  testing::TestPlayer handle = testing::make_test_player(
      [&](PlayerBuilder& b) { b.with_movie(movie).with_render_backend(std::move(backend)); });
  auto with = [&](auto&& f) { handle.lock()->with_context([&](UpdateContext& context) { f(context); }); };
  handle.lock()->run_frame();
  with([](UpdateContext& context) {
    const double positions[][2] = {{10, 5}, {-2.5, 0}, {0, 0}, {3, 3}};
    for (std::size_t i : {0u, 1u, 3u}) {
      const auto stage3d = avm2::Stage3DObject::from(context.avm2.stage3ds[i]);
      ASSERT_TRUE(stage3d);
      auto& data = stage3d->write(context.mc);
      data.state = avm2::Stage3DState::Requested;
      data.x = positions[i][0];
      data.y = positions[i][1];
      data.visible = i != 3;
    }
  });
  handle.lock()->run_frame();
  // Only the layers hold their contexts now.
  handle.lock()->collect_all();
  with([](UpdateContext& context) {
    for (std::size_t i : {0u, 1u, 3u}) {
      const auto stage3d = avm2::Stage3DObject::from(context.avm2.stage3ds[i]);
      ASSERT_EQ((*stage3d)->state, avm2::Stage3DState::Created) << i;
      const auto context3d = avm2::Context3DObject::from(*(*stage3d)->context3d);
      context3d->process(context.mc, render::context3d_command::ConfigureBackBuffer{16, 16, 0, false});
      context3d->with_render_context(context.mc, [](render::RenderContext3D& c) { c.present(); });
    }
  });
  handle.lock()->render();
  ASSERT_FALSE(recording->frames().empty());
  std::istringstream lines(recording->frames().back().commands);
  std::vector<std::string> layers;
  bool display_list_seen = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("RenderStage3D", 0) == 0) {
      EXPECT_FALSE(display_list_seen) << "a layer drawn over the display list: " << line;
      layers.push_back(line);
    } else {
      display_list_seen = true;
    }
  }
  EXPECT_TRUE(display_list_seen) << recording->frames().back().commands;
  ASSERT_EQ(layers.size(), 2u) << recording->frames().back().commands;
  EXPECT_NE(layers[0].find("Context3D#1 image matrix(1 0 0 1 200 100)"), std::string::npos) << layers[0];
  EXPECT_NE(layers[1].find("Context3D#2 image matrix(1 0 0 1 -50 0)"), std::string::npos) << layers[1];
}

}  // namespace
}  // namespace kestrune
