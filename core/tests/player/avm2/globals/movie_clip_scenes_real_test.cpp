// The scenes of a real movie made with scenes, read through the natives as
// a script reads them: each scene's name, length and labels (frames counted
// within the scene), as the movie's DefineSceneAndFrameLabelData lists them.
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/display.hpp"
#include "core/display_object/display_object.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "player_fixture.hpp"
#include "real_movie.hpp"

namespace kestrune {
namespace movie_clip_scenes_real_test {
namespace {

namespace clip_natives = avm2::globals::flash::display::movie_clip;

std::string text_of(avm2::Context& cx, const avm2::Result<avm2::Value>& value) {
  EXPECT_TRUE(value.has_value());
  if (!value) return "<error>";
  const auto text = value->coerce_to_string(cx);
  return text ? text->display() : "<error>";
}

avm2::Value field(avm2::Context& cx, const avm2::Value& object, std::string_view name) {
  auto value = object.get_public_property(cx.intern(name), cx);
  EXPECT_TRUE(value.has_value()) << name;
  return value ? *value : avm2::Value();
}

// `"name" frames [label@frame ...]` per element of an Array of Scenes.
std::string describe_scenes(avm2::Context& cx, const avm2::Value& scenes) {
  const auto array = avm2::ArrayObject::from(scenes);
  if (!array) return "<not an array>";
  std::string out;
  for (std::uint64_t i = 0; const auto scene = avm2::array_object::get_element(*array, i); ++i) {
    out += "\"" + text_of(cx, field(cx, *scene, "name")) + "\" " + text_of(cx, field(cx, *scene, "numFrames")) + " [";
    const auto labels = avm2::ArrayObject::from(field(cx, *scene, "labels"));
    if (!labels) return out + "<no labels array>";
    for (std::uint64_t j = 0; const auto label = avm2::array_object::get_element(*labels, j); ++j) {
      out += (j ? " " : "") + text_of(cx, field(cx, *label, "name")) + "@" + text_of(cx, field(cx, *label, "frame"));
    }
    out += "]\n";
  }
  return out;
}

// swfdump lists the movie's scenes "My first scene"@0 and "My second scene"@20
// of 40 frames, and the labels "S1 MiddleFrame"@9 and "S2 MiddleFrame"@29
// (frames from 0).
TEST(MovieClipScenesRealMovie, TheScenesAndLabelsReadBackAsTheMovieDeclaresThem) {
  const auto movie = testing::real_movie("scenes/scenes.swf");
  ASSERT_TRUE(movie);
  auto player = testing::make_test_player([&](PlayerBuilder& b) { b.with_movie(movie); });
  player.lock()->run_frame();
  player.lock()->with_context([&](UpdateContext& context) {
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    const RenderList& roots = context.display_stage->get().children->render_list();
    ASSERT_FALSE(roots.empty());
    const auto root = avm2::Object::from_handle(roots[0].get().avm2_object);
    ASSERT_TRUE(root);
    const avm2::Value receiver(*root);
    const auto scenes = clip_natives::get_scenes(cx, receiver, {});
    ASSERT_TRUE(scenes.has_value());
    EXPECT_EQ(describe_scenes(cx, *scenes),
              "\"My first scene\" 20 [S1 MiddleFrame@10]\n"
              "\"My second scene\" 20 [S2 MiddleFrame@10]\n");
    const auto current = clip_natives::get_current_scene(cx, receiver, {});
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(text_of(cx, field(cx, *current, "name")), "My first scene");
    EXPECT_EQ(text_of(cx, clip_natives::get_current_frame(cx, receiver, {})), "1");
  });
}

}  // namespace
}  // namespace movie_clip_scenes_real_test
}  // namespace kestrune
