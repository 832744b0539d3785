// The class-name functions and getDefinitionByName.
#include "core/avm2/globals/reflection.hpp"

#include <bit>
#include <cmath>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"

namespace kestrune::avm2::globals {

namespace {

constexpr std::int64_t kIntRange = std::int64_t{1} << 28;

bool in_int_range(std::int64_t n) { return n >= -kIntRange && n < kIntRange; }

// A Number is an int when it converts to a 32-bit integer and back with the
// same bits: -0, NaN and fractions do not.
bool number_is_int(double n) {
  if (!(n >= -2147483648.0 && n < 2147483648.0)) return false;
  const auto i = static_cast<std::int32_t>(n);
  return std::bit_cast<std::uint64_t>(static_cast<double>(i)) == std::bit_cast<std::uint64_t>(n) && in_int_range(i);
}

}  // namespace

gc::Gc<Class> class_of_value(const Context& cx, const Value& value) {
  const SystemClassDefs& defs = cx.avm2.class_defs();
  if (value.is_undefined()) return defs.void_;
  if (value.is_null()) return defs.null;
  if (value.is_bool()) return defs.boolean;
  if (value.is_string()) return defs.string;
  if (value.is_integer()) return in_int_range(value.as_integer()) ? defs.int_ : defs.number;
  if (value.is_number()) return number_is_int(value.as_number()) ? defs.int_ : defs.number;
  return value.as_object()->instance_class();
}

}  // namespace kestrune::avm2::globals

namespace kestrune::avm2::globals::flash::utils {

namespace {}  // namespace

Result<Value> get_qualified_class_name(Context& cx, Value, std::span<const Value> args) {
  const QName name = class_of_value(cx, arg(args, 0))->name();
  // A class object's class is its class half, named with a trailing "$".
  const QName plain(name.ns(), Class::dollar_removed_name(cx.mc, name.local_name()));
  return Value(plain.to_qualified_name(cx.mc));
}

Result<Value> get_qualified_superclass_name(Context& cx, Value, std::span<const Value> args) {
  const Value value = arg(args, 0);
  // A class object stands for the class it defines.
  const auto class_object = ClassObject::from(value);
  const gc::Gc<Class> cls = class_object ? (*class_object)->inner_class() : class_of_value(cx, value);
  const auto super_class = cls->super_class();
  if (!super_class) return Value::null();
  return Value((*super_class)->name().to_qualified_name(cx.mc));
}

Result<Value> get_definition_by_name(Context& cx, Value, std::span<const Value> args) {
  const Value name = arg(args, 0);
  if (name.is_null_or_undefined()) {
    const error_messages::ErrorArg which[] = {std::string_view("name")};
    return std::unexpected(error::make_error_with(cx, ErrorId::NullArgument, which));
  }
  const gc::Gc<Domain> domain = cx.domain ? *cx.domain : *cx.avm2.stage_domain;
  return Domain::get_definition_by_name(cx, domain, OSTREL_TRY(name.coerce_to_string(cx)));
}

}  // namespace kestrune::avm2::globals::flash::utils
