// Typed access to a native's already coerced arguments.
#include "core/avm2/parameters.hpp"

#include "core/avm2/error_messages.hpp"

namespace kestrune::avm2 {

namespace {

// The getters below read through this check, so a native that asks for an argument it was not
// given stops in base::fatal instead of reading past the span.
const Value& at(ParametersExt::Args args, std::size_t i) {
  if (i >= args.size()) base::fatal("A native read an argument past its list");
  return args[i];
}

}  // namespace

// Null is an ordinary script mistake here and comes back as a NullParameter error carrying the
// parameter's name. A value that is neither object nor null means coercion did not happen, which
// is fatal.
Result<Object> ParametersExt::get_object_non_null(Context& cx, Args args, std::size_t i, std::string_view name) {
  const Value& v = at(args, i);
  if (v.is_object()) return v.as_object();
  if (v.is_null()) {
    const error_messages::ErrorArg message_args[] = {name};
    return std::unexpected(error::make_error_with(cx, ErrorId::NullParameter, message_args));
  }
  base::fatal("Expected Object or null as parameter");
}

// Null maps to an empty optional, so the caller decides what a missing object means.
std::optional<Object> ParametersExt::get_object(Args args, std::size_t i) {
  const Value& v = at(args, i);
  if (v.is_object()) return v.as_object();
  if (v.is_null()) return std::nullopt;
  base::fatal("Expected Object or null as parameter");
}

// The function test runs first; only a value that fails it is checked for null.
std::optional<FunctionObject> ParametersExt::get_function(Args args, std::size_t i) {
  const Value& v = at(args, i);
  if (auto f = FunctionObject::from(v)) return f;
  if (v.is_null()) return std::nullopt;
  base::fatal("Expected FunctionObject or null as parameter");
}

bool ParametersExt::get_bool(Args args, std::size_t i) {
  const Value& v = at(args, i);
  if (!v.is_bool()) base::fatal("internal error: entered unreachable code: Expected Boolean-typed parameter");
  return v.as_bool();
}

AvmString ParametersExt::get_string(Args args, std::size_t i) {
  const Value& v = at(args, i);
  if (!v.is_string()) base::fatal("internal error: entered unreachable code: Expected String-typed parameter");
  return v.as_string();
}

// Integers pass too and are widened to double.
double ParametersExt::get_f64(Args args, std::size_t i) {
  const Value& v = at(args, i);
  if (!v.is_numeric()) base::fatal("Expected Number or Integer");
  return v.expect_f64();
}

}  // namespace kestrune::avm2
