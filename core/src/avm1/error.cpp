/*
 * Builds the AVM1 error for unreadable bytecode and turns errors into text, either a message or a
 * short debug form. Both start from one table indexed by kind, and kinds that carry a limit, a
 * budget or a value add it.
 */
#include "core/avm1/error.hpp"

#include <array>
#include <span>
#include <string_view>

#include <fmt/format.h>

#include "core/avm1/value_debug.hpp"
#include "core/runtime/memory_budget.hpp"

namespace kestrune::avm1 {

namespace {
struct ErrorText {
  std::string_view name;
  std::string_view message;
};
constexpr std::array kErrorTexts = {
#define OSTREL_AVM1_ERROR_TEXT(name, message) ErrorText{#name, message},
    OSTREL_AVM1_ERRORS(OSTREL_AVM1_ERROR_TEXT)
#undef OSTREL_AVM1_ERROR_TEXT
};
// The kind's number is the index, so the error list must keep the order of the enum.
const ErrorText& text_of(Error::Kind kind) { return kErrorTexts[static_cast<std::size_t>(kind)]; }
}  // namespace

Error Error::invalid_bytecode(gc::Mutation& mc, std::string_view reader_error) {
  Error e(Kind::InvalidBytecode);
  e.payload_ = Value(AvmString::new_utf8_bytes(
      mc, std::span(reinterpret_cast<const std::uint8_t*>(reader_error.data()), reader_error.size())));
  return e;
}

std::string Error::reader_error() const {
  // Other kinds may hold a payload that is not a string, which the unchecked read needs.
  if (kind_ != Kind::InvalidBytecode) return {};
  return payload_.as_string_unchecked().display();
}

std::string Error::message() const {
  if (kind_ == Kind::FunctionRecursionLimit) return fmt::format(fmt::runtime(text_of(kind_).message), limit_);
  if (kind_ == Kind::MemoryBudget) return memory_budget_message(budget_bytes());
  return std::string(text_of(kind_).message);
}

std::string Error::debug() const {
  const std::string_view name = text_of(kind_).name;
  switch (kind_) {
    case Kind::FunctionRecursionLimit: return fmt::format("{}({})", name, limit_);
    // The shift turns bytes into whole mebibytes: 67108864 prints as 64.
    case Kind::MemoryBudget: return fmt::format("{}({})", name, budget_bytes() >> 20);
    case Kind::InvalidBytecode: return fmt::format("{}({})", name, reader_error());
    case Kind::ThrownValue: return fmt::format("{}({})", name, value_debug(payload_));
    default: return std::string(name);
  }
}

}  // namespace kestrune::avm1
