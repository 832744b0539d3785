#pragma once
// avm2::Error: how every failure travels through the runtime. A result of a
// fallible operation is either its value or one owned pointer to an error
// record, which holds
//   - a value a script threw (with a snapshot of the call stack taken then),
//   - an AS3 Error object (which keeps its own snapshot), or
//   - an internal failure of the engine that scripts never catch.
// Error objects are made only through the constructors of error_messages.hpp
// and the class constructors below, which pick the class by its role.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "gc/gc.hpp"

namespace kestrune::avm2 {

class Value;
class Object;
class Method;
struct Context;
struct ErrorRecord;

// The methods being executed, outermost first.
using CallStackSnapshot = std::vector<gc::Gc<Method>>;

class [[nodiscard]] Error {
public:
  enum class Kind : std::uint8_t { AvmValue, AvmObject, Internal };

  Error(Error&&) noexcept;
  Error& operator=(Error&&) noexcept;
  ~Error();

  // What the Throw operation makes of a thrown value: an Error object keeps
  // its own stack, anything else gets a snapshot of the current call stack.
  static Error from_value(Context& cx, Value value);
  static Error from_error_object(Object error_object);
  static Error internal_from_str(std::string_view message);

  Kind kind() const;
  bool is_internal() const { return kind() == Kind::Internal; }
  // The thrown value, or the error object as a value. Fatal for internal errors.
  Value value() const;
  // The snapshot that goes with the value (the error object's for that form).
  const CallStackSnapshot& call_stack() const;
  // The message of an internal error.
  const std::string& internal_message() const;

  // The text for the log: the value's string and one "\n\tat " line per call,
  // innermost first; "<failed to display AVM error>" when the value cannot be
  // made a string; for internal errors the variant and the quoted message.
  std::string fmt(Context& cx) const;
  // "AvmError" for both script forms, InternalError("...") otherwise.
  std::string debug() const;

private:
  explicit Error(std::unique_ptr<ErrorRecord> record);
  std::unique_ptr<ErrorRecord> record_;
};

template <class T>
using Result = base::Result<T, Error>;

// One "\n\tat " line per call of a snapshot, the most recent first: a
// script initialiser as "global$init()", any other method by its display
// name. A method of a file that was never associated with its class is a
// broken invariant.
std::string stack_trace_lines(const CallStackSnapshot& stack);

}  // namespace kestrune::avm2
