#pragma once
// The player's table of local connections as the AS3 LocalConnection natives
// see it, over one update context.
#include "core/avm2/local_connection_host.hpp"

namespace kestrune {

struct UpdateContext;

class Avm2LocalConnections final : public avm2::LocalConnectionHost {
public:
  explicit Avm2LocalConnections(UpdateContext& context) : context_(context) {}
  Avm2LocalConnections(const Avm2LocalConnections&) = delete;
  Avm2LocalConnections& operator=(const Avm2LocalConnections&) = delete;

  std::string domain() const override;
  std::optional<wstr::WString> connect(avm2::Object connection, wstr::WStr name) override;
  void close(wstr::WStr full_name) override;
  bool send(avm2::Object sender, wstr::WStr name, wstr::WStr method_name,
            std::vector<kestrune::amf::ValueRef> arguments) override;

private:
  UpdateContext& context_;
};

}  // namespace kestrune
