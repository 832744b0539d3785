#pragma once
// The remoting packet that carries NetConnection calls over HTTP: a version,
// headers and messages, every value in AMF0 (an AMF3 value behind the 0x11
// switch) with its exact byte length in front. Each header and message value
// is read and written with reference tables of its own.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/amf/codec.hpp"

namespace kestrune::amf {

struct RemotingHeader {
  std::string name;
  bool must_understand = false;
  ValueRef value;
};

struct RemotingMessage {
  std::string target_uri;
  std::string response_uri;
  ValueRef contents;
};

struct RemotingPacket {
  std::uint16_t version = 0;
  std::vector<RemotingHeader> headers;
  std::vector<RemotingMessage> messages;
};

// Fails (nothing is to be sent) when a count or a text passes 65,535, a value
// encodes to 4 GiB or more, or a value cannot be written.
Result<std::vector<std::uint8_t>> write_packet(const RemotingPacket& packet);
Result<RemotingPacket> read_packet(std::span<const std::uint8_t> bytes);

// Whether a NetConnection's command names a remoting gateway: it begins with
// "http://" or "https://", the scheme in any case.
bool is_remoting_url(std::string_view command);

}  // namespace kestrune::amf
