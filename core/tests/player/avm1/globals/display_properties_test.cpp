// MovieClip's display properties where a script alone cannot set the scene:
// a filter only the other machine makes, and the filters a real movie places.
#include <gtest/gtest.h>

#include <filesystem>

#include "movie_clip_scene.hpp"
#include "preload_fixture.hpp"

namespace kestrune::avm1::testing {
namespace display_properties_test {

DisplayObject child_of_root(UpdateContext& context, const char* name) {
  const auto child = display_object::child_by_name(kestrune::test::root_of(context).as_display_object(),
                                                   wstr::WStr::from_latin1(name), true);
  EXPECT_TRUE(child) << name;
  return *child;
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
  player.with([&](UpdateContext& context) {
    DisplayContext display = display_object::display_context(context);
    context.hooks.display.queue_avm1_action(display, kestrune::test::root_of(context).as_display_object(),
                                            script.slice(movie->version()));
  });
  player.step();
  const auto& traces = player.player.log->traces;
  EXPECT_EQ(Traces(traces.begin() + static_cast<std::ptrdiff_t>(before), traces.end()),
            (Traces{"[object Object]", "1", "10040319", "5", "5", "1", "true", "true"}));
}

}  // namespace display_properties_test
}  // namespace kestrune::avm1::testing
