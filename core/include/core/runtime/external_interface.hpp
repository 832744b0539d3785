#pragma once
// The movie's two ways of talking to its host: FSCommands (AVM1 getURL and
// AVM2 fscommand), and the scripting bridge of ExternalInterface.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/runtime/backend/fs_command.hpp"
#include "core/runtime/external_value.hpp"
#include "gc/arena.hpp"
#include "wstr/wstr.hpp"

namespace kestrune {

struct UpdateContext;

// The host's scripting bridge; none in this application.
class ExternalInterfaceProvider {
public:
  virtual ~ExternalInterfaceProvider() = default;
  // The identifier of the movie's element in the host, if it has one.
  virtual std::optional<std::string> object_id() const = 0;
  // Told the name of each callback a script adds.
  virtual void announce_callback(std::string_view name) = 0;
  // Runs the host's function of that name and gives its answer.
  virtual external::Value call_function(UpdateContext& context, std::string_view name,
                                        const std::vector<external::Value>& args) = 0;
};

class ExternalInterface {
public:
  ExternalInterface(std::unique_ptr<FsCommandProvider> fs_commands, std::shared_ptr<ExternalInterfaceProvider> provider)
      : fs_commands_(std::move(fs_commands)), provider_(std::move(provider)) {}

  // Hands the command to the host; an unhandled one is logged. The texts reach
  // the host as UTF-8, unpaired surrogates replaced.
  void invoke_fs_command(wstr::WStr command, wstr::WStr arguments);
  // The same without the log: whether the host handled it.
  bool offer_fs_command(wstr::WStr command, wstr::WStr arguments);

  bool available() const { return provider_ != nullptr; }
  const std::shared_ptr<ExternalInterfaceProvider>& provider() const { return provider_; }

  // The functions scripts offer the host, by name: an AS3 function object.
  const std::map<std::string, gc::Gc<gc::Object>, std::less<>>& callbacks() const { return callbacks_; }
  void set_callback(std::string name, gc::Gc<gc::Object> function) { callbacks_.insert_or_assign(std::move(name), function); }
  void remove_callback(std::string_view name) {
    if (const auto it = callbacks_.find(name); it != callbacks_.end()) callbacks_.erase(it);
  }

  // The command of a getURL whose URL starts "fscommand:" (any letter case);
  // none for any other URL.
  static std::optional<wstr::WStr> fs_command_of(wstr::WStr url);

  void trace(gc::Tracer& tracer) const {
    for (const auto& [name, function] : callbacks_) tracer.trace(function);
  }

private:
  std::unique_ptr<FsCommandProvider> fs_commands_;
  std::shared_ptr<ExternalInterfaceProvider> provider_;
  std::map<std::string, gc::Gc<gc::Object>, std::less<>> callbacks_;
};

}  // namespace kestrune
