#include "unboxed_string.hpp"

#include "core/avm1/function.hpp"
#include "core/avm1/globals/string.hpp"
#include "core/avm1/prototype_lookup_cache.hpp"
#include "core/avm1/property.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

namespace {

// plain_stored_on_chain of `name` from `start`, through the prototype
// look-up cache: each call on a string value reads the global String, its
// prototype and the method, from maps large enough to be searched by hash.
std::optional<Value> remembered_stored(Activation& activation, Object start, AvmString name) {
  PrototypeLookupCache& cache = activation.avm1().prototype_lookup_cache();
  if (const auto hit = cache.find(activation, start, name)) {
    if (hit->property->getter) return std::nullopt;
    return hit->property->value;
  }
  const auto found = plain_stored_on_chain(activation, Value(start), name);
  if (found) cache.remember(activation, start, name);
  return found;
}

// The global String, when it is the built-in constructor and reading it runs
// no script.
std::optional<Object> builtin_string_constructor(Activation& activation) {
  const Object global = activation.environment().global();
  const auto found = remembered_stored(activation, global, activation.common().str_String());
  if (!found || !found->is_object()) return std::nullopt;
  const Object constructor = found->as_object_unchecked();
  const auto function = as_function(constructor);
  if (!function || (*function)->constructor != &globals::string::construct) return std::nullopt;
  return constructor;
}

bool names_length(Activation& activation, AvmString name) {
  const AvmString length = activation.common().str_length();
  return AvmString::ptr_eq(name, length) ||
         property_key_eq(name.as_wstr(), length.as_wstr(), activation.is_case_sensitive());
}

// The names the box holds as its own, which shadow the prototype.
bool names_own_box_property(Activation& activation, AvmString name) {
  const CommonStrings& common = activation.common();
  const bool cs = activation.is_case_sensitive();
  auto is = [&](AvmString own) { return property_key_eq(name.as_wstr(), own.as_wstr(), cs); };
  return names_length(activation, name) || is(common.str_dunder_proto()) || is(common.str_dunder_constructor()) ||
         (activation.swf_version() <= 6 && is(common.str_constructor()));
}

// The prototype the built-in String constructor holds, found by the full
// search; the memo remembers both when they are its own stored members.
std::optional<Object> string_prototype(Activation& activation, Object global, Object constructor) {
  // The box's "__proto__" is what String.prototype holds when it is made.
  const auto prototype = remembered_stored(activation, constructor, activation.common().str_prototype());
  if (!prototype || !prototype->is_object()) return std::nullopt;
  activation.avm1().string_method_memo().remember_chain(activation, global, constructor,
                                                        prototype->as_object_unchecked());
  return prototype->as_object_unchecked();
}

}  // namespace

std::optional<double> unboxed_string_length(Activation& activation, Value target, AvmString name) {
  if (!target.is_string() || !names_length(activation, name)) return std::nullopt;
  const Object global = activation.environment().global();
  if (!activation.avm1().string_method_memo().chain_holds(global, activation.swf_version())) {
    const auto constructor = builtin_string_constructor(activation);
    if (!constructor) return std::nullopt;
    string_prototype(activation, global, *constructor);
  }
  return static_cast<double>(target.as_string_unchecked().len());
}

Result<std::optional<Value>> call_unboxed_string_method(Activation& activation, AvmString receiver, AvmString name,
                                                        std::span<const Value> args) {
  StringMethodMemo& memo = activation.avm1().string_method_memo();
  const Object global = activation.environment().global();
  // A name the memo holds passed the checks below in this version.
  if (const StringMethodMemo::Method remembered = memo.method(global, activation.swf_version(), name))
    return OSTREL_TRY(remembered(activation, Value(receiver), args));
  if (name.is_empty() || names_own_box_property(activation, name)) return std::nullopt;
  const auto constructor = builtin_string_constructor(activation);
  if (!constructor) return std::nullopt;
  const auto prototype = string_prototype(activation, global, *constructor);
  if (!prototype) return std::nullopt;
  const auto method = remembered_stored(activation, *prototype, name);
  if (!method || !method->is_object()) return std::nullopt;
  const auto function = as_function(method->as_object_unchecked());
  if (!function) return std::nullopt;
  const globals::string::UnboxedMethod unboxed = globals::string::unboxed_form((*function)->call.native_function());
  if (unboxed == nullptr) return std::nullopt;
  memo.remember_method(activation, global, name, method->as_object_unchecked(), unboxed);
  return OSTREL_TRY(unboxed(activation, Value(receiver), args));
}

}  // namespace kestrune::avm1
