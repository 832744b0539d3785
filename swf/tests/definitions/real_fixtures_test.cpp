// Every definition tag of the real movies in the shared fixtures decodes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "swf/container.hpp"
#include "swf/definitions/bitmap.hpp"
#include "swf/definitions/button.hpp"
#include "swf/definitions/font.hpp"
#include "swf/definitions/morph_shape.hpp"
#include "swf/definitions/shape.hpp"
#include "swf/definitions/sound.hpp"
#include "swf/definitions/text.hpp"
#include "swf/definitions/video.hpp"
#include "swf/read.hpp"
#include "swf/tag_code.hpp"

namespace swf {
namespace {

// Reduces a result of whatever type to its error text, so that decode can return one type for tags
// with different results. Success is nullopt, and the decoded value itself is discarded.
template <class T>
std::optional<std::string> failure(const base::Result<T, Error>& result) {
  if (result) return std::nullopt;
  return result.error().message();
}

// Decodes a body of one of the definition tags; nullopt when `code` is not one.
std::optional<std::optional<std::string>> decode(TagCode code, Bytes body, std::uint8_t version) {
  // The result has two layers. An empty outer optional means the tag is not a definition tag; an
  // engaged outer one holds the outcome, where an empty inner optional means success and a string
  // is the error. Readers shared by several tags receive the tag's version as their last argument.
  switch (code) {
    case TagCode::DefineShape: return failure(read_define_shape(body, version, 1));
    case TagCode::DefineShape2: return failure(read_define_shape(body, version, 2));
    case TagCode::DefineShape3: return failure(read_define_shape(body, version, 3));
    case TagCode::DefineShape4: return failure(read_define_shape(body, version, 4));
    case TagCode::DefineMorphShape: return failure(read_define_morph_shape(body, version, 1));
    case TagCode::DefineMorphShape2: return failure(read_define_morph_shape(body, version, 2));
    case TagCode::DefineFont: return failure(read_define_font(body, version));
    case TagCode::DefineFont2: return failure(read_define_font_2(body, version, 2));
    case TagCode::DefineFont3: return failure(read_define_font_2(body, version, 3));
    case TagCode::DefineFont4: return failure(read_define_font_4(body));
    case TagCode::DefineFontInfo: return failure(read_define_font_info(body, 1));
    case TagCode::DefineFontInfo2: return failure(read_define_font_info(body, 2));
    case TagCode::DefineFontAlignZones: return failure(read_define_font_align_zones(body));
    case TagCode::DefineFontName: return failure(read_define_font_name(body));
    case TagCode::CsmTextSettings: return failure(read_csm_text_settings(body));
    case TagCode::DefineText: return failure(read_define_text(body, 1));
    case TagCode::DefineText2: return failure(read_define_text(body, 2));
    case TagCode::DefineEditText: return failure(read_define_edit_text(body));
    case TagCode::DefineButton: return failure(read_define_button(body));
    case TagCode::DefineButton2: return failure(read_define_button_2(body));
    case TagCode::DefineButtonCxform: return failure(read_define_button_cxform(body));
    case TagCode::DefineButtonSound: return failure(read_define_button_sound(body));
    case TagCode::DefineBits:
    case TagCode::DefineBitsJpeg2: return failure(read_define_bits(body));
    // No reader is called for this tag, so it counts as decoded. The explicit type matters: a bare
    // nullopt would empty the outer optional and make the tag look like one that is not covered.
    // SoundStreamBlock below works the same way.
    case TagCode::JpegTables: return std::optional<std::string>();
    case TagCode::DefineBitsJpeg3: return failure(read_define_bits_jpeg_3_or_4(body, 3));
    case TagCode::DefineBitsJpeg4: return failure(read_define_bits_jpeg_3_or_4(body, 4));
    case TagCode::DefineBitsLossless: return failure(read_define_bits_lossless(body, 1));
    case TagCode::DefineBitsLossless2: return failure(read_define_bits_lossless(body, 2));
    case TagCode::DefineSound: return failure(read_define_sound(body));
    case TagCode::StartSound: return failure(read_start_sound(body));
    case TagCode::StartSound2: return failure(read_start_sound_2(body));
    case TagCode::SoundStreamHead:
    case TagCode::SoundStreamHead2: return failure(read_sound_stream_head(body));
    case TagCode::SoundStreamBlock: return std::optional<std::string>();
    case TagCode::DefineVideoStream: return failure(read_define_video_stream(body));
    case TagCode::VideoFrame: return failure(read_video_frame(body));
    default: return std::nullopt;
  }
}

// Collects results across all movies. It owns plain strings and counts, so nothing in it refers to
// a movie's data after that movie is released.
struct Walk {
  std::map<std::string, int> decoded;  // per tag name
  std::vector<std::string> failures;
};

// Walks one tag list and calls itself for sprites. Problems with the tag framing end the list
// quietly; only a body that a definition reader rejects is recorded as a failure.
void walk_tags(Bytes data, std::uint8_t version, const std::string& file, Walk& walk, int depth = 0) {
  read::Reader reader(data, version);
  while (!reader.empty()) {
    auto header = reader.read_tag_code_and_length();
    if (!header) return;
    // The body is taken before the code is looked at, so the reader has already moved past it
    // whenever the loop skips a tag.
    auto body = reader.read_slice(header->length);
    if (!body) return;  // a movie cut short ends here
    // Code 0 is the End tag. It closes this list only; inside a sprite, the outer walk goes on
    // after the sprite's body.
    if (header->code == 0) return;
    auto code = tag_code_from_u16(header->code);
    if (!code) continue;
    // A sprite's tags start after its 2-byte id and 2-byte frame count. A body too short for
    // those, or one nested 16 levels deep, falls through to decode, which does not cover sprites,
    // so it is skipped and the recursion stays bounded.
    if (*code == TagCode::DefineSprite && body->size() >= 4 && depth < 16) {
      walk_tags(body->subspan(4), version, file, walk, depth + 1);
      continue;
    }
    auto result = decode(*code, *body, version);
    if (!result) continue;
    const std::string name(tag_code_name(*code));
    // The first test checked the outer optional; this one checks the inner, where a value means an
    // error text.
    if (*result) {
      walk.failures.push_back(file + ": " + name + ": " + **result);
    } else {
      ++walk.decoded[name];
    }
  }
}

TEST(RealFixtures, EveryDefinitionTagDecodes) {
  const std::filesystem::path root = testing::real_fixtures_root();
  Walk walk;
  int movies = 0;
  for (const std::filesystem::path& path : testing::real_fixture_files({".swf"})) {
    std::vector<std::uint8_t> file = testing::read_file(path);
    // Both the file bytes and the decompressed movie live until the end of this iteration, longer
    // than the walk that reads them.
    auto movie = read::decompress_swf(Bytes(file.data(), file.size()));
    if (!movie) continue;  // the deliberately broken movies fail in the container reader
    ++movies;
    walk_tags(Bytes(movie->data.data(), movie->data.size()), movie->header.header.version,
              std::filesystem::relative(path, root).string(), walk);
  }
  // Without a minimum, a missing or empty fixture directory would let the test pass with nothing
  // checked.
  EXPECT_GT(movies, 50);
  // Failures are reported together at the end, so one run shows each rejected tag with its file
  // and tag name.
  for (const auto& failure : walk.failures) ADD_FAILURE() << failure;
  // The fixtures hold every family of definition tags.
  for (const char* name : {"DefineShape", "DefineShape3", "DefineShape4", "DefineMorphShape", "DefineMorphShape2",
                           "DefineFont3", "DefineText", "DefineEditText", "DefineButton2", "DefineBitsLossless2",
                           "DefineSound", "SoundStreamHead", "DefineVideoStream", "VideoFrame", "DefineFontName"}) {
    // Indexing the map adds a zero entry for a tag that never appeared. That makes the check fail
    // for that name and leaves the total below unchanged.
    EXPECT_GT(walk.decoded[name], 0) << name;
  }
  int total = 0;
  for (const auto& [name, count] : walk.decoded) total += count;
  EXPECT_GT(total, 500);
}

}  // namespace
}  // namespace swf
