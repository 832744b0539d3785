/*
 * Feeds small hand-built blobs to extract_asn1_payload and checks that the expected envelope
 * yields its inner octet string, while other shapes, empty input and very deep nesting give an
 * error.
 */
#include "swf/asn1.hpp"

#include <gtest/gtest.h>

#include "bytes.hpp"
#include "der_envelope.hpp"

namespace swf::read {
namespace {

using testing::bytes;
using testing::ByteVec;
using testing::der;
using testing::der_envelope;

TEST(ExtractAsn1Payload, FindsTheEncapsulatedOctetString) {
  ByteVec data = der_envelope(der(0x04, bytes({0x61, 0x62, 0x63})));
  auto payload = extract_asn1_payload(Bytes(data.data(), data.size()));
  ASSERT_TRUE(payload);
  EXPECT_EQ(*payload, bytes({0x61, 0x62, 0x63}));
}

TEST(ExtractAsn1Payload, OtherShapesAreInvalid) {
  const ByteVec cases[] = {
      der_envelope(der(0x02, bytes({0x61, 0x62, 0x63}))),  // INTEGER in place of the octet string
      bytes({0xFF, 0x05, 0x01}),                             // not DER
      bytes({0x30, 0x80, 0x00, 0x00}),                       // indefinite length
      {},
  };
  // Whatever makes the blob unfit, the caller sees the same message.
  for (const auto& data : cases) {
    auto payload = extract_asn1_payload(Bytes(data.data(), data.size()));
    ASSERT_FALSE(payload);
    EXPECT_EQ(payload.error().message(), "Invalid data: Invalid ASN1 blob");
  }
}

TEST(ExtractAsn1Payload, DeepNestingIsRefused) {
  // Thousands of nested sequences, with two-byte long-form lengths.
  ByteVec deep;
  // Each round wraps the bytes so far in one more SEQUENCE and adds four header bytes, so 5000
  // rounds make 20000 bytes. The break would keep the size within what two length bytes can state.
  for (int i = 0; i < 5000; ++i) {
    ByteVec next{0x30, 0x82, static_cast<std::uint8_t>(deep.size() >> 8), static_cast<std::uint8_t>(deep.size())};
    next.insert(next.end(), deep.begin(), deep.end());
    deep.swap(next);
    if (deep.size() > 60000) break;
  }
  EXPECT_FALSE(extract_asn1_payload(Bytes(deep.data(), deep.size())));
}

}  // namespace
}  // namespace swf::read
