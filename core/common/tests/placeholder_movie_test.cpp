/*
 * Checks how content is recognised from its first bytes, and the SwfMovie values that are built
 * directly instead of being parsed from a movie file. The movie tests call a factory and read back
 * the fields it filled in: stage, frame count, lengths, URLs, sandbox type and query parameters. A
 * log capture has to exist before the factory runs, since the warning is written during
 * construction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.hpp"
#include "common/content_type.hpp"
#include "common/swf_movie.hpp"

namespace kestrune {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ContentType, SniffsTheFirstBytes) {
  const std::vector<std::uint8_t> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  struct Case {
    std::vector<std::uint8_t> bytes;
    ContentType expected;
  };
  // Near misses stand beside accepted signatures: "CW" is a byte short, "GIF88a" has no valid
  // version, and the PNG signature is cut to seven of its eight bytes. The second JPEG row has an
  // end marker ahead of the usual start marker.
  const std::vector<Case> cases = {
      {bytes_of("CWS\x0a garbage"), ContentType::Swf},
      {bytes_of("GFX"), ContentType::Swf},
      {bytes_of("CW"), ContentType::Unknown},
      {{0xFF, 0xD8}, ContentType::Jpeg},
      {{0xFF, 0xD9, 0xFF, 0xD8}, ContentType::Jpeg},
      {{0x49, 0x49, 0xBC, 0x01}, ContentType::JpegXr},
      {bytes_of("GIF89a"), ContentType::Gif},
      {bytes_of("GIF87a...."), ContentType::Gif},
      {bytes_of("GIF88a"), ContentType::Unknown},
      {bytes_of("GIF8"), ContentType::Unknown},
      {png, ContentType::Png},
      {std::vector<std::uint8_t>(png.begin(), png.begin() + 7), ContentType::Unknown},
      {bytes_of("<html>!!"), ContentType::Unknown},
      {{}, ContentType::Unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sniff_content_type(c.bytes), c.expected) << std::string(c.bytes.begin(), c.bytes.end());
  }
  EXPECT_EQ(content_type_text(ContentType::JpegXr), "JPEG-XR");
}

TEST(PlaceholderMovie, ImageStandInHasTheImagesStageAndOneFrame) {
  const SwfMovie movie = SwfMovie::fake_with_dimensions("http://host/i.png?a=1&b=x+y", false, 321, 100, 50);
  // Stage sizes are in twips, twenty to a pixel, so 100 by 50 pixels become 2000 by 1000.
  EXPECT_EQ(movie.header.header.stage_size.x_max.value, 2000);
  EXPECT_EQ(movie.header.header.stage_size.y_max.value, 1000);
  EXPECT_EQ(movie.header.header.num_frames, 1);
  EXPECT_EQ(movie.compressed_len, 321u);
  EXPECT_FALSE(movie.is_movie);
  EXPECT_EQ(movie.sandbox_type, SandboxType::Remote);
  const std::vector<std::pair<std::string, std::string>> expected = {{"a", "1"}, {"b", "x y"}};
  EXPECT_EQ(movie.parameters, expected);
}

TEST(PlaceholderMovie, ImageWithARelativeUrlLogsAndGetsNoParameters) {
  base::log::Capture capture("warn");
  const SwfMovie movie = SwfMovie::fake_with_dimensions("i.png?a=1", true, 1, 1, 1);
  // The text visibly holds a=1, but a URL that cannot be parsed yields no parameters; the movie is
  // still made.
  EXPECT_TRUE(movie.parameters.empty());
  EXPECT_TRUE(movie.from_bytes);
  EXPECT_TRUE(capture.contains("kestrune_common::swf", base::log::Level::Warn,
                               "Failed to parse loader URL when extracting query parameters: relative URL without a "
                               "base"));
}

TEST(PlaceholderMovie, SandboxTypesFollowTheUrl) {
  EXPECT_EQ(SwfMovie::error_movie("http://example.org/x.swf").sandbox_type, SandboxType::Remote);
  const SwfMovie empty = SwfMovie::empty(10, "file:///a.swf");
  EXPECT_EQ(empty.sandbox_type, SandboxType::LocalWithFile);
  // The URL passed in does not become the movie's own url.
  EXPECT_EQ(empty.url, "file:///");
  // An empty stage is not all zeros: x_min is 134217727 here, so code that measures a stage must
  // not assume a zero origin.
  EXPECT_EQ(empty.header.header.stage_size.x_min.value, (1 << 27) - 1);
  EXPECT_EQ(empty.header.header.num_frames, 0);
  EXPECT_EQ(empty.version(), 10);
}

TEST(PlaceholderMovie, DataAndLengthStandIns) {
  const SwfMovie sized = SwfMovie::fake_with_compressed_len(9, std::nullopt, 77);
  // The length is reported as given, though there is no data behind it, so compressed_len cannot
  // stand in for data.size().
  EXPECT_EQ(sized.compressed_len, 77u);
  EXPECT_TRUE(sized.data.empty());
  const SwfMovie data = SwfMovie::fake_with_data(9, "file:///l.swf", {1, 2, 3});
  // With real data the length follows from it: three bytes give 3.
  EXPECT_EQ(data.compressed_len, 3u);
  EXPECT_EQ(data.data.size(), 3u);
  EXPECT_EQ(data.loader_url, "file:///l.swf");
  SwfMovie moved = SwfMovie::error_movie("file:///x");
  moved.set_url("http://y/");
  EXPECT_EQ(moved.url, "http://y/");
}

}  // namespace
}  // namespace kestrune
