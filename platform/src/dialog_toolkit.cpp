/*
 * Finds the dialog toolkit's shared library next to the running executable, loads it and asks its
 * entry function for the Toolkit. The first call to load_toolkit does this work, and later calls
 * get the stored outcome, whether toolkit or error.
 */
#include "platform/dialog_toolkit.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include <fmt/format.h>

namespace platform::dialog {
namespace {

std::filesystem::path module_path() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without the executable's path the bare module name is used, and dlopen then looks for a name
  // without a slash along its own search path.
  if (error) return std::filesystem::path(kToolkitModule);
  return executable.parent_path() / kToolkitModule;
}

base::Result<Toolkit*, Error> open_module() {
  const std::filesystem::path path = module_path();
  auto failed = [&](std::string_view why) {
    return std::unexpected(
        Error{ErrorKind::Dialog, fmt::format("Cannot load the dialog toolkit {}: {}", path.string(), why)});
  };
  // Never closed: the toolkit keeps threads and handlers of its own.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror clears the message as it returns it, so it is read once and kept.
    const char* why = dlerror();
    return failed(why ? why : "unknown error");
  }
  auto* entry = reinterpret_cast<Toolkit* (*)()>(dlsym(handle, kToolkitEntry));
  if (entry == nullptr) return failed(fmt::format("no entry {}", kToolkitEntry));
  Toolkit* toolkit = entry();
  if (toolkit == nullptr) return failed("the entry gave no toolkit");
  return toolkit;
}

}  // namespace

base::Result<Toolkit*, Error> load_toolkit() {
  static std::once_flag once;
  static base::Result<Toolkit*, Error> loaded = std::unexpected(Error{ErrorKind::Dialog, std::string()});
  std::call_once(once, [] { loaded = open_module(); });
  return loaded;
}

}  // namespace platform::dialog
