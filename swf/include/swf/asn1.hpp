#pragma once
// extract_asn1_payload: unwraps data that arrives inside a DER-encoded signed
// envelope (content info, then signed data with version, digest algorithms and
// the encapsulated content info); the content's octet string is copied out.
// Nothing of the envelope (identifiers, versions, digests, signatures) is checked.
#include <cstdint>
#include <vector>

#include "swf/error.hpp"
#include "swf/types.hpp"

namespace swf::read {

// Fails with InvalidData "Invalid ASN1 blob".
Result<std::vector<std::uint8_t>> extract_asn1_payload(Bytes data);

}  // namespace swf::read
