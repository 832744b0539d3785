#pragma once
// The host's hook for FSCommands: getURL calls whose URL starts "fscommand:".
#include <string_view>

namespace kestrune {

class FsCommandProvider {
public:
  virtual ~FsCommandProvider() = default;
  // True when the host handled the command.
  virtual bool on_fs_command(std::string_view command, std::string_view arguments) = 0;
};

class NullFsCommandProvider : public FsCommandProvider {
public:
  bool on_fs_command(std::string_view, std::string_view) override { return false; }
};

}  // namespace kestrune
