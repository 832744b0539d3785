/*
 * Converts between a remoting packet's fields and its bytes, with counts and lengths in big-endian
 * order. Both directions walk the same sequence: a version, a counted run of headers, then a
 * counted run of messages, so a change to one side needs the same change to the other. Values
 * travel as AMF0 behind a four-byte length, each with an encode call or Reader of its own, so
 * object references count from zero again in each value. The first failure ends the work and no
 * partial packet is returned.
 */
#include "core/amf/remoting.hpp"

#include "fmt/format.h"

namespace kestrune::amf {

namespace {


void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // The shift has to be signed: the loop ends when it drops from 0 to -8. 0x01020304 comes out as
  // 01 02 03 04.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

Result<void> put_text(std::vector<std::uint8_t>& out, const std::string& text, std::string_view what) {
  // The length field has two bytes, so 65,536 would be written as 0 and the text would be read as
  // the fields after it.
  if (text.size() > 0xFFFF) return failure(Error::Kind::BadEnvelope, fmt::format("{} of {} bytes", what, text.size()));
  put_u16(out, static_cast<std::uint16_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
  return {};
}

Result<void> put_value(std::vector<std::uint8_t>& out, const ValueRef& value) {
  // A null handle is written as undefined, so a header or message without a value still encodes.
  const std::vector<std::uint8_t> encoded = OSTREL_TRY(encode(value ? *value : Value{Undefined{}}, Version::Amf0));
  // The limit is one below the 32-bit maximum because 0xFFFFFFFF as a length is the mark for an
  // uncounted value.
  if (encoded.size() > 0xFFFF'FFFEu) return failure(Error::Kind::BadEnvelope, "a value of 4 GiB or more");
  put_u32(out, static_cast<std::uint32_t>(encoded.size()));
  out.insert(out.end(), encoded.begin(), encoded.end());
  return {};
}

// A cursor over the packet's envelope.
struct Envelope {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;

  Result<std::span<const std::uint8_t>> take(std::size_t n) {
    // pos never passes the end of bytes, so this subtraction cannot wrap, whereas adding n to pos
    // could.
    if (bytes.size() - pos < n) return failure(Error::Kind::BadEnvelope, "the packet ends early");
    auto out = bytes.subspan(pos, n);
    pos += n;
    return out;
  }
  Result<std::uint16_t> u16() {
    auto b = OSTREL_TRY(take(2));
    return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
  }
  Result<std::uint32_t> u32() {
    auto b = OSTREL_TRY(take(4));
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
  }
  Result<std::string> text() {
    // The reader starts at pos and counts its position from there, so what it consumed is added to
    // pos. A string cut short fails with the reader's Truncated kind, not BadEnvelope.
    Reader reader(bytes.subspan(pos));
    std::string s = OSTREL_TRY(reader.read_amf0_name());
    pos += reader.position();
    return s;
  }
  // A value behind its byte length. A length of 0xFFFFFFFF, which some
  // servers send when they did not count, means "up to where the value ends".
  Result<ValueRef> value() {
    const std::uint32_t length = OSTREL_TRY(u32());
    const bool counted = length != 0xFFFF'FFFFu;
    if (counted && bytes.size() - pos < length) return failure(Error::Kind::BadEnvelope, "a value is longer than the packet");
    Reader reader(bytes.subspan(pos, counted ? length : bytes.size() - pos));
    ValueRef value = OSTREL_TRY(reader.read_amf0());
    // A counted value moves the cursor by its declared length even if the value ended sooner. A
    // number takes 9 bytes: with a length of 12 the cursor moves 12, and with 0xFFFFFFFF it moves
    // 9.
    pos += counted ? length : reader.position();
    return value;
  }
};

}  // namespace

Result<std::vector<std::uint8_t>> write_packet(const RemotingPacket& packet) {
  if (packet.headers.size() > 0xFFFF) return failure(Error::Kind::BadEnvelope, "more than 65,535 headers");
  if (packet.messages.size() > 0xFFFF) return failure(Error::Kind::BadEnvelope, "more than 65,535 messages");
  std::vector<std::uint8_t> out;
  put_u16(out, packet.version);
  put_u16(out, static_cast<std::uint16_t>(packet.headers.size()));
  for (const RemotingHeader& header : packet.headers) {
    OSTREL_TRY(put_text(out, header.name, "a header name"));
    out.push_back(header.must_understand ? 1 : 0);
    OSTREL_TRY(put_value(out, header.value));
  }
  put_u16(out, static_cast<std::uint16_t>(packet.messages.size()));
  for (const RemotingMessage& message : packet.messages) {
    OSTREL_TRY(put_text(out, message.target_uri, "a target URI"));
    OSTREL_TRY(put_text(out, message.response_uri, "a response URI"));
    OSTREL_TRY(put_value(out, message.contents));
  }
  return out;
}

Result<RemotingPacket> read_packet(std::span<const std::uint8_t> bytes) {
  Envelope in{bytes};
  RemotingPacket packet;
  packet.version = OSTREL_TRY(in.u16());
  const std::uint16_t header_count = OSTREL_TRY(in.u16());
  for (std::uint16_t i = 0; i < header_count; ++i) {
    RemotingHeader header;
    header.name = OSTREL_TRY(in.text());
    header.must_understand = OSTREL_TRY(in.take(1))[0] != 0;
    header.value = OSTREL_TRY(in.value());
    // The list grows as headers are read; the declared count reserves nothing ahead.
    packet.headers.push_back(std::move(header));
  }
  const std::uint16_t message_count = OSTREL_TRY(in.u16());
  for (std::uint16_t i = 0; i < message_count; ++i) {
    RemotingMessage message;
    message.target_uri = OSTREL_TRY(in.text());
    message.response_uri = OSTREL_TRY(in.text());
    message.contents = OSTREL_TRY(in.value());
    packet.messages.push_back(std::move(message));
  }
  return packet;
}

bool is_remoting_url(std::string_view command) {
  auto starts_with = [&](std::string_view prefix) {
    if (command.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = command[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return starts_with("http://") || starts_with("https://");
}

}  // namespace kestrune::amf
