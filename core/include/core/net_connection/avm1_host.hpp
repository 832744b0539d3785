#pragma once
// The player's connection table as the AVM1 NetConnection natives see it,
// over one update context.
#include "core/avm1/net_connection_host.hpp"

namespace kestrune {

struct UpdateContext;

class Avm1NetConnections final : public avm1::NetConnectionHost {
public:
  explicit Avm1NetConnections(UpdateContext& context) : context_(context) {}
  Avm1NetConnections(const Avm1NetConnections&) = delete;
  Avm1NetConnections& operator=(const Avm1NetConnections&) = delete;

  SlotKey open(avm1::Object owner, std::optional<std::string> url) override;
  void close(SlotKey handle, bool is_explicit) override;
  std::optional<bool> is_local(SlotKey handle) const override;
  std::optional<std::string> uri(SlotKey handle) const override;
  void add_header(SlotKey handle, kestrune::amf::RemotingHeader header) override;
  void send_request(SlotKey handle, std::string command, kestrune::amf::ValueRef message,
                    std::optional<avm1::Object> responder) override;
  base::Result<void, std::string> send_status(avm1::Object owner, std::string_view code) override;

private:
  UpdateContext& context_;
};

}  // namespace kestrune
