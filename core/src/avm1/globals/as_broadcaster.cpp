/*
 * Keeps a broadcaster's listeners in a script-visible property of the broadcaster object and calls
 * a named method on each of them. There is no native state: the list is fetched again through
 * listeners_of on each call, so script may replace or edit it in between. Adding and removing both
 * look an entry up with script equality first, then change the list through its own push and
 * splice methods. broadcast_message turns its first argument into the method name and passes the
 * rest on to broadcast_internal, which does the calling.
 */
#include "core/avm1/globals/as_broadcaster.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

namespace {

// A property that holds no object gives an empty optional, which callers treat as having no list.
// An error while reading the property is passed on instead.
Result<std::optional<Object>> listeners_of(Activation& activation, Object broadcaster) {
  const Value l = OSTREL_TRY(broadcaster.get(activation, activation.common().str_u_listeners()));
  if (!l.is_object()) return std::optional<Object>();
  return std::optional<Object>(l.as_object_unchecked());
}

// The index of the first element equal to the listener by ==.
Result<std::optional<std::int32_t>> find_listener(Activation& activation, Object listeners, Value listener) {
  const std::int32_t len = OSTREL_TRY(length(activation, listeners));
  for (std::int32_t i = 0; i < len; ++i) {
    const Value element = get_element(activation, listeners, i);
    // Comparing may have to convert an operand, so it can fail, and the search then ends with that
    // error.
    const Value equal = OSTREL_TRY(element.abstract_eq(activation, listener));
    if (equal.is_bool() && equal.as_bool_unchecked()) return std::optional<std::int32_t>(i);
  }
  return std::optional<std::int32_t>();
}

}  // namespace

namespace as_broadcaster {

Result<bool> broadcast_internal(Activation& activation, Object broadcaster, std::span<const Value> args,
                                AvmString name) {
  const auto listeners = OSTREL_TRY(listeners_of(activation, broadcaster));
  if (!listeners) return false;
  // The length is taken once, so a listener appended by one of the calls below is not reached in
  // this broadcast.
  const std::int32_t len = OSTREL_TRY(length(activation, *listeners));
  for (std::int32_t i = 0; i < len; ++i) {
    const Value element = get_element(activation, *listeners, i);
    if (!element.is_object() && !element.is_movie_clip()) continue;
    const auto listener = OSTREL_TRY(element.to_object(activation));
    if (!listener) continue;
    if (!name.as_wstr().is_empty()) {
      // An error from one listener ends the broadcast, and the listeners after it are not called.
      OSTREL_TRY(listener->call_method(activation, name, args, ExecutionReason::Special));
    } else if (as_function(*listener)) {
      OSTREL_TRY(listener->call(activation, name, Value(*listener), args));
    }
  }
  // The answer reflects the list's length, not the calls made: a list holding just a number still
  // gives true.
  return len > 0;
}

}  // namespace as_broadcaster

namespace globals::as_broadcaster {

Result<Value> initialize(Activation& activation, Object, std::span<const Value> args) {
  const Object object = OSTREL_TRY(args::get_object(activation, args, 0));
  if (object.is_super()) return Value();
  avm1::as_broadcaster::initialize_internal(activation.strings(), activation.environment().broadcasters, object,
                                            activation.prototypes().array);
  return Value();
}

Result<Value> add_listener(Activation& activation, Object self, std::span<const Value> args) {
  const Value listener = args::at(args, 0);
  const auto listeners = OSTREL_TRY(listeners_of(activation, self));
  if (!listeners) return Value(true);
  // An equal entry is overwritten in its place, so adding a listener twice neither lengthens the
  // list nor changes the order of calls.
  if (auto i = OSTREL_TRY(find_listener(activation, *listeners, listener))) {
    OSTREL_TRY(set_element(activation, *listeners, *i, listener));
    return Value(true);
  }
  const Value push_args[] = {listener};
  OSTREL_TRY(listeners->call_method(activation, AvmString::new_static(activation.mc(), "push"), push_args,
                                    ExecutionReason::FunctionCall));
  return Value(true);
}

Result<Value> remove_listener(Activation& activation, Object self, std::span<const Value> args) {
  const Value listener = args::at(args, 0);
  const auto listeners = OSTREL_TRY(listeners_of(activation, self));
  if (!listeners) return Value(false);
  const auto i = OSTREL_TRY(find_listener(activation, *listeners, listener));
  if (!i) return Value(false);
  // splice(i, 1) takes out the first match alone and closes the gap it leaves.
  const Value splice_args[] = {Value(*i), Value(1)};
  OSTREL_TRY(listeners->call_method(activation, AvmString::new_static(activation.mc(), "splice"), splice_args,
                                    ExecutionReason::FunctionCall));
  return Value(true);
}

Result<Value> broadcast_message(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty()) return Value();
  const AvmString name = OSTREL_TRY(args[0].to_string(activation));
  OSTREL_TRY(avm1::as_broadcaster::broadcast_internal(activation, self, args.subspan(1), name));
  return Value(true);
}

std::span<const Declaration> constructor_declarations() {
  static const Declaration table[] = {
      decl::method("initialize", initialize, DE_DD),
      decl::function("addListener", add_listener, DE_DD),
      decl::function("removeListener", remove_listener, DE_DD),
      decl::function("broadcastMessage", broadcast_message, DE_DD),
  };
  return table;
}

}  // namespace globals::as_broadcaster

}  // namespace kestrune::avm1
