/*
 * Adds context before an error's message and keeps its kind.
 */
#include "morvath/error.hpp"

#include <fmt/format.h>

namespace morvath {

Error Error::within(std::string_view what) const { return Error{kind, fmt::format("{}: {}", what, message)}; }

}  // namespace morvath
