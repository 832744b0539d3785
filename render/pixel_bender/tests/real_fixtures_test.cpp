// No real movie holds Pixel Bender bytecode, so every real file is hostile
// input for the parser: each must end in an error value, never an abort.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "render/pixel_bender/parser.hpp"

namespace render::pixel_bender {
namespace {

TEST(PixelBenderRealFiles, EveryRealMovieFileIsRefusedWithAnError) {
  const auto files = swf::testing::real_fixture_files({".swf", ".flv", ".abc"});
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    const std::vector<std::uint8_t> bytes = swf::testing::read_file(path);
    for (bool validate : {true, false}) {
      auto parsed = parse_shader(bytes, validate);
      EXPECT_FALSE(parsed) << path << (validate ? " validated" : "");
      if (!parsed) {
        EXPECT_FALSE(parsed.error().message().empty());
      }
    }
  }
}

}  // namespace
}  // namespace render::pixel_bender
