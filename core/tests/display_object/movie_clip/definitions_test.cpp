// Definition tags into the library: bitmaps, id collisions, sounds, videos,
// sprites and the tags that change a character already there.
#include <zlib.h>

#include "base/log.hpp"
#include "preload_fixture.hpp"

namespace kestrune {
namespace {

using test::Tags;

// Log target of the messages raised while tags are handled. The library reports id collisions
// under a target of its own, which is why one test below spells out another string.
constexpr std::string_view target = "kestrune_core::display_object::movie_clip";

// A 1 x 1 opaque red PNG.
std::vector<std::uint8_t> red_png() {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Appends one PNG chunk: the length of the data alone, the type, the data and the checksum, with
  // both numbers in big-endian order.
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    const auto n = static_cast<std::uint32_t>(data.size());
    // Shifts of 24, 16, 8 and 0 put the high byte first, so a length of 13 is written as 0, 0, 0,
    // 13.
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(n >> s));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    // The checksum covers the type and the data but not the length, hence the joined body.
    const auto crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(crc >> s));
  };
  chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
  // A PNG row starts with a filter byte, here 0 for no filter, followed by the four channels of
  // the single pixel.
  const std::uint8_t row[] = {0, 255, 0, 0, 255};
  std::vector<std::uint8_t> packed(64);
  // compress reads this as the room available and overwrites it with the bytes produced. The
  // resize afterwards drops the unused tail, which must not end up in the chunk.
  uLongf packed_len = packed.size();
  compress(packed.data(), &packed_len, row, sizeof row);
  packed.resize(packed_len);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return png;
}

// Looks the id up in the library of the first root's movie and gives null when nothing is
// registered there. The pointer leads into that library, so it must not be used after fx is gone.
const Character* character(test::PreloadArena& fx, std::uint16_t id) {
  return fx.run([&](PreloadContext& ctx, test::PreloadRoot& root) {
    return ctx.library.library_for_movie_mut(root.kept[0].get().movie).character_by_id(id);
  });
}

TEST(MovieClipDefinitions, DefineBitsWithoutUsableTablesKeepsItsData) {
  // No tables, empty tables (never stored) and one byte (too short to glue).
  using Tables = std::optional<std::vector<std::uint8_t>>;
  for (const Tables& tables :
       {Tables(), Tables(std::vector<std::uint8_t>{}), Tables(std::vector<std::uint8_t>{0xFF})}) {
    Tags tags;
    if (tables) tags.tag(8, Tags().raw(*tables));
    // The image data is a complete PNG that needs no tables. Bytes glued in front of it would push
    // its signature away from the start, so a successful decode shows that the data was left
    // alone.
    tags.tag(6, Tags().u16(1).raw(red_png())).show_frame().end();
    test::PreloadArena fx;
    fx.add_root(test::movie_of(tags));
    ASSERT_TRUE(fx.preload_all());
    const auto* bitmap = character(fx, 1);
    // The printed number is the size of the tables, with 99 standing for the case without a tables
    // tag.
    ASSERT_NE(bitmap, nullptr) << (tables ? tables->size() : 99);
    ASSERT_EQ(bitmap->tag, CharacterTag::Bitmap);
    EXPECT_EQ(bitmap->bitmap->size().width, 1u);
    const auto decoded = bitmap->bitmap->decode();
    ASSERT_TRUE(decoded) << decoded.error().message();
    EXPECT_EQ(decoded->width(), 1u);
  }
}

TEST(MovieClipDefinitions, SecondDefinitionOfAnIdKeepsTheFirst) {
  base::log::Capture capture;
  test::PreloadArena fx;
  // The second definition with id 4 is binary data, a different kind, so the kind found afterwards
  // tells which of the two was kept.
  fx.add_root(test::movie_of(Tags().define_shape(4).tag(87, Tags().u16(4).u32(0).u8(9)).show_frame().end()));
  ASSERT_TRUE(fx.preload_all());
  EXPECT_EQ(character(fx, 4)->tag, CharacterTag::Graphic);
  EXPECT_TRUE(capture.contains("kestrune_core::library", base::log::Level::Error, "Tried to register ID 4 twice"));
}

TEST(MovieClipDefinitions, UnreadableJpeg2IsLoggedAndNotRegistered) {
  base::log::Capture capture;
  test::PreloadArena fx;
  // Three bytes are no image in any format. The shape after them shows that a failed definition
  // does not end the preload.
  fx.add_root(test::movie_of(Tags().tag(21, Tags().u16(2).u8(1).u8(2).u8(3)).define_shape(3).show_frame().end()));
  ASSERT_TRUE(fx.preload_all());
  EXPECT_EQ(character(fx, 2), nullptr);
  EXPECT_NE(character(fx, 3), nullptr);
  EXPECT_TRUE(capture.contains(target, base::log::Level::Error,
                               "Error running definition tag: DefineBitsJpeg2, got Couldn't register bitmap: "));
}

TEST(MovieClipDefinitions, VideoFrameIntoAShapeFailsWithItsId) {
  base::log::Capture capture;
  test::PreloadArena fx;
  // The stream gets id 8, two frames and a size of 32 by 24 pixels, followed by its flags and
  // codec bytes.
  const Tags video = Tags().u16(8).u16(2).u16(32).u16(24).u8(0).u8(2);
  // The first video frame names the shape and the second names the stream, so the failure of the
  // one must not keep the other from being stored.
  fx.add_root(test::movie_of(Tags()
                                 .define_shape(6)
                                 .tag(60, video)
                                 .tag(61, Tags().u16(6).u16(0).u8(1))
                                 .tag(61, Tags().u16(8).u16(0).u8(1))
                                 .show_frame()
                                 .end()));
  ASSERT_TRUE(fx.preload_all());
  EXPECT_TRUE(capture.contains(target, base::log::Level::Error,
                               "Error running definition tag: VideoFrame, got Attempted to preload video frames into "
                               "non-video character 6"));
  const auto* stream = character(fx, 8);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->prototype->get().pixel_width, 32u);
  // The frame tagged for the video entered its frame map.
  ASSERT_TRUE(stream->prototype->get().video);
  // The stream announces two frames but only one frame tag follows, so the map counts what arrived
  // and not what was promised.
  EXPECT_EQ(stream->prototype->get().video->embedded->frames.size(), 1u);
}

TEST(MovieClipDefinitions, CsmTextSettingsWithoutAdvancedRenderingIsPixelFitted) {
  test::PreloadArena fx;
  std::vector<TextRenderSettings> applied;
  // Records the settings in the order in which the tags are applied, so the results can be checked
  // by index.
  fx.hooks.set_render_settings = [&](PreloadContext&, DisplayObject, const TextRenderSettings& s) {
    applied.push_back(s);
  };
  // DefineText: id, empty bounds, identity matrix, 0 glyph and advance bits, end.
  const Tags text = Tags().u16(3).u8(0).u8(0).u8(0).u8(0).u8(0);
  // Flags: advanced off with sub-pixel grid fit (0x10), then thickness 2.0, sharpness 3.0.
  const Tags settings_off = Tags().u16(3).u8(0x10).u32(0x40000000).u32(0x40400000).u8(0);
  // Only the 0x40 bit differs from the settings above, so any difference in the outcome comes from
  // the advanced flag.
  const Tags settings_on = Tags().u16(3).u8(0x40 | 0x10).u32(0x40000000).u32(0x40400000).u8(0);
  fx.add_root(test::movie_of(Tags().tag(11, text).tag(74, settings_off).tag(74, settings_on).show_frame().end()));
  ASSERT_TRUE(fx.preload_all());
  ASSERT_EQ(applied.size(), 2u);
  // With the flag off, the sub-pixel fit, the thickness and the sharpness in the tag are all
  // ignored: the grid fit becomes 1 and the other two become zero.
  EXPECT_EQ(applied[0], (TextRenderSettings{false, 1, 0.0f, 0.0f}));
  EXPECT_EQ(applied[1], (TextRenderSettings{true, static_cast<std::uint8_t>(swf::TextGridFit::SubPixel), 2.0f, 3.0f}));
}

TEST(MovieClipDefinitions, ModifierTagsOnTheWrongCharacterWarn) {
  base::log::Capture capture;
  test::PreloadArena fx;
  // DefineButton2 in an AVM2 movie: id, flags, empty action offset, no records (end byte).
  const Tags button = Tags().u16(2).u8(0).u16(0).u8(0);
  // Id 2 is a button, id 77 is never defined and id 9 is a shape. Each modifier tag is aimed at a
  // character it cannot change, apart from tag 17, the button sound, which goes to the button.
  fx.add_root(test::movie_of(Tags()
                                 .tag(34, button)
                                 .tag(23, Tags().u16(2))
                                 .tag(23, Tags().u16(77))
                                 .tag(17, Tags().u16(2).u16(0).u16(0).u16(0).u16(0))
                                 .define_shape(9)
                                 .tag(78, Tags().u16(9).u8(0))
                                 .tag(74, Tags().u16(9).u8(0).u32(0).u32(0).u8(0))
                                 .show_frame()
                                 .end(),
                             {.as3 = true}));
  ASSERT_TRUE(fx.preload_all());
  EXPECT_EQ(character(fx, 2)->tag, CharacterTag::Avm2Button);
  for (const char* text :
       {"DefineButtonCxform: Tried to apply on non-button ID 2", "DefineButtonCxform: Character ID 77 doesn't exist",
        "DefineScalingGrid for invalid ID 9", "Tried to apply CSMTextSettings to non-text character ID 9"}) {
    EXPECT_TRUE(capture.contains(target, base::log::Level::Warn, text)) << text;
  }
  // The button that was refused as a target for the colour transform draws no warning for its
  // sound tag.
  EXPECT_FALSE(capture.contains(target, base::log::Level::Warn, "DefineButtonSound"));
}

// The taken id ends the first chunk right after the sprite, so even an unlimited budget gives
// false. The second call resumes behind the sprite and loads shape 7, while shape 6 inside the
// refused sprite is never read.
TEST(MovieClipDefinitions, SpriteWithATakenIdStopsTheChunkAndIsNotPreloaded) {
  test::PreloadArena fx;
  fx.add_root(test::movie_of(Tags()
                                 .define_shape(5)
                                 .define_sprite(5, 1, Tags().define_shape(6).show_frame().end())
                                 .define_shape(7)
                                 .show_frame()
                                 .end()));
  // One budget serves both calls, because an unlimited one does not run down.
  PreloadBudget budget = PreloadBudget::unlimited();
  EXPECT_FALSE(fx.preload(budget));
  EXPECT_EQ(character(fx, 5)->tag, CharacterTag::Graphic);
  EXPECT_EQ(character(fx, 6), nullptr);
  EXPECT_EQ(character(fx, 7), nullptr);
  EXPECT_TRUE(fx.preload(budget));
  EXPECT_NE(character(fx, 7), nullptr);
  EXPECT_EQ(character(fx, 6), nullptr);
}

TEST(MovieClipDefinitions, BinaryDataIsARangeOfTheMovie) {
  test::PreloadArena fx;
  fx.add_root(test::movie_of(Tags().tag(87, Tags().u16(3).u32(0).u8(7).u8(8)).show_frame().end()));
  ASSERT_TRUE(fx.preload_all());
  const auto* data = character(fx, 3);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->binary_data.size(), 2u);
  EXPECT_EQ(data->binary_data[0], 7);
  const auto& movie = fx.run([](PreloadContext&, test::PreloadRoot& root) { return root.kept[0].get().movie; });
  // The body starts after a two-byte tag header, and the id and a reserved 32-bit field take six
  // more bytes. Comparing addresses shows that the bytes are viewed in place and not copied.
  EXPECT_EQ(data->binary_data.data(), movie->data.data() + 2 + 6);
}

// Everything but the registration of sounds is inherited from the null backend, so the refusal is
// the only behaviour that differs.
class RefusingAudio final : public NullAudioBackend {
public:
  base::Result<SoundHandle, AudioError> register_sound(const swf::DefineSound&) override {
    return std::unexpected(AudioError{AudioErrorKind::Unsupported, "no"});
  }
};

TEST(MovieClipDefinitions, RefusedSoundIsLoggedAndNotRegistered) {
  base::log::Capture capture;
  // Declared before fx, which keeps a pointer to it, so that it is destroyed after fx.
  RefusingAudio audio;
  test::PreloadArena fx;
  fx.audio = &audio;
  // DefineSound: id, format byte (uncompressed 5.5 kHz 8-bit mono), sample count, one sample.
  fx.add_root(test::movie_of(Tags().tag(14, Tags().u16(4).u8(0x00).u32(1).u8(0)).show_frame().end()));
  ASSERT_TRUE(fx.preload_all());
  EXPECT_EQ(character(fx, 4), nullptr);
  EXPECT_TRUE(
      capture.contains(target, base::log::Level::Error, "MovieClip::define_sound: Unable to register sound ID 4"));
}

}  // namespace
}  // namespace kestrune
