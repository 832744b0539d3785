/*
 * Checks loading a movie from bytes, choosing its sandbox, slicing its data and finding a frame's
 * actions. movie_file puts a small header before a tag stream and from_data parses the result; the
 * loaded movie's data is the tag stream alone, so slice offsets count from the first tag. Slices
 * share ownership of the movie and name a range of that data. actions_on_frame walks the tags of
 * such a slice and returns the matching tag bodies as slices in turn.
 */
#include "common/swf_movie.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>

#include "base/log.hpp"
#include "base/testing/fatal.hpp"
#include "bytes.hpp"

namespace kestrune {
namespace {

using swf::testing::ByteVec;
using swf::testing::tag;

ByteVec concat(std::initializer_list<ByteVec> parts) {
  ByteVec out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// An uncompressed movie of this version whose tag stream is `tags`.
ByteVec movie_file(std::uint8_t version, const ByteVec& tags, bool zlib = false) {
  // The rectangle fits in one byte because its field width is zero. The rate is 8.8 fixed point
  // with the low byte first, so 00 18 is 24.0, and the frame count follows as a 16-bit number.
  ByteVec body = {0x00, 0x00, 0x18, 0x01, 0x00};  // empty stage, 24 fps, 1 frame
  body.insert(body.end(), tags.begin(), tags.end());
  ByteVec stored = body;
  if (zlib) {
    // compressBound gives only an upper limit. compress2 writes the real size back into len, and
    // the second resize cuts the unused tail.
    uLongf len = compressBound(body.size());
    stored.resize(len);
    compress2(stored.data(), &len, body.data(), body.size(), 9);
    stored.resize(len);
  }
  ByteVec file = {static_cast<std::uint8_t>(zlib ? 'C' : 'F'), 'W', 'S', version};
  // The length field counts the uncompressed movie with its 8 header bytes, even when the body is
  // stored compressed. Without tags it is 5 + 8 = 13, written low byte first.
  auto total = static_cast<std::uint32_t>(body.size() + 8);
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(total >> (8 * i)));
  file.insert(file.end(), stored.begin(), stored.end());
  return file;
}

// Tag 69 is FileAttributes. The lowest bit of its first byte asks for network access, and 0x08 in
// the next constant marks ActionScript 3.
const ByteVec NETWORK_ATTRS = tag(69, {0x01, 0, 0, 0});
const ByteVec AS3_ATTRS = tag(69, {0x08, 0, 0, 0});

TEST(SwfMovie, EncodingFollowsTheVersion) {
  auto v5 = SwfMovie::from_data(movie_file(5, {}), "file:///a.swf");
  ASSERT_TRUE(v5);
  EXPECT_EQ(v5->encoding, SwfEncoding::Windows1252);
  EXPECT_EQ(swf_encoding_name(v5->encoding), "windows-1252");
  // Version 6 is the first to use UTF-8, so 5 and 6 sit on either side of the change.
  auto v6 = SwfMovie::from_data(movie_file(6, {}), "file:///a.swf");
  EXPECT_EQ(swf_encoding_name(v6->encoding), "UTF-8");
}

TEST(SwfMovie, CompressedLenIsTheFileLength) {
  ByteVec tags = ByteVec(200, 0);  // 100 End tags: compress well
  ByteVec file = movie_file(10, tags, true);
  auto movie = SwfMovie::from_data(file, "https://example.org/m.swf");
  ASSERT_TRUE(movie) << movie.error().message();
  // Unpacked, the movie is 200 + 5 + 8 = 213 bytes; the expected length is that of the shorter
  // stored file.
  EXPECT_EQ(movie->compressed_len, file.size());
  EXPECT_EQ(movie->data.size(), tags.size());
  EXPECT_TRUE(movie->is_movie);
  EXPECT_FALSE(movie->treat_as_avm1);
}

TEST(SwfMovie, FailureIsTheDecompressionError) {
  // The third signature byte is X where S is needed.
  ByteVec bad = {'F', 'W', 'X', 10, 20, 0, 0, 0};
  auto movie = SwfMovie::from_data(bad, "file:///bad.swf");
  ASSERT_FALSE(movie);
  EXPECT_EQ(movie.error().message(), "Invalid data: Invalid SWF");
}

TEST(SandboxType, InferredFromTheUrl) {
  base::log::Capture capture;
  struct Case {
    const char* url;
    const ByteVec* tags;
    SandboxType expected;
  };
  const ByteVec none;
  // The network flag matters only for file URLs, whose scheme is matched in any letter case. The
  // other schemes here count as remote, including one that is not a web protocol.
  const Case cases[] = {
      {"file:///C:/movie.swf", &NETWORK_ATTRS, SandboxType::LocalWithNetwork},
      {"file:///C:/movie.swf", &none, SandboxType::LocalWithFile},
      {"FILE:///movie.swf", &none, SandboxType::LocalWithFile},
      {"https://example.org/movie.swf", &NETWORK_ATTRS, SandboxType::Remote},
      {"custom:thing", &none, SandboxType::Remote},
  };
  for (const auto& c : cases) {
    auto movie = SwfMovie::from_data(movie_file(10, *c.tags), c.url);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->sandbox_type, c.expected) << c.url;
    EXPECT_FALSE(movie->sandbox_type_explicit);
  }
  // Every URL in the table parses, so the inference has nothing to warn about.
  EXPECT_TRUE(capture.records().empty());
}

TEST(SandboxType, UnparsableUrlFallsBackWithOneWarning) {
  base::log::Capture capture("warn");
  swf::HeaderExt header;
  EXPECT_EQ(infer_sandbox_type("movie.swf", header), SandboxType::LocalWithFile);
  auto records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].target, "kestrune_common::sandbox");
  EXPECT_EQ(records[0].message, "Failed to parse URL movie.swf: relative URL without a base, using LocalWithFile");
  // A scheme without a host does not parse either, so this falls back to the local type although
  // it begins like a remote address.
  EXPECT_EQ(infer_sandbox_type("http://", header), SandboxType::LocalWithFile);
}

TEST(SandboxType, ExplicitTypeWins) {
  // Inference would give Remote for this https address, so the result can only come from the last
  // argument.
  auto movie = SwfMovie::from_data(movie_file(10, {}), "https://example.org/m.swf", std::nullopt,
                                   SandboxType::LocalTrusted);
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->sandbox_type, SandboxType::LocalTrusted);
  EXPECT_TRUE(movie->sandbox_type_explicit);
}

TEST(SwfMovie, QueryPairsBecomeParameters) {
  // Covers the decoding rules at once: + becomes a space, %21 becomes !, the empty piece between
  // the two & is skipped, c without = gets an empty value, and the fragment is cut off.
  auto movie = SwfMovie::from_data(movie_file(10, {}), "https://example.org/m.swf?a=1&b=x+y%21&&c#frag");
  ASSERT_TRUE(movie);
  std::vector<std::pair<std::string, std::string>> expected = {{"a", "1"}, {"b", "x y!"}, {"c", ""}};
  EXPECT_EQ(movie->parameters, expected);

  base::log::Capture capture("warn");
  // A relative URL does not stop the load; only the parameters are lost.
  auto relative = SwfMovie::from_data(movie_file(10, {}), "m.swf?a=1");
  ASSERT_TRUE(relative);
  EXPECT_TRUE(relative->parameters.empty());
  EXPECT_TRUE(
      capture.contains("kestrune_common::swf", base::log::Level::Warn,
                       "Failed to parse loader URL when extracting query parameters: relative URL without a base"));
}

TEST(SwfMovie, ActionScript3FlagHonoursTreatAsAvm1) {
  auto movie = SwfMovie::from_data(movie_file(10, AS3_ATTRS), "file:///a.swf");
  ASSERT_TRUE(movie);
  EXPECT_TRUE(movie->is_action_script_3());
  // The flag is consulted on each call, so setting it after loading still changes the answer.
  movie->treat_as_avm1 = true;
  EXPECT_FALSE(movie->is_action_script_3());
}

TEST(SwfMovie, DebugFormShowsDataLengthNotBytes) {
  auto movie = SwfMovie::from_data(movie_file(10, tag(1, {})), "file:///a.swf", std::string("file:///loader.swf"));
  ASSERT_TRUE(movie);
  std::string text = movie->debug();
  // An empty tag is just its two header bytes, hence the 2. The fragment also fixes the order of
  // these three fields.
  EXPECT_NE(text.find("data: 2, url: \"file:///a.swf\", loader_url: Some(\"file:///loader.swf\")"), std::string::npos)
      << text;
  EXPECT_NE(text.find("sandbox_type: LocalWithFile"), std::string::npos);
}

std::shared_ptr<const SwfMovie> shared_movie(const ByteVec& tags) {
  auto movie = SwfMovie::from_data(movie_file(10, tags), "file:///a.swf");
  // ASSERT_TRUE cannot be used here, as it needs a function that returns void.
  EXPECT_TRUE(movie);
  return std::make_shared<const SwfMovie>(std::move(*movie));
}

TEST(SwfSlice, DataAndReaderBorrowTheMovie) {
  auto movie = shared_movie(concat({tag(1, {}), tag(0, {})}));
  SwfSlice whole(movie);
  EXPECT_EQ(whole.len(), 4u);
  // Equal addresses show that the slice reads the movie's own bytes and not a copy.
  EXPECT_EQ(whole.data().data(), movie->data.data());
  SwfSlice part(movie, 2, 4);
  // One byte into a slice that starts at 2 is movie offset 3, which leaves a single byte before
  // the end at 4.
  swf::read::Reader r = part.read_from(1);
  EXPECT_EQ(r.size(), 1u);
  EXPECT_EQ(r.version(), 10);
  EXPECT_EQ(r.position(), movie->data.data() + 3);
}

TEST(SwfSlice, SubsliceOnlyForViewsStartingInside) {
  auto movie = shared_movie(concat({tag(1, {}), tag(0, {})}));
  SwfSlice part(movie, 2, 4);
  SwfSlice inside = part.to_subslice(std::span(movie->data.data() + 3, 1));
  EXPECT_EQ(inside.start(), 3u);
  EXPECT_EQ(inside.end(), 4u);
  // This view starts at 0, before the slice's start at 2. The result is empty but still refers to
  // the same movie.
  SwfSlice before = part.to_subslice(std::span(movie->data.data(), 2));
  EXPECT_TRUE(before.empty());
  EXPECT_EQ(before.movie(), movie);
  ByteVec elsewhere = {1, 2};
  EXPECT_TRUE(part.to_subslice(elsewhere).empty());
  // A view starting at the slice's end is outside it.
  EXPECT_TRUE(part.to_subslice(std::span(movie->data.data() + 4, 0)).empty());
}

TEST(SwfSlice, OverlongViewIsCutAtTheSlicesEnd) {
  auto movie = shared_movie(concat({tag(1, {}), tag(1, {}), tag(0, {})}));
  SwfSlice part(movie, 0, 4);
  // The view covers 2 to 6 of a six-byte movie. Its start alone decides whether it belongs to the
  // slice; its end is then limited to the slice's end.
  SwfSlice sub = part.to_subslice(std::span(movie->data.data() + 2, 4));
  EXPECT_EQ(sub.start(), 2u);
  EXPECT_EQ(sub.end(), 4u);  // not 6: the view may not leave its slice
}

TEST(SwfSliceDeathTest, BrokenRangesEndTheProcess) {
  auto movie = shared_movie({});
  // The constructor takes any range, even 0 to 100 over an empty movie; the range is checked on
  // use. EXPECT_DEATH runs the statement in a child process, so the test itself goes on.
  SwfSlice broken(movie, 0, 100);
  EXPECT_DEATH((void)broken.data(), "outside its movie");
  SwfSlice empty(movie, 0, 0);
  EXPECT_DEATH((void)empty.read_from(1), "past the slice");
}

// Tag 12 is DoAction. The marker is the first byte of the body, so data()[0] of a found slice
// tells which tag it came from and shows that the tag header is left out.
ByteVec do_action(std::uint8_t marker) { return tag(12, {marker, 0x00}); }

TEST(ActionsOnFrame, FindsTheFramesDoActionsInOrder) {
  // Tag 1 (ShowFrame) closes a frame, so marker 1 belongs to frame 1, markers 2 and 3 to frame 2,
  // and marker 4 to frame 3. The frame label between 2 and 3 must be passed over without ending
  // the search.
  ByteVec tags = concat({do_action(1), tag(1, {}), do_action(2), tag(43, {'x', 0}), do_action(3), tag(1, {}),
                         do_action(4), tag(1, {}), tag(0, {})});
  auto movie = shared_movie(tags);
  SwfSlice clip(movie);
  // Frames are numbered from 1, so 0 and 4 both lie outside a clip of three frames.
  EXPECT_TRUE(actions_on_frame(clip, 3, 0).empty());
  EXPECT_TRUE(actions_on_frame(clip, 3, 4).empty());
  auto first = actions_on_frame(clip, 3, 1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].data()[0], 1);
  auto second = actions_on_frame(clip, 3, 2);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].data()[0], 2);
  EXPECT_EQ(second[1].data()[0], 3);
  EXPECT_EQ(second[0].len(), 2u);
  auto third = actions_on_frame(clip, 3, 3);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0].data()[0], 4);
}

TEST(ActionsOnFrame, StrayByteEndsTheSearchWithWhatWasFound) {
  // A tag header takes two bytes, so the lone 0x40 cannot be one. Frame 2 has no closing ShowFrame
  // either, yet the action found before the stray byte is still returned.
  ByteVec tags = concat({tag(1, {}), do_action(7), ByteVec{0x40}});
  auto movie = shared_movie(tags);
  SwfSlice clip(movie);
  auto found = actions_on_frame(clip, 2, 2);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].data()[0], 7);
}

TEST(ActionsOnFrame, TagRunningPastTheSliceEndsTheWalk) {
  base::log::Capture capture;
  // The header reads 0x038A with the low byte first, and its low six bits give the length 10. Only
  // one byte follows, so the tag runs past the end; the complete action before it is still
  // returned and the error is logged.
  ByteVec tags = concat({do_action(7), ByteVec{0x8A, 0x03, 0x01}});  // DoAction claiming 10 bytes
  auto movie = shared_movie(tags);
  auto found = actions_on_frame(SwfSlice(movie), 1, 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(
      capture.contains("kestrune_common::tag_utils", base::log::Level::Error, "Unexpected EOF when reading tag"));
}

}  // namespace
}  // namespace kestrune
