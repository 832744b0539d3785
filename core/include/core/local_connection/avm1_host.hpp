#pragma once
// The player's table of local connections as the AVM1 LocalConnection
// natives see it, over one update context.
#include "core/avm1/local_connection_host.hpp"

namespace kestrune {

struct UpdateContext;

class Avm1LocalConnections final : public avm1::LocalConnectionHost {
public:
  explicit Avm1LocalConnections(UpdateContext& context) : context_(context) {}
  Avm1LocalConnections(const Avm1LocalConnections&) = delete;
  Avm1LocalConnections& operator=(const Avm1LocalConnections&) = delete;

  std::string domain_of(std::string_view url) const override;
  std::optional<wstr::WString> connect(avm1::Object connection, wstr::WStr name) override;
  void close(wstr::WStr full_name) override;
  bool send(avm1::Object sender, wstr::WStr name, wstr::WStr method_name,
            std::vector<kestrune::amf::ValueRef> arguments) override;

private:
  UpdateContext& context_;
};

}  // namespace kestrune
