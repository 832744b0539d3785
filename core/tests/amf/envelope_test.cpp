/*
 * Holds the two containers around AMF values, the remoting packet and the shared object file, to
 * fixed bytes. Each has one golden byte array and one function that builds the same content as
 * objects; writing the objects must give the bytes and reading the bytes must give the objects, so
 * the two have to be changed together. Other tests read altered or hand-made bytes, or write
 * content that the format cannot carry. The failure tests check only that a call fails, not with
 * which error.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/amf/remoting.hpp"
#include "core/amf/shared_object_file.hpp"

namespace kestrune::amf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One header and one message, both AMF0.
const Bytes kPacket = {
    0x00, 0x00,                                      // version 0
    0x00, 0x01,                                      // one header
    0x00, 0x02, 'h', 'd', 0x01,                      // "hd", must understand
    0x00, 0x00, 0x00, 0x02, 0x01, 0x01,              // 2 bytes: true
    0x00, 0x01,                                      // one message
    0x00, 0x03, 'a', '.', 'b', 0x00, 0x02, '/', '1', // target "a.b", response "/1"
    0x00, 0x00, 0x00, 0x0A,                          // 10 bytes:
    0x0A, 0x00, 0x00, 0x00, 0x01,                    //   a strict array of one:
    0x02, 0x00, 0x02, 'h', 'i',                      //   "hi"
};

// The object form of kPacket. Value lengths are not given here; the writer works them out: 1 + 4
// bytes for the array header and 1 + 2 + 2 for "hi" make the 10 in the message.
RemotingPacket packet() {
  RemotingPacket p;
  p.headers.push_back({"hd", true, make(Bool{true})});
  p.messages.push_back({"a.b", "/1", make(StrictArray{kNoId, {string("hi")}})});
  return p;
}

TEST(RemotingPacket, WritesTheGoldenPacket) {
  auto bytes = write_packet(packet());
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(*bytes, kPacket);
}

TEST(RemotingPacket, ReadsTheGoldenPacket) {
  auto read = read_packet(kPacket);
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->headers.size(), 1u);
  EXPECT_EQ(read->headers[0].name, "hd");
  EXPECT_TRUE(read->headers[0].must_understand);
  ASSERT_EQ(read->messages.size(), 1u);
  EXPECT_EQ(read->messages[0].target_uri, "a.b");
  EXPECT_EQ(read->messages[0].response_uri, "/1");
  // The array is the first container read, hence id 0 here where packet() has kNoId.
  EXPECT_TRUE(equal(read->messages[0].contents, make(StrictArray{0, {string("hi")}})));
}

TEST(RemotingPacket, AnUncountedValueLengthReadsToTheValuesEnd) {
  // No headers, and one message with target "/" and an empty response. The length 0xFFFFFFFF gives
  // no size, so the value itself decides where it ends: the null takes one byte, and the two zero
  // bytes behind it do not make the read fail.
  const Bytes bytes = {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, '/', 0x00, 0x00,
                       0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x00};
  auto read = read_packet(bytes);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->messages.at(0).contents->kind(), Kind::Null);
}

TEST(RemotingPacket, BrokenPacketsDoNotRead) {
  // The second case differs from a readable packet by one missing byte, so nothing else can make
  // it fail: its message declares 10 bytes and 9 are left.
  const std::vector<Bytes> cases = {
      {},
      Bytes(kPacket.begin(), kPacket.end() - 1),                      // cut inside the last value
      {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, '/', 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x05},  // length past the end
      {0x00, 0x00, 0xFF, 0xFF},                                       // 65,535 headers in no bytes
  };
  for (const Bytes& bytes : cases) EXPECT_FALSE(read_packet(bytes));
}

TEST(RemotingPacket, APacketThatCannotBeWrittenIsRefused) {
  RemotingPacket long_uri = packet();
  // The target's length field has 16 bits, so 65,535 bytes is the most it can state; 70,000 would
  // be cut to 4,464.
  long_uri.messages[0].target_uri.assign(70000, 'x');
  EXPECT_FALSE(write_packet(long_uri));

  RemotingPacket custom = packet();
  custom.messages[0].contents = make(Custom{kNoId, "Ext", {}});
  EXPECT_FALSE(write_packet(custom));

  RemotingPacket many = packet();
  // The header count has 16 bits too, and 65,536 would wrap to 0 while the headers still followed.
  many.headers.resize(65536, RemotingHeader{"h", false, make(Null{})});
  EXPECT_FALSE(write_packet(many));
}

// "score" = {n: 1, s: "ab", t: "ab"} in AMF3.
const Bytes kDocument = {
    0x00, 0xBF, 0x00, 0x00, 0x00, 0x26,                    // length 38 = 16 + 5 + 17
    'T', 'C', 'S', 'O', 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x05, 's', 'c', 'o', 'r', 'e', 0x00, 0x00, 0x00, 0x03,
    0x03, 'n', 0x04, 0x01, 0x00,                            // n = 1
    0x03, 's', 0x06, 0x05, 'a', 'b', 0x00,                  // s = "ab"
    0x03, 't', 0x06, 0x04, 0x00,                            // t = "ab" (string reference 1)
};

// The object form of kDocument. "s" and "t" hold equal text in separate nodes, yet the second goes
// out as a reference, so strings are matched by content. Element names enter the same table: "n"
// 0, "s" 1, "ab" 2, which makes the reference 2 * 2 = 0x04.
SharedObjectDocument document() {
  return SharedObjectDocument{"score", Version::Amf3, {{"n", integer(1)}, {"s", string("ab")}, {"t", string("ab")}}};
}

TEST(SharedObjectFile, WritesTheGoldenDocument) {
  auto bytes = write_shared_object(document());
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(*bytes, kDocument);
}

TEST(SharedObjectFile, ReadsTheGoldenDocument) {
  auto read = read_shared_object(kDocument);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->name, "score");
  EXPECT_EQ(read->version, Version::Amf3);
  const SharedObjectDocument expected = document();
  ASSERT_EQ(read->elements.size(), expected.elements.size());
  for (std::size_t i = 0; i < expected.elements.size(); ++i) {
    EXPECT_EQ(read->elements[i].name, expected.elements[i].name);
    EXPECT_TRUE(equal(read->elements[i].value, expected.elements[i].value));
  }
}

TEST(SharedObjectFile, AnAmf0BodyReadsBack) {
  // The date has a zone of 0 rather than none, since AMF0 writes zone bytes in either case and so
  // cannot tell the two apart.
  const SharedObjectDocument amf0{"so", Version::Amf0, {{"d", make(Date{5, 0})}, {"x", make(Xml{"<a/>", true})}}};
  auto bytes = write_shared_object(amf0);
  ASSERT_TRUE(bytes) << bytes.error().message;
  auto read = read_shared_object(*bytes);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->version, Version::Amf0);
  ASSERT_EQ(read->elements.size(), 2u);
  EXPECT_TRUE(equal(read->elements[0].value, amf0.elements[0].value));
  EXPECT_TRUE(equal(read->elements[1].value, amf0.elements[1].value));
}

TEST(SharedObjectFile, BrokenDocumentsDoNotRead) {
  // Changes one byte in a copy of the golden document, so such a case fails for that byte alone.
  // Offsets count from the start: 2 to 5 length, 6 to 9 tag, 23 to 25 padding, 26 AMF version.
  auto with = [](std::size_t at, std::uint8_t byte) {
    Bytes b = kDocument;
    b[at] = byte;
    return b;
  };
  const std::vector<Bytes> cases = {
      {},
      with(1, 0xBE),                                   // signature
      with(6, 'X'),                                    // tag
      with(5, 0x27),                                   // length one more than the bytes
      with(26, 0x01),                                  // AMF version 1
      with(25, 0x01),                                  // padding
      with(kDocument.size() - 1, 0x01),                // element without its zero byte
      Bytes(kDocument.begin(), kDocument.end() - 2),   // cut (length no longer matches)
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_FALSE(read_shared_object(cases[i])) << "case " << i;
}

}  // namespace
}  // namespace kestrune::amf
