// MovieClip's display properties where a script alone cannot set the scene:
// a filter only the other machine makes, and the filters a real movie places.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/log.hpp"
#include "core/avm1/native_object.hpp"
#include "core/display_object/render.hpp"
#include "core/display_object/video.hpp"
#include "core/streams/net_stream.hpp"
#include "movie_clip_scene.hpp"
#include "preload_fixture.hpp"
#include "render_fixture.hpp"

namespace kestrune::avm1::testing {
namespace display_properties_test {

DisplayObject child_of_root(UpdateContext& context, const char* name) {
  const auto child = display_object::child_by_name(kestrune::test::root_of(context).as_display_object(),
                                                   wstr::WStr::from_latin1(name), true);
  EXPECT_TRUE(child) << name;
  return *child;
}

// Runs the script on the root clip in the player's next frame.
void run_on_root(kestrune::test::TimelinePlayer& player, const Code& script, std::uint8_t version) {
  player.with([&](UpdateContext& context) {
    DisplayContext display = display_object::display_context(context);
    context.hooks.display.queue_avm1_action(display, kestrune::test::root_of(context).as_display_object(),
                                            script.slice(version));
  });
  player.step();
}

TEST(MovieClipProperties, FiltersEndAtTheFirstFilterWithoutAScriptForm) {
  ClipScene scene;
  scene.player().with([&](UpdateContext& context) {
    render::GlowFilter glow;
    glow.color = swf::Color{0, 0, 255, 255};
    display_object::set_filters(context.mc, child_of_root(context, "clip2"),
                                {glow, render::ShaderFilter{}, render::BlurFilter{}});
  });
  const Traces out = scene.run([](Code& c) {
    trace(c, get_member(var("clip2.filters"), "length"));
    trace(c, get_member(get_member(var("clip2.filters"), "0"), "color"));
  });
  EXPECT_EQ(out, (Traces{"1", "255"}));
}

// The first frame of the real movie places an unnamed text sprite at
// timeline depth 15 with a glow (a PlaceObject3 filter list), which also
// gives it a bitmap cache.
TEST(MovieClipProperties, ThePlacedGlowOfARealMovieReadsBackAsOneGlowFilter) {
  const auto movie = kestrune::test::load_movie(std::filesystem::path(OSTREL_FIXTURES_DIR) / "real/as2/as2.swf");
  ASSERT_TRUE(movie);
  kestrune::test::TimelinePlayer player(movie);
  player.step();
  const Arg sprite = call(var("_root"), "getInstanceAtDepth", {n(15 - 16384)});
  const Arg filters = get_member(sprite, "filters");
  const Arg first = get_member(filters, "0");
  const Code script = code([&](Code& c) {
    trace(c, filters);
    trace(c, get_member(filters, "length"));
    for (const char* name : {"color", "blurX", "blurY", "quality"}) trace(c, get_member(first, name));
    first(c);
    var("flash.filters.GlowFilter")(c);
    c.op(ActionCode::InstanceOf).op(ActionCode::Trace);
    trace(c, get_member(sprite, "cacheAsBitmap"));
  });
  const std::size_t before = player.player.log->traces.size();
  run_on_root(player, script, movie->version());
  const auto& traces = player.player.log->traces;
  EXPECT_EQ(Traces(traces.begin() + static_cast<std::ptrdiff_t>(before), traces.end()),
            (Traces{"[object Object]", "1", "10040319", "5", "5", "1", "true", "true"}));
}

// A root placing a video stream (DefineVideoStream: 32 x 24, one frame,
// H.263) at depth 1 as "v".
std::shared_ptr<const SwfMovie> video_movie() {
  Tags tags;
  tags.tag(60, Tags().u16(7).u16(1).u16(32).u16(24).u8(0).u8(2));
  kestrune::test::place2(tags, {.depth = 1, .id = 7, .name = "v"});
  tags.show_frame();
  return kestrune::test::movie_of(tags.end(), {.version = 8, .frames = 1});
}

TEST(VideoClass, AttachVideoRefusesASourceThatIsNoNetStream) {
  base::log::Capture log("warn");
  const auto movie = video_movie();
  ASSERT_TRUE(movie);
  kestrune::test::TimelinePlayer player(movie);
  player.step();
  const Code script = code([](Code& c) {
    trace(c, call(var("v"), "attachVideo", {obj({})}));
    // No argument: undefined becomes a new empty object.
    run(c, call(var("v"), "attachVideo"));
    // A clip is no video: nothing happens and nothing is logged.
    set_member(c, var("_root"), "attachVideo", get_member(var("Video.prototype"), "attachVideo"));
    run(c, call(var("_root"), "attachVideo", {obj({})}));
  });
  const std::size_t before = player.player.log->traces.size();
  run_on_root(player, script, 8);
  const auto& traces = player.player.log->traces;
  EXPECT_EQ(Traces(traces.begin() + static_cast<std::ptrdiff_t>(before), traces.end()), (Traces{"undefined"}));
  std::vector<std::string> warnings;
  for (const auto& record : log.records())
    if (record.target == "kestrune_core::avm1::globals::video") warnings.push_back(record.message);
  ASSERT_EQ(warnings.size(), 2u);
  for (const std::string& warning : warnings)
    EXPECT_TRUE(warning.starts_with("Cannot use object of type Object(")) << warning;
}

// A NetStream object as the source: the video shows the stream's latest
// frame from then on, scaled to the video's size, and nothing is refused.
TEST(VideoClass, AttachVideoShowsANetStreamsLatestFrame) {
  base::log::Capture log("warn");
  const auto movie = video_movie();
  ASSERT_TRUE(movie);
  kestrune::test::TimelinePlayer player(movie);
  player.step();
  std::optional<NetStreamHandle> stream;
  player.with([&](UpdateContext& context) {
    PlayerContext player_context(context);
    Context& cx = player_context.get();
    const DisplayObject root = kestrune::test::root_of(context).as_display_object();
    Activation activation = clip_activation(cx, "[test]", DisplayHandle{gc::Gc<gc::Object>(root.node)}, 8);
    stream = net_stream::make(context.mc, std::monostate{});
    const Object ns = Object::make(activation.strings(), Value(cx.avm1.environment(8).prototypes.object),
                                   NativeObject(native::NetStream{*stream}));
    NetStreamHandle::write(context.mc, *stream).script_object = Avm1ObjectHandle(ns);
    ASSERT_TRUE(
        Object::from_handle(*root.get().avm1_object)
            .set(activation, context.strings.intern_wstr(context.mc, wstr::WStr::from_latin1("ns")), Value(ns)));
  });
  const Code script = code([](Code& c) { run(c, call(var("v"), "attachVideo", {var("ns")})); });
  run_on_root(player, script, 8);
  for (const auto& record : log.records())
    EXPECT_NE(record.target, "kestrune_core::avm1::globals::video") << record.message;

  player.with([&](UpdateContext& context) {
    const DisplayObject video = child_of_root(context, "v");
    ASSERT_TRUE(video.get().video);
    EXPECT_FALSE(video.get().video->embedded) << "the stream replaces the embedded source";
    *(*stream)->last_frame.borrow_mut(context.mc, *stream) = std::make_shared<const DecodedVideoFrame>(
        DecodedVideoFrame{.width = 16, .height = 12, .rgba = std::vector<std::uint8_t>(16 * 12 * 4, 0xFF)});
    kestrune::test::RenderFixture render;
    display_object::render(video, render.context, {});
    const auto bitmaps = render.bitmap_draws();
    ASSERT_EQ(bitmaps.size(), 1u) << render.dump();
    // 32 x 24 over frames of 16 x 12.
    EXPECT_EQ(bitmaps[0].transform.matrix.a, 2.0f);
    EXPECT_EQ(bitmaps[0].transform.matrix.d, 2.0f);
  });
}

}  // namespace display_properties_test
}  // namespace kestrune::avm1::testing
