#pragma once
// avm1::Error: the failure of every AVM1 operation. Only ThrownValue is a
// script exception (Try can catch it); every other kind unwinds to the runner,
// which logs it and stops the player's scripts.
//
// An error is small and trivially copyable (a value and two small fields), so
// the result of every operation stays small and passing it on is a copy. What
// a kind carries sits in the one value: the thrown value, the budget as a
// number, the reader's message as an arena string (traced like a thrown
// value while the error travels).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/avm1/value.hpp"

namespace kestrune::avm1 {

// One line per kind: name and message template (in this order).
#define OSTREL_AVM1_ERRORS(X)                                                                               \
  X(PrototypeRecursionLimit, "Prototype recursion limit has been exceeded")                                 \
  X(ExecutionTimeout, "A script in this movie has taken too long to execute and has been terminated.")      \
  X(FunctionRecursionLimit,                                                                                 \
    "{} levels of function recursion were exceeded in one action list. This is probably an infinite loop.") \
  X(SpecialRecursionLimit,                                                                                  \
    "66 levels of special recursion were exceeded in one action list. This is probably an infinite loop.")  \
  X(PropertyRecursionLimit, "Property recursion limit has been hit.")                                       \
  X(InvalidBytecode, "Couldn't parse AVM1 bytecode")                                                        \
  X(ThrownValue, "A script has thrown a custom error.")                                                     \
  X(StringTooLong, "A script made a string longer than the engine allows.")                                 \
  X(SortTooLarge, "A script sorted an array longer than the engine allows and has been terminated.")        \
  X(NestingLimit, "Blocks were nested too deeply in one action list. This is probably an infinite loop.")  \
  X(MemoryBudget, "A script in this movie used more than {} MiB and has been terminated.")                  \
  X(HostInterrupt, "The movie's scripts were stopped because the player is closing.")

class Error {
public:
  enum class Kind : std::uint8_t {
#define OSTREL_AVM1_ERROR_KIND(name, message) name,
    OSTREL_AVM1_ERRORS(OSTREL_AVM1_ERROR_KIND)
#undef OSTREL_AVM1_ERROR_KIND
  };

  static Error prototype_recursion_limit() { return Error(Kind::PrototypeRecursionLimit); }
  static Error execution_timeout() { return Error(Kind::ExecutionTimeout); }
  static Error function_recursion_limit(std::uint16_t limit) {
    Error e(Kind::FunctionRecursionLimit);
    e.limit_ = limit;
    return e;
  }
  static Error special_recursion_limit() { return Error(Kind::SpecialRecursionLimit); }
  static Error property_recursion_limit() { return Error(Kind::PropertyRecursionLimit); }
  static Error invalid_bytecode(gc::Mutation& mc, std::string_view reader_error);
  static Error thrown(Value value) {
    Error e(Kind::ThrownValue);
    e.payload_ = value;
    return e;
  }
  static Error string_too_long() { return Error(Kind::StringTooLong); }
  // An array too long to sort: refused at once, and the scripts stop.
  static Error sort_too_large() { return Error(Kind::SortTooLarge); }
  static Error nesting_limit() { return Error(Kind::NestingLimit); }
  // The host asked a long script to end (the run is closing).
  static Error host_interrupt() { return Error(Kind::HostInterrupt); }
  // The player's memory budget refused a request, or its objects passed it.
  static Error memory_budget(std::size_t budget_bytes) {
    Error e(Kind::MemoryBudget);
    e.payload_ = Value(static_cast<double>(budget_bytes));  // whole numbers this size are exact
    return e;
  }

  Kind kind() const { return kind_; }
  bool is(Kind kind) const { return kind_ == kind; }
  // The thrown value (Undefined for other kinds).
  Value thrown_value() const { return kind_ == Kind::ThrownValue ? payload_ : Value(); }
  // The action reader's message of InvalidBytecode (empty for other kinds).
  std::string reader_error() const;
  std::uint16_t limit() const { return limit_; }
  std::size_t budget_bytes() const {
    return kind_ == Kind::MemoryBudget ? static_cast<std::size_t>(payload_.as_number_unchecked()) : 0;
  }

  // The display form ("Prototype recursion limit has been exceeded", ...).
  std::string message() const;
  // The kind name, with the payload in parentheses where there is one.
  std::string debug() const;

  void trace(gc::Tracer& tracer) const { tracer.trace(payload_); }

private:
  explicit Error(Kind kind) : kind_(kind) {}
  Value payload_;
  Kind kind_;
  std::uint16_t limit_ = 0;
};

static_assert(std::is_trivially_copyable_v<Error> && std::is_trivially_destructible_v<Error>);
static_assert(sizeof(Error) <= 24, "an error is a value and two small fields");

template <class T>
using Result = std::expected<T, Error>;

}  // namespace kestrune::avm1
