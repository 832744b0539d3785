/*
 * Checks the embedded built-in movie twice: first as data, by decoding it and listing its tags,
 * then by loading it into a context and calling the trace function it provides. The second test
 * compares what the player recorded, under a SWF 6 and a SWF 8 activation.
 */
#include <gtest/gtest.h>

#include "calls.hpp"
#include "core/avm1/globals/builtins.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

TEST(BuiltinMovie, DecodesToItsFiveTags) {
  auto movie = SwfMovie::from_data(globals::kBuiltinsAvm1, "file:///");
  ASSERT_TRUE(movie.has_value());
  EXPECT_EQ(movie->version(), 8);
  EXPECT_EQ(movie->url, "file:///");
  EXPECT_FALSE(movie->loader_url.has_value());
  // The movie is moved into shared ownership for the slice, so the checks on its version and URLs
  // have to come before this.
  const SwfSlice whole(std::make_shared<const SwfMovie>(std::move(*movie)));
  swf::read::Reader reader = whole.read_from(0);
  std::vector<std::pair<std::uint16_t, std::uint32_t>> tags;
  // The callback records each tag's code and length and continues, so the list covers the whole
  // walk, End included.
  auto walked = tag_utils::decode_tags(reader, [&](swf::read::Reader&, std::uint16_t code, std::uint32_t length) {
    tags.emplace_back(code, length);
    return swf::Result<tag_utils::ControlFlow>(tag_utils::ControlFlow::Continue);
  });
  (void)walked;
  // FileAttributes, SetBackgroundColor, DoAction, ShowFrame, End.
  const std::vector<std::pair<std::uint16_t, std::uint32_t>> expected{{69, 4}, {9, 3}, {12, 45}, {1, 0}, {0, 0}};
  EXPECT_EQ(tags, expected);
}

TEST(BuiltinMovie, InstallsTraceInBothEnvironments) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    globals::load_builtins_avm1(cx);
    // One load serves both versions. Each call passes a different word, so the recorded traces
    // show that both calls arrived, and in which order.
    for (std::uint8_t version : {6, 8}) {
      Activation act = make_activation(cx, h, version);
      ASSERT_TRUE(global(act, "trace").is_object());
      call_global(act, "trace", {s(act, version == 6 ? "six" : "eight")});
    }
  });
  EXPECT_EQ(h.player.traces, (std::vector<std::string>{"six", "eight"}));
}

}  // namespace
}  // namespace kestrune::avm1
