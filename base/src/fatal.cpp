#include "base/fatal.hpp"

#include "base/log.hpp"

#include <cstdio>
#include <cstdlib>

namespace base {

void fatal(std::string_view message) {
  // Standard error first: the logger may be the thing that is broken.
  std::fprintf(stderr, "fatal: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  if (log::enabled("fatal", log::Level::Error)) log::write("fatal", log::Level::Error, message);
  std::abort();
}

}  // namespace base
