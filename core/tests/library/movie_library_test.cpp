/*
 * Tests how a movie's library stores characters by id and export name, makes instances from them,
 * and holds back bitmaps that cannot be decoded or would pass the memory budget. Most tests
 * register characters, then look them up or instantiate them inside the arena's run call, while a
 * log capture started beforehand records what is reported. The number of captured records matters
 * as much as the results, since it shows which failures are logged, which are silent and which are
 * logged only once. The last tests cover separate libraries for separate movies and swapping the
 * character behind a placed shape.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "core/library/movie_library.hpp"
#include "display_fixture.hpp"
#include "render/null_backend.hpp"

namespace kestrune {
namespace {

wstr::WString text(std::string_view s) { return wstr::WString::from_utf8_parts(s); }

// Gives each test its own arena and an empty library for the arena's movie. The library is built
// from fx, so fx has to be declared first.
struct LibraryTest : ::testing::Test {
  test::DisplayArena fx;
  MovieLibrary library{fx.avm1_movie};

  // Stores the marker as the prototype's depth. Instances carry it over, which lets a test tell
  // which of several registered clips an instance came from.
  Character clip_character(gc::Mutation& mc, std::int32_t marker) {
    const auto prototype = display_object::make(mc, DisplayObjectKind::MovieClip, fx.avm1_movie);
    prototype.write(mc).base.depth = marker;
    return Character{.tag = CharacterTag::MovieClip, .prototype = prototype};
  }
};

TEST_F(LibraryTest, ASecondDefinitionOfAnIdIsLoggedOnceAndDropped) {
  base::log::Capture capture("error");
  fx.run([&](DisplayContext& ctx) {
    library.register_character(5, clip_character(ctx.mc, 1));
    library.register_character(5, clip_character(ctx.mc, 2));
    const auto instance = library.instantiate_by_id(ctx.mc, 5);
    ASSERT_TRUE(instance);
    // Depth 1 is the marker of the first clip, so the second registration replaced nothing.
    EXPECT_EQ(instance->get().base.depth, 1);
    EXPECT_NE(instance->node, library.character_by_id(5)->prototype->node) << "a copy, not the prototype";
  });
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "Character ID collision: Tried to register ID 5 twice");
}

TEST_F(LibraryTest, ExportNamesIgnoreCaseImportNamesDoNot) {
  base::log::Capture capture("error");
  fx.run([&](DisplayContext& ctx) {
    library.register_character(3, clip_character(ctx.mc, 3));
    library.register_export(text("foo"), 3);
    EXPECT_TRUE(library.instantiate_by_export_name(ctx.mc, text("Foo")));
    // This lookup compares the name exactly, while the two that return a character or an instance
    // ignore case.
    EXPECT_FALSE(library.character_id_by_export_name(text("Foo")));
    EXPECT_EQ(library.character_id_by_export_name(text("foo")), 3);
    // More than one name: the hashed lookup must agree.
    library.register_export(text("Other"), 4);
    EXPECT_EQ(library.character_by_export_name(text("FOO"))->first, 3);
    // Id 4 was exported but no character was ever registered under it, so the name alone is not
    // enough.
    EXPECT_FALSE(library.character_by_export_name(text("other"))) << "an exported id without a character";
    EXPECT_FALSE(library.instantiate_by_export_name(ctx.mc, text("missing")));
    EXPECT_FALSE(library.instantiate_by_id(ctx.mc, 99));
  });
  const auto records = capture.records();
  // Only the two failed instantiations are logged. The lookups that found nothing above leave no
  // record.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "Tried to instantiate non-registered character missing");
  EXPECT_EQ(records[1].message, "Tried to instantiate non-registered character ID 99");
}

TEST_F(LibraryTest, JpegTablesAreSetOnce) {
  base::log::Capture capture("warn");
  const std::vector<std::uint8_t> tables{0xFF, 0xD8, 0xFF, 0xD9};
  library.set_jpeg_tables({});
  EXPECT_FALSE(library.jpeg_tables());
  library.set_jpeg_tables(tables);
  EXPECT_TRUE(library.jpeg_tables());
  EXPECT_TRUE(capture.records().empty()) << "an empty first tag leaves the tables absent";
  // Even identical tables count as a second tag and cause the warning.
  library.set_jpeg_tables(tables);
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].message, "SWF contains multiple JPEGTables tags");
}

TEST_F(LibraryTest, DataCharactersInstantiateToNothingSilently) {
  // Capturing from trace level up means that an empty record list rules out quieter messages as
  // well as errors.
  base::log::Capture capture("trace");
  fx.run([&](DisplayContext& ctx) {
    library.register_character(1, Character{.tag = CharacterTag::Font, .font = FontDescriptor{"Arial", false, false}});
    library.register_character(2, Character{.tag = CharacterTag::Font, .font = FontDescriptor{"Arial", false, false}});
    library.register_character(3, Character{.tag = CharacterTag::BinaryData});
    library.register_character(4, Character{.tag = CharacterTag::Sound, .sound = swf::DefineSound{}});
    for (std::uint16_t id : {1, 3, 4}) EXPECT_FALSE(library.instantiate_by_id(ctx.mc, id));
  });
  EXPECT_TRUE(capture.records().empty());
  ASSERT_EQ(library.fonts().size(), 1u);
  EXPECT_EQ(library.fonts().begin()->second, 1) << "the first font of a descriptor stays";
}

TEST_F(LibraryTest, ABitmapThatFailsToDecodeIsRememberedAndGivesNoInstance) {
  base::log::Capture capture("error");
  const std::vector<std::uint8_t> garbage{1, 2, 3, 4, 5};
  swf::DefineBitsLossless lossless;
  lossless.id = 7;
  lossless.width = 4;
  lossless.height = 4;
  lossless.data = garbage;
  library.register_character(
      7, Character{.tag = CharacterTag::Bitmap, .bitmap = std::make_shared<BitmapCharacter>(lossless)});
  // The size comes from the tag's own width and height, so it is known even though the data cannot
  // be decoded.
  EXPECT_EQ(library.bitmap_size(7), (render::BitmapSize{4, 4}));
  EXPECT_FALSE(library.bitmap_size(8));
  render::NullRenderer backend(render::ViewportDimensions{1, 1, 1.0});
  EXPECT_FALSE(library.bitmap_handle(7, backend));
  EXPECT_FALSE(library.bitmap_handle(7, backend));
  ASSERT_EQ(capture.records().size(), 1u) << "the failure is logged once, not on every request";
  EXPECT_TRUE(capture.records()[0].message.starts_with("Failed to register bitmap character 7: "));
  // Instantiating reports the missing bitmap with a record of its own, which brings the count from
  // 1 to 2.
  fx.run([&](DisplayContext& ctx) { EXPECT_FALSE(library.instantiate_by_id(ctx.mc, 7)); });
  EXPECT_EQ(capture.records().size(), 2u);
}

// A zlib stream of one stored block holding `raw`.
std::vector<std::uint8_t> stored_zlib(const std::vector<std::uint8_t>& raw) {
  // A stored block has a 16-bit length field, so raw may hold at most 65535 bytes.
  const auto n = static_cast<std::uint16_t>(raw.size());
  // After the two zlib header bytes comes a block marked as final and stored, then the length and
  // its complement, low byte first. Eight raw bytes give 08 00 F7 FF.
  std::vector<std::uint8_t> out{0x78, 0x01, 0x01, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)};
  out.insert(out.end(), raw.begin(), raw.end());
  // Adler-32 keeps two running sums modulo 65521. The first starts at 1, and the second adds up
  // the successive values of the first.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  const std::uint32_t adler = b << 16 | a;
  // The checksum goes out high byte first, the opposite of the block length above.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler >> shift));
  return out;
}

// One palette entry and four pixels: an image of any size from a few bytes
// of data (the rest of its pixels are transparent).
const std::vector<std::uint8_t> kFewBytes = stored_zlib({255, 0, 0, 255, 0, 0, 0, 0});

// The data is the same for every size, so width and height alone decide how much memory the
// decoded pixels would need.
swf::DefineBitsLossless small_data_image(std::uint16_t id, std::uint16_t width, std::uint16_t height) {
  swf::DefineBitsLossless lossless;
  lossless.id = id;
  lossless.version = 2;
  lossless.format.kind = swf::BitmapFormatKind::ColorMap8;
  lossless.width = width;
  lossless.height = height;
  lossless.data = kFewBytes;
  return lossless;
}

// Character 7, an 8000x8000 image of a few bytes, and 8, one of 16x16.
void register_huge_and_small_images(MovieLibrary& library) {
  for (const auto& image : {small_data_image(7, 8000, 8000), small_data_image(8, 16, 16)})
    library.register_character(
        image.id, Character{.tag = CharacterTag::Bitmap, .bitmap = std::make_shared<BitmapCharacter>(image)});
}

// The pixels an instance decodes are asked of the memory budget first: an
// 8000x8000 image of a few bytes is left out with one line, under a budget
// that holds a small one, and nothing is refused for it (no script stops).
TEST_F(LibraryTest, ABitmapInstancePastTheMemoryBudgetIsLeftOut) {
  // The budget is 67,108,864 bytes. At four bytes a pixel the large image would need 256,000,000
  // and the small one 1,024.
  fx.arena.set_budget(std::size_t{64} << 20);
  base::log::Capture capture("error");
  register_huge_and_small_images(library);
  fx.run([&](DisplayContext& ctx) {
    EXPECT_FALSE(library.instantiate_by_id(ctx.mc, 7));
    const auto small = library.instantiate_by_id(ctx.mc, 8);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->get().pixel_width, 16u);
    // The large image is turned away before its pixels are charged, so the refusal itself must not
    // push the arena over its budget.
    EXPECT_FALSE(ctx.mc.over_budget());
  });
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].message,
            "Bitmap character 7 of 8000x8000 would pass the memory budget of 64 MiB; it is not shown");
}

// A bitmap drawn as a shape's fill is asked of the budget as an instance is:
// the 8000x8000 image of a few bytes is left out with one line, and is not
// tried again on the next frame; a small one registers and its pixels count
// against the budget.
TEST_F(LibraryTest, ABitmapFillPastTheMemoryBudgetIsLeftOut) {
  fx.arena.set_budget(std::size_t{64} << 20);
  base::log::Capture capture("error");
  register_huge_and_small_images(library);
  render::NullRenderer backend(render::ViewportDimensions{1, 1, 1.0});
  fx.run([&](DisplayContext& ctx) {
    BitmapFills fills(&library, &ctx.mc);
    // Asking for the size decodes nothing, so it works even for an image whose pixels would not
    // fit.
    EXPECT_EQ(fills.bitmap_size(7), (render::BitmapSize{8000, 8000}));
    EXPECT_FALSE(fills.bitmap_handle(7, backend));
    EXPECT_FALSE(fills.bitmap_handle(7, backend));
    // Measured after the refused image, so the differences below show only the small image's
    // charge: 16 * 16 * 4 = 1024 bytes.
    const std::size_t room = ctx.mc.budget_room();
    EXPECT_TRUE(fills.bitmap_handle(8, backend));
    EXPECT_EQ(room - ctx.mc.budget_room(), 16u * 16u * 4u);
    EXPECT_TRUE(fills.bitmap_handle(8, backend));
    EXPECT_EQ(room - ctx.mc.budget_room(), 16u * 16u * 4u) << "a registered fill is counted once";
    EXPECT_FALSE(ctx.mc.over_budget());
    // Without a library there is nothing to look up, and the result is simply no handle.
    EXPECT_FALSE(BitmapFills(nullptr, &ctx.mc).bitmap_handle(8, backend));
  });
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].message,
            "Bitmap character 7 of 8000x8000 would pass the memory budget of 64 MiB; it is not shown");
}

TEST_F(LibraryTest, LibrariesAreKeyedByMovieIdentity) {
  Library libraries;
  const auto a = test::header_movie(8, false);
  const auto b = test::header_movie(8, false);  // the same contents, another movie
  // This lookup does not create a library; library_for_movie_mut does so on first use.
  EXPECT_FALSE(libraries.library_for_movie(a));
  auto& first = libraries.library_for_movie_mut(a);
  EXPECT_EQ(&libraries.library_for_movie_mut(a), &first);
  EXPECT_NE(&libraries.library_for_movie_mut(b), &first);
  // The reference is read again after a library for b was added, so adding one must not move those
  // already there.
  EXPECT_EQ(first.swf(), a);
}

}  // namespace
}  // namespace kestrune

#include "core/library/replace_character.hpp"

namespace kestrune {
namespace {

TEST_F(LibraryTest, ReplacingAShapesCharacterKeepsTheTransformAndWarnsOnAnotherKind) {
  base::log::Capture capture("warn");
  fx.run([&](DisplayContext& ctx) {
    const auto shape = display_object::make(ctx.mc, DisplayObjectKind::Graphic, fx.avm1_movie);
    shape.write(ctx.mc).own_bounds = {swf::Twips(0), swf::Twips(20), swf::Twips(0), swf::Twips(20)};
    shape.write(ctx.mc).base.matrix.tx = swf::Twips(99);
    const auto other = display_object::make(ctx.mc, DisplayObjectKind::Graphic, fx.avm1_movie);
    other.write(ctx.mc).own_bounds = {swf::Twips(0), swf::Twips(400), swf::Twips(0), swf::Twips(400)};
    other.write(ctx.mc).character_id = 2;
    library.register_character(2, Character{.tag = CharacterTag::Graphic, .prototype = other});
    library.register_character(3, clip_character(ctx.mc, 0));

    // The bounds and the character id come from the prototype registered under 2, while the matrix
    // set on the placed shape stays: x_max goes from 20 to 400 and tx remains 99.
    replace_with(ctx.mc, shape, library, 2);
    EXPECT_EQ(shape.get().own_bounds.x_max.value, 400);
    EXPECT_EQ(shape.get().character_id, 2);
    EXPECT_EQ(shape.get().base.matrix.tx.value, 99);
    // Character 3 is a movie clip, not a graphic, so the call logs a warning and the shape keeps
    // id 2.
    replace_with(ctx.mc, shape, library, 3);
    EXPECT_EQ(shape.get().character_id, 2);
  });
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].message, "PlaceObject: expected Graphic at character ID 3");
  EXPECT_EQ(capture.records()[0].target, "kestrune_core::display_object::graphic");
}

}  // namespace
}  // namespace kestrune
