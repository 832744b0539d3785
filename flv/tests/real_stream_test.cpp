// A real FLV stream from an authoring tool: VP6 video, MP3 sound, metadata and
// XMP script data. Read completely forwards, then backwards from the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.hpp"
#include "flv/flv.hpp"
#include "base/testing/paths.hpp"

namespace flv {
namespace {

// A file that cannot be opened gives an empty vector, which the size check in SetUp then reports.
// Binary mode keeps the bytes unchanged on platforms that translate line ends.
std::vector<std::uint8_t> read_fixture() {
  std::ifstream in(std::string(OSTREL_FIXTURES_DIR) + "/real/video/src/frames_wide.flv", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using testing::text_of;

// What is compared between the two directions. The start is the offset of the tag's leading
// previous-tag-size field, and the kind is the index of the alternative held in the tag's data.
struct Summary {
  std::uint64_t start;
  std::uint32_t timestamp;
  std::size_t kind;
};

// Owns the file's bytes for the length of one test. Parsed tags hold views into them, so the
// vector must not change while a tag is in use.
class FramesWide : public ::testing::Test {
protected:
  void SetUp() override {
    data_ = read_fixture();
    // The counts and offsets expected below belong to this exact file. A fatal failure here keeps
    // the test body from running.
    ASSERT_EQ(data_.size(), 72968u);
  }
  flv::Bytes bytes() const { return flv::Bytes(data_); }

  std::vector<std::uint8_t> data_;
};

TEST_F(FramesWide, ReadsEveryTagForwards) {
  Reader reader(bytes());
  auto header = Header::parse(reader);
  ASSERT_TRUE(header) << header.error().message();
  EXPECT_EQ(*header, (Header{1, 5, 9}));

  std::map<std::size_t, int> kinds;
  std::vector<std::uint32_t> timestamps;
  int key_frames = 0;
  while (true) {
    auto tag = Tag::parse(reader);
    if (!tag) {
      EXPECT_TRUE(tag.error().is_end_of_data()) << tag.error().message();
      break;
    }
    // A tag can parse and still carry an error in place of its body, so success of the parse alone
    // does not show that the body was understood.
    ASSERT_FALSE(std::holds_alternative<Error>(tag->data)) << std::get<Error>(tag->data).message();
    EXPECT_EQ(tag->stream_id, 0u);
    kinds[tag->data.index()]++;
    timestamps.push_back(tag->timestamp);
    if (const auto* audio = std::get_if<AudioData>(&tag->data)) {
      EXPECT_EQ(audio->format, 2);  // MP3, 44 kHz, 16-bit, stereo
      EXPECT_EQ(audio->rate, 3);
      EXPECT_EQ(audio->size, 1);
      EXPECT_EQ(audio->type, 1);
      EXPECT_EQ(audio->data.kind, AudioDataType::Kind::Raw);
      EXPECT_FALSE(audio->data.bytes.empty());
    }
    if (const auto* video = std::get_if<VideoData>(&tag->data)) {
      EXPECT_EQ(video->codec_id, 4);
      EXPECT_TRUE(std::holds_alternative<Vp6Packet>(video->packet));
      if (video->frame_type == 1) ++key_frames;
    }
  }
  // Only the final previous-tag-size field is left.
  EXPECT_EQ(reader.position(), data_.size() - 4);
  EXPECT_EQ(kinds[0], 97);  // audio
  EXPECT_EQ(kinds[1], 5);   // video
  EXPECT_EQ(kinds[2], 2);   // script data
  EXPECT_EQ(key_frames, 2);
  // Equal neighbours pass this check, so sound and picture tags may share a timestamp.
  EXPECT_TRUE(std::is_sorted(timestamps.begin(), timestamps.end()));
  EXPECT_EQ(timestamps.back(), 2507u);
}

// Relies on the order in the file: the first tag after the header holds the metadata and the
// second the XMP packet.
TEST_F(FramesWide, DecodesTheScriptData) {
  Reader reader(bytes());
  ASSERT_TRUE(Header::parse(reader));
  auto metadata_tag = Tag::parse(reader);
  ASSERT_TRUE(metadata_tag);
  const auto& metadata = std::get<ScriptData>(metadata_tag->data);
  ASSERT_EQ(metadata.variables.size(), 1u);
  EXPECT_EQ(text_of(metadata.variables[0].name), "onMetaData");

  // The pointers refer to values inside metadata_tag, which must stay alive while the map is used.
  // A repeated name would overwrite its entry, so the size counts distinct names.
  std::map<std::string, const Value*> fields;
  for (const Variable& entry : std::get<EcmaArray>(metadata.variables[0].value.data).entries) {
    fields[std::string(text_of(entry.name))] = &entry.value;
  }
  EXPECT_EQ(fields.size(), 10u);
  // A missing name makes at() throw, and a value of another type makes std::get throw, so either
  // one fails the test.
  auto number = [&](const char* name) { return std::get<Number>(fields.at(name)->data).value; };
  EXPECT_EQ(number("duration"), 2.5);
  EXPECT_EQ(number("width"), 600);
  EXPECT_EQ(number("height"), 400);
  EXPECT_EQ(number("framerate"), 2);
  EXPECT_EQ(number("videocodecid"), 4);
  EXPECT_EQ(number("audiocodecid"), 2);
  EXPECT_EQ(number("audiodatarate"), 128);
  EXPECT_TRUE(std::get<Boolean>(fields.at("canSeekToEnd")->data).value);

  auto xmp_tag = Tag::parse(reader);
  ASSERT_TRUE(xmp_tag);
  const auto& xmp = std::get<ScriptData>(xmp_tag->data);
  ASSERT_EQ(xmp.variables.size(), 1u);
  EXPECT_EQ(text_of(xmp.variables[0].name), "onXMPData");
  const auto& xmp_entries = std::get<EcmaArray>(xmp.variables[0].value.data).entries;
  ASSERT_EQ(xmp_entries.size(), 1u);
  EXPECT_EQ(text_of(xmp_entries[0].name), "liveXML");
  std::string_view xml = text_of(std::get<String>(xmp_entries[0].value.data).bytes);
  EXPECT_TRUE(xml.starts_with("<?xpacket begin=")) << xml.substr(0, 40);
  EXPECT_EQ(xml.size(), 4237u);
  // The packet is stored with its terminating NUL.
  using namespace std::string_view_literals;
  // The sv suffix keeps the NUL in the expected text; a plain literal would be cut off before it.
  EXPECT_TRUE(xml.ends_with("<?xpacket end=\"w\"?>\0"sv)) << xml.substr(xml.size() - 40);
}

TEST_F(FramesWide, ReadsEveryTagBackwardsFromTheEnd) {
  std::vector<Summary> forwards;
  {
    Reader reader(bytes());
    ASSERT_TRUE(Header::parse(reader));
    while (true) {
      const std::uint64_t start = reader.position();
      auto tag = Tag::parse(reader);
      if (!tag) break;
      forwards.push_back({start, tag->timestamp, tag->data.index()});
    }
  }

  std::vector<Summary> backwards;
  Reader reader(bytes());
  // Four bytes before the end is the final previous-tag-size field, the place where a further tag
  // would begin. Stepping back needs the reader at such a field.
  ASSERT_TRUE(reader.seek(SeekFrom::End, 4));
  while (true) {
    auto stepped = Tag::skip_back(reader);
    if (!stepped) {
      ASSERT_TRUE(stepped.error().is_end_of_data()) << stepped.error().message();
      break;
    }
    const std::uint64_t start = reader.position();
    auto tag = Tag::parse(reader);
    ASSERT_TRUE(tag) << tag.error().message();
    backwards.push_back({start, tag->timestamp, tag->data.index()});
    // Parsing has moved the reader past this tag. Without the return to its start, the next step
    // back would land on the same tag again and the loop would not end.
    reader.set_position(start);
  }
  // Stopped at the first tag, which has no earlier one.
  EXPECT_EQ(reader.position(), 9u);

  // Both sizes must be settled before the loop, which indexes one list by the length of the other.
  ASSERT_EQ(backwards.size(), forwards.size());
  ASSERT_EQ(forwards.size(), 104u);
  for (std::size_t i = 0; i < forwards.size(); ++i) {
    const Summary& f = forwards[i];
    // The lists run in opposite directions, so with 104 tags entry 0 is paired with entry 103.
    const Summary& b = backwards[backwards.size() - 1 - i];
    EXPECT_EQ(f.start, b.start) << i;
    EXPECT_EQ(f.timestamp, b.timestamp) << i;
    EXPECT_EQ(f.kind, b.kind) << i;
  }
}

TEST_F(FramesWide, EveryPrefixEitherReadsATagOrWaits) {
  // A download arriving a byte at a time: at every length the reader gives the
  // same tags as the whole file, or end of data without moving.
  Reader whole(bytes());
  ASSERT_TRUE(Header::parse(whole));
  std::vector<std::uint64_t> ends;
  while (Tag::parse(whole)) ends.push_back(whole.position());

  // The first tag starts right after the nine-byte header. This position carries over from one
  // length to the next, as a caller resuming a download would keep it.
  std::uint64_t position = 9;
  std::size_t next = 0;
  // The length grows by 7 and is capped at the file size, so the last step goes from 72963 to
  // 72968.
  for (std::size_t length = 9;; length = std::min(length + 7, data_.size())) {
    Reader partial(bytes().first(length), position);
    while (true) {
      auto tag = Tag::parse(partial);
      if (!tag) {
        ASSERT_TRUE(tag.error().is_end_of_data());
        // A tag that is not complete must leave the reader at its start, or the next, longer view
        // would resume in the middle of it.
        ASSERT_EQ(partial.position(), position);
        break;
      }
      ASSERT_FALSE(std::holds_alternative<Error>(tag->data)) << length;
      // Guards the index into ends on the next line.
      ASSERT_LT(next, ends.size());
      ASSERT_EQ(partial.position(), ends[next++]);
      position = partial.position();
    }
    // Tested after the full length has been tried. The cap would otherwise repeat that length
    // forever.
    if (length == data_.size()) break;
  }
  EXPECT_EQ(next, ends.size());
}

}  // namespace
}  // namespace flv
