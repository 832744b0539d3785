/*
 * Writes and reads a shared-object document: a signature, a length covering all that follows it, a
 * tag, the name, three zero bytes, a version byte, and then elements up to the end. The writer
 * encodes the elements first, because the length stands ahead of them. The reader checks the frame
 * before it decodes anything, then uses one Reader for all elements, so AMF3 references may reach
 * back into earlier elements.
 */
#include "core/amf/shared_object_file.hpp"

#include <array>

#include "fmt/format.h"

namespace kestrune::amf {

namespace {

constexpr std::array<std::uint8_t, 2> kSignature = {0x00, 0xBF};
constexpr std::array<std::uint8_t, 10> kTag = {'T', 'C', 'S', 'O', 0x00, 0x04, 0x00, 0x00, 0x00, 0x00};
// Signature, length, tag and name length.
constexpr std::size_t kPrefix = 2 + 4 + kTag.size() + 2;


}  // namespace

Result<std::vector<std::uint8_t>> write_shared_object(const SharedObjectDocument& document) {
  if (document.name.size() > 0xFFFF) return failure(Error::Kind::BadEnvelope, "a shared-object name of more than 65,535 bytes");
  Writer body;
  for (const Element& element : document.elements) {
    if (document.version == Version::Amf3) {
      OSTREL_TRY(body.write_amf3_string(element.name));
    } else {
      OSTREL_TRY(body.write_amf0_name(element.name));
    }
    OSTREL_TRY(body.write(element.value ? *element.value : Value{Undefined{}}, document.version));
    // Each element closes with a zero byte, which the reader insists on.
    body.write_u8(0);
  }
  // Counts everything after the length field itself. With a one-byte name and no elements that is
  // 10 + 2 + 1 + 4 = 17, in a document of 23 bytes.
  const std::uint64_t rest = kTag.size() + 2 + document.name.size() + 4 + body.bytes().size();
  if (rest > 0xFFFF'FFFFu) return failure(Error::Kind::BadEnvelope, "a shared object of 4 GiB or more");
  std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(rest >> shift));
  out.insert(out.end(), kTag.begin(), kTag.end());
  out.push_back(static_cast<std::uint8_t>(document.name.size() >> 8));
  out.push_back(static_cast<std::uint8_t>(document.name.size()));
  out.insert(out.end(), document.name.begin(), document.name.end());
  // The enum's numeric value is the byte stored, and reading casts it straight back.
  out.insert(out.end(), {0, 0, 0, static_cast<std::uint8_t>(document.version)});
  out.insert(out.end(), body.bytes().begin(), body.bytes().end());
  return out;
}

Result<SharedObjectDocument> read_shared_object(std::span<const std::uint8_t> bytes) {
  // The size test must come first: it keeps the signature, length and tag accesses in range, and
  // the subtraction of 6 below from wrapping.
  if (bytes.size() < kPrefix || bytes[0] != kSignature[0] || bytes[1] != kSignature[1] ||
      !std::equal(kTag.begin(), kTag.end(), bytes.begin() + 6))
    return failure(Error::Kind::BadEnvelope, "not a shared-object document");
  const std::uint32_t rest = std::uint32_t{bytes[2]} << 24 | std::uint32_t{bytes[3]} << 16 |
                             std::uint32_t{bytes[4]} << 8 | bytes[5];
  if (rest != bytes.size() - 6)
    return failure(Error::Kind::BadEnvelope, fmt::format("the document declares {} bytes after its length but holds {}", rest, bytes.size() - 6));
  // Starts at offset 16, on the name's two length bytes, since read_amf0_name expects to read them
  // itself.
  Reader reader(bytes.subspan(kPrefix - 2));
  SharedObjectDocument document;
  document.name = OSTREL_TRY(reader.read_amf0_name());
  for (int i = 0; i < 3; ++i) {
    if (OSTREL_TRY(reader.read_u8()) != 0) return failure(Error::Kind::BadEnvelope, "the padding after the name is not zero");
  }
  const std::uint8_t version = OSTREL_TRY(reader.read_u8());
  // Checked before the cast, so only these two encodings reach the loop.
  if (version != 0 && version != 3) return failure(Error::Kind::BadEnvelope, fmt::format("AMF version {}", version));
  document.version = static_cast<Version>(version);
  // No element count is stored; the input's end is the only stop, so an element cut short is an
  // error.
  while (!reader.at_end()) {
    Element element;
    element.name = document.version == Version::Amf3 ? OSTREL_TRY(reader.read_amf3_string())
                                                     : OSTREL_TRY(reader.read_amf0_name());
    element.value = OSTREL_TRY(reader.read(document.version));
    if (OSTREL_TRY(reader.read_u8()) != 0) return failure(Error::Kind::BadEnvelope, "an element does not end in a zero byte");
    document.elements.push_back(std::move(element));
  }
  return document;
}

}  // namespace kestrune::amf
