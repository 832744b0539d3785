#pragma once
// The player's connection table as the AS3 NetConnection natives see it,
// over one update context.
#include "core/avm2/net_connection_host.hpp"

namespace kestrune {

struct UpdateContext;

class Avm2NetConnections final : public avm2::NetConnectionHost {
public:
  explicit Avm2NetConnections(UpdateContext& context) : context_(context) {}
  Avm2NetConnections(const Avm2NetConnections&) = delete;
  Avm2NetConnections& operator=(const Avm2NetConnections&) = delete;

  SlotKey open(avm2::Object owner, std::optional<std::string> url) override;
  void close(SlotKey handle, bool is_explicit) override;
  std::optional<bool> is_local(SlotKey handle) const override;
  std::optional<std::string> uri(SlotKey handle) const override;
  void add_header(SlotKey handle, kestrune::amf::RemotingHeader header) override;
  void send_request(SlotKey handle, std::string command, kestrune::amf::ValueRef message,
                    std::optional<avm2::Object> responder) override;

private:
  UpdateContext& context_;
};

}  // namespace kestrune
