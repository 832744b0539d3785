// Slash-syntax target paths: up to a level, or to an object under AS3
// content; a long chain of clips is walked without recursion.
#include <gtest/gtest.h>

#include "core/display_object/display_object.hpp"
#include "display_fixture.hpp"

namespace kestrune {
namespace {

using test::named;

std::string path_of(DisplayObject object) {
  return std::string(display_object::slash_path(object).as_wstr().to_utf8_lossy().view());
}

TEST(SlashPathTest, PathsRunToTheirLevel) {
  test::DisplayArena fx;
  fx.run([&](DisplayContext& ctx) {
    const auto level = [&](std::int32_t depth) {
      const DisplayObject root = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "");
      root.write(ctx.mc).base.depth = depth;
      root.write(ctx.mc).base.parent = ctx.stage;
      return root;
    };
    const auto under = [&](DisplayObject parent, const char* name, const std::shared_ptr<const SwfMovie>& movie) {
      const DisplayObject child = named(ctx, DisplayObjectKind::MovieClip, movie, name);
      child.write(ctx.mc).base.parent = parent;
      return child;
    };
    const DisplayObject level0 = level(0);
    const DisplayObject b = under(under(level0, "a", fx.avm1_movie), "b", fx.avm1_movie);
    const DisplayObject c = under(level(2), "c", fx.avm1_movie);
    EXPECT_EQ(path_of(level0), "");
    EXPECT_EQ(path_of(b), "/a/b");
    EXPECT_EQ(path_of(c), "_level2/c");
    // Under a clip of an AS3 movie an object is a root of its own.
    const DisplayObject as3 = under(level0, "host", fx.avm2_movie);
    const DisplayObject inside = under(as3, "inside", fx.avm1_movie);
    EXPECT_EQ(path_of(inside), "");
    inside.write(ctx.mc).base.depth = 3;
    EXPECT_EQ(path_of(inside), "_level3");

    DisplayObject deep = level0;
    for (int i = 0; i < 10'000; ++i) deep = under(deep, "d", fx.avm1_movie);
    EXPECT_EQ(path_of(deep).size(), 20'000u);
  });
}

}  // namespace
}  // namespace kestrune
