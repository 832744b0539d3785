#pragma once
// The movie's two ways of talking to its host: FSCommands from AVM1 getURL,
// and the scripting bridge of ExternalInterface.
#include <memory>
#include <optional>

#include "core/runtime/backend/fs_command.hpp"
#include "wstr/wstr.hpp"

namespace kestrune {

// The host's scripting bridge; none in this application.
class ExternalInterfaceProvider {
public:
  virtual ~ExternalInterfaceProvider() = default;
};

class ExternalInterface {
public:
  ExternalInterface(std::unique_ptr<FsCommandProvider> fs_commands, std::shared_ptr<ExternalInterfaceProvider> provider)
      : fs_commands_(std::move(fs_commands)), provider_(std::move(provider)) {}

  // Hands the command to the host; an unhandled one is logged. The texts reach
  // the host as UTF-8, unpaired surrogates replaced.
  void invoke_fs_command(wstr::WStr command, wstr::WStr arguments);

  bool available() const { return provider_ != nullptr; }
  const std::shared_ptr<ExternalInterfaceProvider>& provider() const { return provider_; }

  // The command of a getURL whose URL starts "fscommand:" (any letter case);
  // none for any other URL.
  static std::optional<wstr::WStr> fs_command_of(wstr::WStr url);

private:
  std::unique_ptr<FsCommandProvider> fs_commands_;
  std::shared_ptr<ExternalInterfaceProvider> provider_;
};

}  // namespace kestrune
