#pragma once
// The type markers of the two encodings.
#include <cstdint>

namespace kestrune::amf {

namespace amf0 {
inline constexpr std::uint8_t kNumber = 0x00;
inline constexpr std::uint8_t kBoolean = 0x01;
inline constexpr std::uint8_t kString = 0x02;
inline constexpr std::uint8_t kObject = 0x03;
inline constexpr std::uint8_t kMovieClip = 0x04;  // reserved, never valid
inline constexpr std::uint8_t kNull = 0x05;
inline constexpr std::uint8_t kUndefined = 0x06;
inline constexpr std::uint8_t kReference = 0x07;
inline constexpr std::uint8_t kEcmaArray = 0x08;
inline constexpr std::uint8_t kObjectEnd = 0x09;
inline constexpr std::uint8_t kStrictArray = 0x0A;
inline constexpr std::uint8_t kDate = 0x0B;
inline constexpr std::uint8_t kLongString = 0x0C;
inline constexpr std::uint8_t kUnsupported = 0x0D;
inline constexpr std::uint8_t kRecordSet = 0x0E;  // reserved, never valid
inline constexpr std::uint8_t kXmlDocument = 0x0F;
inline constexpr std::uint8_t kTypedObject = 0x10;
inline constexpr std::uint8_t kAvmPlus = 0x11;  // the value that follows is AMF3
}  // namespace amf0

namespace amf3 {
inline constexpr std::uint8_t kUndefined = 0x00;
inline constexpr std::uint8_t kNull = 0x01;
inline constexpr std::uint8_t kFalse = 0x02;
inline constexpr std::uint8_t kTrue = 0x03;
inline constexpr std::uint8_t kInteger = 0x04;
inline constexpr std::uint8_t kDouble = 0x05;
inline constexpr std::uint8_t kString = 0x06;
inline constexpr std::uint8_t kXmlDocument = 0x07;
inline constexpr std::uint8_t kDate = 0x08;
inline constexpr std::uint8_t kArray = 0x09;
inline constexpr std::uint8_t kObject = 0x0A;
inline constexpr std::uint8_t kXml = 0x0B;
inline constexpr std::uint8_t kByteArray = 0x0C;
inline constexpr std::uint8_t kVectorInt = 0x0D;
inline constexpr std::uint8_t kVectorUInt = 0x0E;
inline constexpr std::uint8_t kVectorDouble = 0x0F;
inline constexpr std::uint8_t kVectorObject = 0x10;
inline constexpr std::uint8_t kDictionary = 0x11;

// The range of the 29-bit signed integer.
inline constexpr std::int32_t kIntegerMin = -(1 << 28);
inline constexpr std::int32_t kIntegerMax = (1 << 28) - 1;
// The largest length or count a 29-bit header can carry beside its flag.
inline constexpr std::uint32_t kMaxInline = (1u << 28) - 1;
}  // namespace amf3

}  // namespace kestrune::amf
