// Bitmaps (lossless and JPEG), bitmap and focal gradient fills, gradient
// spreads, and placements with a blend mode or a bitmap cache: what the
// source says reaches the records, the pixels read back as written, and
// wrong sources say why.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "swf/container.hpp"
#include "swf/tag.hpp"
#include "swfasm/assemble.hpp"

namespace swfasm {
namespace {

// Assembles a source and reads its tags back. The caller owns file and swf, which hold the bytes
// being read, and keeps them alive while it uses the tags. Each failed step records a failure and
// returns an empty list, so callers must check the size before indexing.
std::vector<swf::Tag> assembled_tags(const std::string& source, std::vector<std::uint8_t>& file,
                                     swf::DecompressedSwf& swf) {
  auto bytes = assemble_movie(source, ".");
  EXPECT_TRUE(bytes) << bytes.error();
  if (!bytes) return {};
  file = std::move(*bytes);
  auto decompressed = swf::read::decompress_swf(swf::Bytes(file));
  EXPECT_TRUE(decompressed);
  if (!decompressed) return {};
  swf = std::move(*decompressed);
  swf::read::Reader reader(swf::Bytes(swf.data), swf.header.header.version);
  auto tags = swf::read::read_tag_list(reader);
  EXPECT_TRUE(tags) << tags.error().message();
  return tags ? std::move(*tags) : std::vector<swf::Tag>{};
}

// The buffer has one byte more than expected, so data that is one byte too long comes back longer
// and fails the comparison. Anything beyond that makes uncompress return an error instead of Z_OK.
std::vector<std::uint8_t> inflated(swf::Bytes data, std::size_t size) {
  std::vector<std::uint8_t> out(size + 1);
  uLongf length = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &length, data.data(), static_cast<uLong>(data.size())), Z_OK);
  out.resize(length);
  return out;
}

// Shared by three tests that find records by position: the bitmaps are tags 0 and 1, the shape is
// tag 2, its fills are 0 to 3 and the placements 0 to 3 in source order. Inserting a line here
// shifts those indices.
const char* const kImagesSource = R"(movie version=8
bitmap 5
  row #ff0000 #00ff0080
  row #0000ff00 #ffffff
bitmap 6 version=1
  row #102030
shape 1 version=4
  fill bitmap 5 scale=4 x=10 y=20 smooth
  fill bitmap 6 clip
  fill focal box=0,0,100,100 focal=-0.5 spread=reflect 0:#ffffff 255:#000000
  fill linear box=0,0,10,10 spread=repeat 0:#ffffff 255:#000000
  path fill0=1
    move 0 0
    line 10 0
    line 10 10
    line 0 0
place 1 depth=1 blend=multiply
place 1 depth=2 cacheasbitmap=true
move depth=2 blend=erase cacheasbitmap=false
place 1 depth=3
showframe
)";

TEST(ImagesAndBlends, BitmapsKeepTheirPixels) {
  std::vector<std::uint8_t> file;
  swf::DecompressedSwf swf;
  const auto tags = assembled_tags(kImagesSource, file, swf);
  ASSERT_GE(tags.size(), 2u);
  // Bitmap 5 names no version and comes out as version 2, which has alpha. Its pixel #00ff0080 is
  // stored as 128, 0, 128, 0, because green 255 is scaled by 128/255. #0000ff00 has alpha 0, so
  // its blue is lost and all four bytes are zero.
  const auto* with_alpha = tags[0].get_if<swf::DefineBitsLossless>();
  ASSERT_TRUE(with_alpha);
  EXPECT_EQ(with_alpha->version, 2);
  EXPECT_EQ(with_alpha->id, 5);
  EXPECT_EQ(with_alpha->format.kind, swf::BitmapFormatKind::Rgb32);
  EXPECT_EQ(with_alpha->width, 2);
  EXPECT_EQ(with_alpha->height, 2);
  // Alpha first, the colour premultiplied by it.
  EXPECT_EQ(inflated(with_alpha->data, 16),
            (std::vector<std::uint8_t>{255, 255, 0, 0, 128, 0, 128, 0, 0, 0, 0, 0, 255, 255, 255, 255}));
  // A version 1 pixel still takes four bytes, with 0xFF ahead of the colour.
  const auto* opaque = tags[1].get_if<swf::DefineBitsLossless>();
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->version, 1);
  EXPECT_EQ(inflated(opaque->data, 4), (std::vector<std::uint8_t>{0xFF, 0x10, 0x20, 0x30}));
}

TEST(ImagesAndBlends, FillsCarryTheirKindMatrixAndSpread) {
  std::vector<std::uint8_t> file;
  swf::DecompressedSwf swf;
  const auto tags = assembled_tags(kImagesSource, file, swf);
  ASSERT_GE(tags.size(), 3u);
  const auto* shape = tags[2].get_if<swf::DefineShape>();
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->version, 4);
  const auto& fills = shape->styles.fill_styles;
  ASSERT_EQ(fills.size(), 4u);

  // A bitmap fill repeats unless the line says clip, and is smoothed only when it says smooth.
  const auto& smoothed = std::get<swf::BitmapFill>(fills[0]);
  EXPECT_EQ(smoothed.id, 5);
  EXPECT_TRUE(smoothed.is_smoothed);
  EXPECT_TRUE(smoothed.is_repeating);
  EXPECT_EQ(smoothed.matrix.a, swf::Fixed16::from_raw(80 << 16));  // 4 pixels a bitmap pixel, in twips
  EXPECT_EQ(smoothed.matrix.d, swf::Fixed16::from_raw(80 << 16));
  // Offsets are given in pixels and stored in twips, 20 to the pixel: x=10 becomes 200 and y=20
  // becomes 400.
  EXPECT_EQ(smoothed.matrix.tx, swf::Twips(200));
  EXPECT_EQ(smoothed.matrix.ty, swf::Twips(400));
  const auto& clipped = std::get<swf::BitmapFill>(fills[1]);
  EXPECT_FALSE(clipped.is_smoothed);
  EXPECT_FALSE(clipped.is_repeating);
  // With no scale= one bitmap pixel covers one pixel, which is 20 twips.
  EXPECT_EQ(clipped.matrix.a, swf::Fixed16::from_raw(20 << 16));

  const auto& focal = std::get<swf::FocalGradientFill>(fills[2]);
  // The focal point is 8.8 fixed point: -0.5 * 256 is -128.
  EXPECT_EQ(focal.focal_point.raw, -128);
  EXPECT_EQ(focal.gradient.spread, swf::GradientSpread::Reflect);
  EXPECT_EQ(focal.gradient.records.size(), 2u);
  EXPECT_EQ(std::get<swf::LinearGradientFill>(fills[3]).gradient.spread, swf::GradientSpread::Repeat);
}

TEST(ImagesAndBlends, BlendModesAndBitmapCachesArePlaceObject3) {
  std::vector<std::uint8_t> file;
  swf::DecompressedSwf swf;
  const auto tags = assembled_tags(kImagesSource, file, swf);
  std::vector<const swf::PlaceObject*> places;
  // The pointers refer into tags, which must stay unchanged while places is used. The move line is
  // collected too, since it also produces a PlaceObject.
  for (const auto& tag : tags)
    if (const auto* p = tag.get_if<swf::PlaceObject>()) places.push_back(p);
  ASSERT_EQ(places.size(), 4u);
  EXPECT_EQ(places[0]->version, 3);
  EXPECT_EQ(places[0]->blend_mode, swf::BlendMode::Multiply);
  EXPECT_FALSE(places[0]->is_bitmap_cached);
  EXPECT_EQ(places[1]->version, 3);
  EXPECT_EQ(places[1]->is_bitmap_cached, true);
  EXPECT_FALSE(places[1]->blend_mode);
  // move alters what is already at the depth, so its action is modify and it carries no character
  // id.
  EXPECT_EQ(places[2]->action, swf::PlaceObjectAction::modify());
  EXPECT_EQ(places[2]->blend_mode, swf::BlendMode::Erase);
  EXPECT_EQ(places[2]->is_bitmap_cached, false);
  // With neither a blend mode nor a cache setting, the placement stays at version 2.
  EXPECT_EQ(places[3]->version, 2);
}

TEST(ImagesAndBlends, JpegImagesCarryTheFilesBytes) {
  const std::filesystem::path folder = ::testing::TempDir();
  // No picture is decoded here, so a few bytes are enough: the tag must carry the file's content
  // unchanged.
  const std::vector<std::uint8_t> image = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 0xFF, 0xD9};
  std::ofstream(folder / "swfasm_image.jpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  auto bytes = assemble_movie("movie\njpeg 7 file=\"swfasm_image.jpg\"\n", folder);
  ASSERT_TRUE(bytes) << bytes.error();
  auto swf = swf::read::decompress_swf(swf::Bytes(*bytes));
  ASSERT_TRUE(swf);
  swf::read::Reader reader(swf::Bytes(swf->data), swf->header.header.version);
  auto tags = swf::read::read_tag_list(reader);
  // The emptiness test runs only if reading succeeded, and both must hold before the first tag is
  // taken.
  ASSERT_TRUE(tags && !tags->empty());
  const auto* jpeg = (*tags)[0].get_if<swf::DefineBitsJpeg2>();
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->id, 7);
  EXPECT_EQ(std::vector<std::uint8_t>(jpeg->data.begin(), jpeg->data.end()), image);

  // Opening the stream for output creates the file, or truncates an old one, and nothing is
  // written to it.
  std::ofstream(folder / "swfasm_empty.jpg", std::ios::binary).flush();
  auto empty = assemble_movie("movie\njpeg 7 file=\"swfasm_empty.jpg\"\n", folder);
  ASSERT_FALSE(empty);
  // The message is matched in part because the folder depends on the machine.
  EXPECT_NE(empty.error().find("swfasm_empty.jpg is empty"), std::string::npos) << empty.error();
}

TEST(ImagesAndBlends, WrongSourcesSayWhatAndWhere) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"movie\nbitmap 5\n  row #ff0000 #00ff00\n  row #0000ff\n", "line 4: every row has 2 pixels, like the first"},
      {"movie\nbitmap 5 version=1\n  row #ff000080\n", "line 2: a version 1 bitmap has no alpha"},
      {"movie\nbitmap 5\n", "line 2: a bitmap needs at least one row"},
      {"movie\nbitmap 5\n  pixel #ff0000\n", "line 3: a bitmap's lines are row #colour ..."},
      {"movie\nbitmap 5 version=3\n  row #ff0000\n", "line 2: 3 is out of range"},
      {"movie\nshape 1\n  fill focal 0:#ffffff\n", "line 3: a focal gradient needs a shape of version=4"},
      {"movie\nshape 1 version=4\n  fill focal focal=2 0:#ffffff\n", "line 3: focal= is from -1 to 1"},
      {"movie\nshape 1\n  fill radial focal=0.5 0:#ffffff\n", "line 3: focal= belongs to a focal gradient"},
      {"movie\nshape 1\n  fill linear spread=wrap 0:#ffffff\n", "line 3: spread is pad, reflect or repeat"},
      {"movie\nshape 1\n  fill bitmap 5 tiled\n", "line 3: unexpected tiled (a bitmap fill takes smooth and clip)"},
      {"movie\nshape 1\n  fill bitmap\n", "line 3: expected a character id"},
      {"movie\nshape 1\n  fill bitmap 5 scale=200000\n", "line 3: the bitmap's scale is too large"},
      {"movie\nplace 1 depth=1 blend=burn\n", "line 2: unknown blend mode burn"},
      {"movie\nplace 1 depth=1 cacheasbitmap=yes\n", "line 2: cacheasbitmap is true or false"},
      {"movie\njpeg 7\n", "line 2: jpeg <id> file=\"...\""},
      {"movie\njpeg 7 file=\"missing.jpg\"\n", "line 2: /nonexistent/missing.jpg: No such file or directory"},
  };
  for (const auto& c : cases) {
    // The base folder does not exist, so the missing.jpg case fails at opening the file, and its
    // message shows the name joined to this folder followed by the system's error text. The other
    // cases fail on the source text itself.
    auto result = assemble_movie(c.source, "/nonexistent");
    ASSERT_FALSE(result) << c.source;
    EXPECT_EQ(result.error(), c.error) << c.source;
  }
}

}  // namespace
}  // namespace swfasm
