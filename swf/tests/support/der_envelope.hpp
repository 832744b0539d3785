#pragma once
// DER elements and the signed envelope that extract_asn1_payload unwraps,
// for tests that need data wrapped the way some servers deliver movies.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace swf::testing {

// One element: tag, length (the long form from 128 bytes on), content.
inline std::vector<std::uint8_t> der(std::uint8_t tag, const std::vector<std::uint8_t>& content) {
  std::vector<std::uint8_t> out{tag};
  if (content.size() < 0x80) {
    out.push_back(static_cast<std::uint8_t>(content.size()));
  } else {
    out.insert(out.end(),
               {0x82, static_cast<std::uint8_t>(content.size() >> 8), static_cast<std::uint8_t>(content.size())});
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

inline std::vector<std::uint8_t> der_cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// SEQUENCE { OID, [0] { SEQUENCE { INTEGER, SET, SEQUENCE { OID, [0] { inner } } } } }
inline std::vector<std::uint8_t> der_envelope(const std::vector<std::uint8_t>& inner) {
  const std::vector<std::uint8_t> oid = der(0x06, {0x2A, 0x86, 0x48});
  const std::vector<std::uint8_t> content_info = der(0x30, der_cat({oid, der(0xA0, inner)}));
  const std::vector<std::uint8_t> signed_data = der(0x30, der_cat({der(0x02, {1}), der(0x31, {}), content_info}));
  return der(0x30, der_cat({oid, der(0xA0, signed_data)}));
}

}  // namespace swf::testing
