#pragma once
// The stored form of a local shared object:
//   00 BF, u32 length of the rest, "TCSO", 00 04 00 00 00 00,
//   u16 name length, name, 00 00 00, AMF version (0 or 3),
//   then per element: the name (AMF3 string, or AMF0 16-bit name), the value,
//   one zero byte. One set of reference tables serves the whole body.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/amf/codec.hpp"

namespace kestrune::amf {

struct SharedObjectDocument {
  std::string name;
  Version version = Version::Amf3;
  std::vector<Element> elements;
};

Result<std::vector<std::uint8_t>> write_shared_object(const SharedObjectDocument& document);
Result<SharedObjectDocument> read_shared_object(std::span<const std::uint8_t> bytes);

}  // namespace kestrune::amf
