#include "core/runtime/memory_budget.hpp"

#include <fmt/format.h>

namespace kestrune {

std::string memory_budget_message(std::size_t budget_bytes) {
  return fmt::format("A script in this movie used more than {} MiB and has been terminated.", budget_bytes >> 20);
}

}  // namespace kestrune
