// Every tag of every real movie that the reader decodes is written back, read
// again and written again: both writes must give the same bytes under the
// same tag code. Tags whose layout leaves the writer no choice (no bit-packed
// fields) must also come back byte for byte as the authoring tool wrote them.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "base/log.hpp"
#include "fixtures.hpp"
#include "swf/container.hpp"
#include "swf/tag.hpp"
#include "swf/write/swf_file.hpp"
#include "swf/write/writer.hpp"

namespace swf::write {
namespace {

namespace fs = std::filesystem;

using swf::testing::read_file;
using swf::testing::real_fixture_files;

// Codes whose bodies hold no bit-packed field, so one record has one encoding.
// Left out although fixed-layout: EnableDebugger2 (64), DefineFontAlignZones
// (73) and DefineBinaryData (87), whose reserved word, zone masks and reserved
// 32 bits the records do not keep (the real movies hold values other than the
// ones the writer puts there).
const std::set<std::uint16_t> kCanonical = {0,  1,  5,  6,  8,  9,  12, 13, 14, 15, 17, 18, 19, 20, 21, 24,
                                            28, 35, 36, 40, 41, 43, 45, 56, 57, 58, 59, 60, 61, 62, 63, 65,
                                            66, 69, 71, 72, 74, 76, 77, 82, 86, 88, 89, 90, 91, 93};

bool same_str(const std::optional<SwfStr>& a, const std::optional<SwfStr>& b) {
  return a.has_value() == b.has_value() && (!a || *a == *b);
}

bool same_bytes(Bytes a, Bytes b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

// The records of the kinds that the writer re-encodes most, compared field by
// field (kinds with operator== are compared with it).
bool same_record(const DefineFont2& a, const DefineFont2& b) {
  constexpr std::uint8_t width_bits = FontFlag::HAS_WIDE_CODES | FontFlag::HAS_WIDE_OFFSETS;
  return a.version == b.version && a.id == b.id && a.name == b.name && a.language == b.language &&
         (a.flags & ~width_bits) == (b.flags & ~width_bits) && a.layout == b.layout && a.glyphs == b.glyphs;
}

bool same_record(const DefineText& a, const DefineText& b) {
  return a.version == b.version && a.id == b.id && a.bounds == b.bounds && a.matrix == b.matrix &&
         a.records == b.records;
}

bool same_record(const DefineFont& a, const DefineFont& b) { return a.id == b.id && a.glyphs == b.glyphs; }

bool same_record(const PlaceObject& a, const PlaceObject& b) {
  bool clips = a.clip_actions.has_value() == b.clip_actions.has_value();
  if (clips && a.clip_actions) {
    const auto& x = *a.clip_actions;
    const auto& y = *b.clip_actions;
    clips = x.all_event_flags == y.all_event_flags && x.records.size() == y.records.size();
    for (std::size_t i = 0; clips && i < x.records.size(); ++i) {
      clips = x.records[i].events == y.records[i].events && x.records[i].key_code == y.records[i].key_code &&
              same_bytes(x.records[i].action_data, y.records[i].action_data);
    }
  }
  return clips && a.version == b.version && a.action == b.action && a.depth == b.depth && a.matrix == b.matrix &&
         a.color_transform == b.color_transform && a.ratio == b.ratio && same_str(a.name, b.name) &&
         a.clip_depth == b.clip_depth && same_str(a.class_name, b.class_name) && a.filters == b.filters &&
         a.background_color == b.background_color && a.blend_mode == b.blend_mode && a.has_image == b.has_image &&
         a.is_bitmap_cached == b.is_bitmap_cached && a.is_visible == b.is_visible &&
         a.amf_data.has_value() == b.amf_data.has_value() && (!a.amf_data || same_bytes(*a.amf_data, *b.amf_data));
}

// Whether the re-read tag holds what the read one held, for the kinds this
// test knows how to compare; true for the others.
bool same_tag(const Tag& a, const Tag& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b.variant());
        if constexpr (requires { same_record(x, y); }) {
          return same_record(x, y);
        } else if constexpr (std::equality_comparable<T>) {
          return x == y;
        } else {
          return true;
        }
      },
      a.variant());
}

struct Stats {
  int tags = 0;
  int identical = 0;
  std::map<std::string, int> differing;  // kind name -> count of bodies re-encoded differently
};

Bytes body_of(const std::vector<std::uint8_t>& tag_bytes) {
  read::Reader r(Bytes(tag_bytes), 0);
  auto header = r.read_tag_code_and_length();
  return header ? r.remaining() : Bytes();
}

void check_stream(Bytes data, std::uint8_t version, const fs::path& file, Stats& stats) {
  read::Reader reader(data, version);
  while (!reader.empty()) {
    auto header = reader.read_tag_code_and_length();
    if (!header) return;
    auto body = reader.read_sub_reader(header->length);
    if (!body) return;
    const Bytes original = body->remaining();
    read::Reader body_reader(original, version);
    auto tag = read::read_tag_body(header->code, body_reader);
    if (!tag) continue;  // a body the reader refuses is not the writer's to test
    if (header->code == static_cast<std::uint16_t>(TagCode::DefineSprite)) {
      Bytes inner = original.subspan(4);
      check_stream(inner, version, file, stats);
    }
    const std::string where = fmt::format("{}: {} ({})", file.string(), tag_kind_name(*tag), header->code);

    std::vector<std::uint8_t> first;
    Writer w1(first, version);
    auto written = w1.write_tag(*tag);
    ASSERT_TRUE(written) << where << ": " << written.error().message();
    read::Reader again(Bytes(first), version);
    auto first_header = read::Reader(Bytes(first), version).read_tag_code_and_length();
    ASSERT_TRUE(first_header) << where;
    EXPECT_EQ(first_header->code, header->code) << where;
    auto reread = read::read_tag(again);
    ASSERT_TRUE(reread) << where << ": " << reread.error().message();
    EXPECT_TRUE(again.empty()) << where;
    EXPECT_TRUE(same_tag(*tag, *reread)) << where << " reads back different";

    std::vector<std::uint8_t> second;
    Writer w2(second, version);
    ASSERT_TRUE(w2.write_tag(*reread)) << where;
    EXPECT_EQ(first, second) << where;

    ++stats.tags;
    Bytes rewritten = body_of(first);
    const bool same = std::equal(rewritten.begin(), rewritten.end(), original.begin(), original.end());
    if (same) {
      ++stats.identical;
    } else {
      ++stats.differing[std::string(tag_kind_name(*tag))];
      if (kCanonical.contains(header->code)) ADD_FAILURE() << where << " was not written back byte for byte";
    }
    if (header->code == 0) break;
  }
}

TEST(WriterRoundTrip, EveryDecodedTagOfTheRealMoviesWritesBack) {
  base::log::Capture quiet("off");
  Stats stats;
  int movies = 0;
  for (const fs::path& path : real_fixture_files({".swf"})) {
    std::vector<std::uint8_t> bytes = read_file(path);
    auto swf = read::decompress_swf(Bytes(bytes));
    if (!swf) continue;
    check_stream(Bytes(swf->data), swf->header.header.version, path, stats);
    ++movies;
  }
  std::string differing;
  for (const auto& [kind, count] : stats.differing) differing += fmt::format(" {}={}", kind, count);
  RecordProperty("tags", stats.tags);
  std::printf("%d movies, %d tags, %d byte-identical; re-encoded:%s\n", movies, stats.tags, stats.identical,
              differing.c_str());
  EXPECT_GT(movies, 50);
  EXPECT_GT(stats.tags, 1000);
}

// A whole movie read, written with each compression and read again keeps its
// header and its tag stream.
TEST(WriterRoundTrip, WholeMovieSurvivesEachCompression) {
  const fs::path path = swf::testing::real_fixtures_root() / "timeline" / "timeline.swf";
  if (!fs::exists(path)) GTEST_SKIP() << "fixture missing";
  std::vector<std::uint8_t> bytes = read_file(path);
  base::log::Capture quiet("off");
  auto swf = read::decompress_swf(Bytes(bytes));
  ASSERT_TRUE(swf);
  read::Reader reader(Bytes(swf->data), swf->header.header.version);
  auto tags = read::read_tag_list(reader);
  ASSERT_TRUE(tags) << tags.error().message();
  std::vector<std::uint8_t> reference;
  std::size_t plain_size = 0;
  for (Compression c : {Compression::None, Compression::Zlib, Compression::Lzma}) {
    Header header = swf->header.header;
    header.compression = c;
    auto file = write_swf(header, *tags);
    ASSERT_TRUE(file) << file.error().message();
    auto back = read::decompress_swf(Bytes(*file));
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->header.header, header);
    if (reference.empty()) {
      reference = back->data;
      plain_size = file->size();
    } else {
      EXPECT_EQ(back->data, reference);
    }
    // The length field always counts the uncompressed file.
    EXPECT_EQ(back->header.uncompressed_len, plain_size);
  }
}

}  // namespace
}  // namespace swf::write
