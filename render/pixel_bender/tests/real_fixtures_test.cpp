// No real movie holds Pixel Bender bytecode, so every real file is hostile
// input for the parser: each must end in an error value, never an abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/testing/paths.hpp"
#include "render/pixel_bender/parser.hpp"

namespace render::pixel_bender {
namespace {

// The movie, video and bytecode files below the fixtures' real/ folder, sorted.
std::vector<std::filesystem::path> real_files() {
  std::vector<std::filesystem::path> out;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::filesystem::path(OSTREL_FIXTURES_DIR) / "real")) {
    const auto extension = entry.path().extension();
    if (entry.is_regular_file() && (extension == ".swf" || extension == ".flv" || extension == ".abc")) {
      out.push_back(entry.path());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(PixelBenderRealFiles, EveryRealMovieFileIsRefusedWithAnError) {
  const auto files = real_files();
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(bytes.empty()) << path;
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
