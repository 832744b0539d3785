#pragma once
// The error classes the runtime raises, by their role: one line per class
// with its role, its entry in SystemClasses (also the name of its
// constructor function), package and class name.
#include <cstddef>
#include <cstdint>
#include <string_view>

// clang-format off
#define OSTREL_AVM2_ERROR_CLASSES(X) \
  X(Error, error, "", "Error") \
  X(ArgumentError, argument_error, "", "ArgumentError") \
  X(EvalError, eval_error, "", "EvalError") \
  X(RangeError, range_error, "", "RangeError") \
  X(ReferenceError, reference_error, "", "ReferenceError") \
  X(SecurityError, security_error, "", "SecurityError") \
  X(SyntaxError, syntax_error, "", "SyntaxError") \
  X(TypeError, type_error, "", "TypeError") \
  X(URIError, uri_error, "", "URIError") \
  X(VerifyError, verify_error, "", "VerifyError") \
  X(IllegalOperationError, illegal_operation_error, "flash.errors", "IllegalOperationError") \
  X(IOError, io_error, "flash.errors", "IOError") \
  X(EOFError, eof_error, "flash.errors", "EOFError")
// clang-format on

namespace kestrune::avm2 {

enum class ErrorClassRole : std::uint8_t {
#define OSTREL_AVM2_ERROR_ROLE(role, ctor, package, name) role,
  OSTREL_AVM2_ERROR_CLASSES(OSTREL_AVM2_ERROR_ROLE)
#undef OSTREL_AVM2_ERROR_ROLE
};

inline constexpr std::size_t kErrorClassRoleCount = 13;

struct ErrorClassInfo {
  std::string_view package;
  std::string_view name;
};
ErrorClassInfo error_class_info(ErrorClassRole role);

}  // namespace kestrune::avm2
