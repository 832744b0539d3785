/*
 * Parses single tags from hand-built bodies and checks the records, warnings and errors that come
 * back. Each test gives a numeric tag code and a body to read_one, which frames them, runs
 * read_tag and returns the result, and the test then takes the record out with get_if. The bytes
 * of the last tag stay in one buffer per thread, so a record that points into them holds only
 * until the next read_one call. Short bodies must give an end-of-file error, while surplus bytes
 * give a warning and still a record.
 */
#include "swf/asset_tags.hpp"

#include <gtest/gtest.h>

#include "base/log.hpp"
#include "bytes.hpp"
#include "swf/tag.hpp"

namespace swf::read {
namespace {

using testing::append;
using testing::append_str;
using testing::bytes;
using testing::ByteVec;
using testing::reader_of;
using testing::tag;

Result<Tag> read_one(std::uint16_t code, const ByteVec& body) {
  // The returned tag can point into these bytes, so they have to outlive the call. A local buffer
  // would leave its strings and data dangling.
  static thread_local ByteVec storage;
  storage = tag(code, body);
  Reader r = reader_of(storage);
  return read_tag(r);
}

TEST(FileAttributes, MasksFlagsAndNeedsFourBytes) {
  auto t = read_one(69, bytes({0xFF, 0xFF, 0xFF, 0xFF}));
  ASSERT_TRUE(t);
  // The mask 0x79 keeps bits 0, 3, 4, 5 and 6, the five flags listed below, and drops the rest of
  // the word.
  EXPECT_EQ(t->get_if<FileAttributes>()->bits(), 0x79);
  EXPECT_EQ(t->get_if<FileAttributes>()->debug(),
            "USE_NETWORK_SANDBOX | IS_ACTION_SCRIPT_3 | HAS_METADATA | USE_GPU | USE_DIRECT_BLIT");
  EXPECT_EQ(read_one(69, bytes({1, 0, 0})).error().message(),
            "Error parsing SWF tag FileAttributes: unexpected end of file");
  EXPECT_EQ(FileAttributes().debug(), "0x0");
}

TEST(SetBackgroundColor, OpaqueAndTrailingByteWarns) {
  base::log::Capture capture;
  // The first three bytes are the colour, and alpha is filled in as 255. The fourth byte is left
  // over, which is logged but does not fail the read.
  auto t = read_one(9, bytes({0xFF, 0, 0, 7}));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->get_if<SetBackgroundColor>()->color, (Color{255, 0, 0, 255}));
  EXPECT_TRUE(capture.contains("swf::read", base::log::Level::Warn,
                               "Data remaining in buffer when parsing SetBackgroundColor"));
}

TEST(Protect, OptionalPasswordHash) {
  EXPECT_FALSE(read_one(24, {})->get_if<Protect>()->password_hash);
  auto with_hash = read_one(24, bytes({0, 0, 'x', 0}));
  EXPECT_EQ(with_hash->get_if<Protect>()->password_hash, std::optional(SwfStr::from_view("x")));
  // An empty body means no password, but once there are bytes, two of them and a terminated string
  // are required.
  EXPECT_TRUE(read_one(24, bytes({0, 0})).error().source()->is_eof());
  EXPECT_TRUE(read_one(24, bytes({0})).error().source()->is_eof());
}

TEST(EnableTelemetry, EmptyOrThirtyTwoByteHash) {
  EXPECT_TRUE(read_one(93, bytes({0, 0}))->get_if<EnableTelemetry>()->password_hash.empty());
  // The 34 bytes are two that are skipped and 32 of hash. The 20-byte body further down leaves
  // just 18 for the hash and fails.
  ByteVec full(34, 0xAB);
  EXPECT_EQ(read_one(93, full)->get_if<EnableTelemetry>()->password_hash.size(), 32u);
  EXPECT_TRUE(read_one(93, ByteVec(20, 0)).error().source()->is_eof());
}

TEST(DebugId, SixteenBytesOrFillWholeBuffer) {
  ByteVec id(16);
  for (int i = 0; i < 16; ++i) id[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  auto t = read_one(63, id);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->get_if<DebugId>()->id[15], 15);
  EXPECT_EQ(read_one(63, ByteVec(15)).error().source()->message(), "failed to fill whole buffer");
}

TEST(DoAbc2, KeepsOnlyTheLazyBit) {
  ByteVec body = bytes({0xFF, 0xFF, 0xFF, 0xFF});
  append_str(body, "frame1");
  append(body, bytes({0x10, 0x00, 0x2E, 0x00}));
  auto t = read_one(82, body);
  ASSERT_TRUE(t);
  const DoAbc2* abc = t->get_if<DoAbc2>();
  // All 32 flag bits are set in the input, and bit 0 alone survives.
  EXPECT_EQ(abc->flags, 1u);
  EXPECT_TRUE(abc->is_lazy_initialize());
  EXPECT_EQ(abc->name, "frame1");
  EXPECT_EQ(abc->data.size(), 4u);
  EXPECT_TRUE(read_one(82, bytes({1, 0, 0, 0})).error().source()->is_eof());
}

TEST(ExportAssets, CountsAndShortLists) {
  // The count says two assets but one follows, so the read runs out at the second id.
  ByteVec one_of_two = bytes({2, 0, 1, 0});
  append_str(one_of_two, "a");
  EXPECT_TRUE(read_one(56, one_of_two).error().source()->is_eof());

  base::log::Capture capture;
  // With a count of zero the two 9 bytes are never read, hence the warning.
  auto empty = read_one(56, bytes({0, 0, 9, 9}));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->get_if<ExportAssets>()->assets.empty());
  EXPECT_TRUE(
      capture.contains("swf::read", base::log::Level::Warn, "Data remaining in buffer when parsing ExportAssets"));

  ByteVec two = bytes({2, 0, 1, 0});
  append_str(two, "a");
  append(two, bytes({2, 0}));
  append_str(two, "bc");
  // Code 76 has the same layout as 56 and differs in the record it gives.
  auto t = read_one(76, two);
  ASSERT_TRUE(t);
  const auto& classes = t->get_if<SymbolClass>()->classes;
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes[1].id, 2);
  EXPECT_EQ(classes[1].name, "bc");
}

TEST(ImportAssets, BothCodesGiveOneRecord) {
  ByteVec v1;
  append_str(v1, "lib.swf");
  append(v1, bytes({1, 0, 4, 0}));
  append_str(v1, "sym");
  ByteVec v2;
  append_str(v2, "lib.swf");
  append(v2, bytes({1, 0}));  // reserved
  append(v2, bytes({1, 0, 4, 0}));
  append_str(v2, "sym");
  // Code 71 has two extra bytes after the URL. They must be skipped, or they would be taken for
  // the count.
  for (auto [code, body] : {std::pair{57, v1}, std::pair{71, v2}}) {
    auto t = read_one(static_cast<std::uint16_t>(code), body);
    ASSERT_TRUE(t) << code;
    const ImportAssets* import = t->get_if<ImportAssets>();
    EXPECT_EQ(import->url, "lib.swf");
    ASSERT_EQ(import->imports.size(), 1u);
    EXPECT_EQ(import->imports[0].name, "sym");
  }
}

TEST(ScriptAndDataTags, BorrowTheirBodies) {
  auto action = read_one(12, bytes({0x07, 0x00}));
  EXPECT_EQ(action->get_if<DoAction>()->action_data.size(), 2u);
  auto init = read_one(59, bytes({3, 0, 0x00}));
  EXPECT_EQ(init->get_if<DoInitAction>()->id, 3);
  EXPECT_EQ(init->get_if<DoInitAction>()->action_data.size(), 1u);
  // The four bytes after the id are skipped, so the data is just 'd'. With three of them the body
  // is too short.
  auto binary = read_one(87, bytes({7, 0, 9, 9, 9, 9, 'd'}));
  EXPECT_EQ(binary->get_if<DefineBinaryData>()->id, 7);
  EXPECT_EQ(binary->get_if<DefineBinaryData>()->data.size(), 1u);
  EXPECT_TRUE(read_one(87, bytes({7, 0, 9, 9, 9})).error().source()->is_eof());
  auto grid = read_one(78, bytes({2, 0, 0x00}));
  EXPECT_EQ(grid->get_if<DefineScalingGrid>()->splitter_rect, Rectangle{});
  auto limits = read_one(65, bytes({0x00, 0x01, 15, 0}));
  // Words are little-endian, so 0x00, 0x01 reads as 256.
  EXPECT_EQ(*limits->get_if<ScriptLimits>(), (ScriptLimits{256, 15}));
  ByteVec product = bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 4});
  product.resize(26);
  EXPECT_EQ(read_one(41, product)->get_if<ProductInfo>()->minor_version, 4);
  EXPECT_TRUE(read_one(41, ByteVec(25)).error().source()->is_eof());
  // Code 64 has two bytes ahead of the hash. Code 58 has none, but still needs the string's
  // closing zero, so an empty body fails.
  auto debugger = read_one(64, bytes({0, 0, 'p', 0}));
  EXPECT_EQ(debugger->get_if<EnableDebugger>()->password_hash, "p");
  EXPECT_TRUE(read_one(58, {}).error().source()->is_eof());
}

}  // namespace
}  // namespace swf::read
