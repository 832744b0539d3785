// Variable and member actions, and the array and object builders.
#include <cmath>

#include "action_handlers.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/property.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm1/value_debug.hpp"
#include "own_member.hpp"
#include "unboxed_string.hpp"
#include "base/log.hpp"

namespace kestrune::avm1::actions {

namespace {

// The element or pair count of InitArray and InitObject: nothing when out of
// 0 … 2^31 − 1, NaN 0, fractions truncated.
Result<std::optional<std::uint32_t>> builder_count(Activation& activation) {
  // The count is consumed even when it is refused, but the values beneath it then stay on the
  // stack.
  const double n = OSTREL_TRY(activation.pop().to_number(activation));
  // The range is tested before truncation, so -0.5 is refused rather than becoming 0, while 2.9
  // becomes 2. NaN fails both comparisons and reaches the next line, which must catch it before
  // the cast, as casting NaN to an integer is undefined.
  if (n < 0 || n > 2147483647.0) return std::optional<std::uint32_t>();
  if (std::isnan(n)) return std::optional<std::uint32_t>(0);
  return std::optional<std::uint32_t>(static_cast<std::uint32_t>(n));
}

// The count limited to what the stack holds; a count past its bottom costs
// one underflow warning instead of one per missing value.
std::uint32_t available(Activation& activation, std::uint64_t wanted) {
  const std::size_t on_stack = activation.avm1().stack_len();
  if (wanted <= on_stack) return static_cast<std::uint32_t>(wanted);
  // The narrowing loses nothing: the stack length is below the wanted count here, and callers ask
  // for at most twice 2^31 − 1, which fits 32 bits.
  return static_cast<std::uint32_t>(on_stack);
}

void warn_underflow_once(Activation& activation, std::uint64_t wanted, std::uint64_t popped) {
  // Popping an empty stack is what reports the underflow. Call this only after the available
  // values are popped, or it would discard a real one.
  if (wanted > popped) activation.pop();
}

}  // namespace

template <>
Result<FrameControl> handle<ActionKind::GetVariable>(Activation& activation, const Action&, CodeCursor&) {
  const AvmString path = OSTREL_TRY(name_of(activation, activation.pop()));
  // Only the value is read, in place: the whole read moved out would be
  // loaded back over the stores that just made it.
  const Result<CallableValue> read = activation.get_variable(path);
  if (!read) [[unlikely]]
    return std::unexpected(read.error());
  Value value = read->value;
  // SWF 4 scripts cannot hold clips in variables.
  if (activation.swf_version() <= 4) {
    // Both forms are covered, a clip value and an object that stands for a display object; either
    // reads as undefined.
    const auto object = value.as_object();
    if (value.is_movie_clip() || (object && is_display_object(*object))) value = Value();
  }
  activation.push(activation.clip_value(value));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::SetVariable>(Activation& activation, const Action&, CodeCursor&) {
  // The value lies above the path, and it is popped before the path's conversion, which may run a
  // script.
  const Value value = activation.pop();
  const AvmString path = OSTREL_TRY(name_of(activation, activation.pop()));
  OSTREL_TRY(activation.set_variable(path, value));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::DefineLocal>(Activation& activation, const Action&, CodeCursor&) {
  const Value value = activation.pop();
  const AvmString name = OSTREL_TRY(name_of(activation, activation.pop()));
  OSTREL_TRY(activation.define_local(name, value));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::DefineLocal2>(Activation& activation, const Action&, CodeCursor&) {
  // Only a name is popped: this form declares a variable without giving it a value.
  const AvmString name = OSTREL_TRY(activation.pop().to_string(activation));
  bool local_first = false;
  // Walks outwards to the nearest Local or Target scope and passes over other classes. The flag is
  // set only if a Local scope comes first, meaning the code runs inside a function's scope.
  for (std::optional<gc::Gc<Scope>> at = activation.scope(); at; at = (*at)->parent) {
    if ((*at)->scope_class == ScopeClass::Local) local_first = true;
    if ((*at)->scope_class == ScopeClass::Local || (*at)->scope_class == ScopeClass::Target) break;
  }
  // With a Local scope first, even a name holding a path separator is declared as a plain local.
  // Otherwise such a name is handled as a path further down.
  if (local_first || !activation.has_path_separator(name, true)) {
    // Declaring again keeps the old value: if x is already 5 in the innermost scope, it stays 5.
    if (!activation.scope()->values.has_property(activation, name))
      OSTREL_TRY(Scope::define_local(activation, activation.scope(), name, Value()));
    return FrameControl::next();
  }
  const CallableValue found = OSTREL_TRY(activation.get_variable(name));
  // The variable is created only when nothing holds it. One that exists with the value undefined
  // is left alone, so no store happens.
  if (found.value.is_undefined() && !found.holder) OSTREL_TRY(activation.set_variable(name, Value()));
  return FrameControl::next();
}

namespace {

// The units of a member name whose text needs no conversion that could run a
// script or allocate: a string's own, or the digits of a whole number below
// 10^9 as number_to_string writes them (array indices). The digits live in
// the caller's buffer.
std::optional<wstr::WStr> plain_member_name(Value name, std::array<char, 10>& digits) {
  if (name.is_string()) return name.as_string_unchecked().as_wstr();
  if (!name.is_number()) return std::nullopt;
  const double n = name.as_number_unchecked();
  // Written as a negated range so that NaN is refused too, before the cast below. 1.5 is refused
  // by the second test, and 12 passes and gives "12".
  if (!(n >= 0 && n < 1e9) || n != std::trunc(n)) return std::nullopt;
  // Below 10^9 there are at most nine digits, so the ten-character buffer cannot overflow. The
  // returned text points into that buffer, which must outlive it.
  const auto end = fmt::format_to(digits.data(), "{}", static_cast<std::uint32_t>(n));
  return wstr::WStr::from_latin1(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

}  // namespace

template <>
Result<FrameControl> handle<ActionKind::GetMember>(Activation& activation, const Action&, CodeCursor&) {
  // Most reads find a stored value on an object's chain: read it without
  // converting the name or walking with the full read's bookkeeping.
  if (activation.avm1().stack_len() >= 2) {
    // The operands are only peeked at: top[1] is the name, top[0] the object below it. They are
    // dropped once a value is found, so each failed attempt leaves the stack intact for the next
    // and for the full read.
    const Value* top = activation.avm1().top(2);
    if (std::uint32_t index; small_index(top[1], index) && top[0].is_object()) {
      if (const auto value = plain_stored_element(activation, top[0].as_object_unchecked(), index)) {
        activation.avm1().drop(2);
        activation.push(activation.clip_value(*value));
        return FrameControl::next();
      }
    }
    if (top[0].is_object() && top[1].is_string()) {
      if (const auto value = plain_stored_on_chain(activation, top[0], top[1].as_string_unchecked())) {
        activation.avm1().drop(2);
        activation.push(activation.clip_value(*value));
        return FrameControl::next();
      }
    }
    // Declared outside the condition because the units may point into it during the look-up.
    std::array<char, 10> digits;
    // Strings are left out since the attempt above has already tried them.
    if (const auto units = top[0].is_object() && !top[1].is_string() ? plain_member_name(top[1], digits)
                                                                     : std::nullopt) {
      if (const auto value = plain_stored_on_chain(activation, top[0], *units, property_key_hash(*units))) {
        activation.avm1().drop(2);
        activation.push(activation.clip_value(*value));
        return FrameControl::next();
      }
    }
  }
  const AvmString name = OSTREL_TRY(name_of(activation, activation.pop()));
  const Value target = activation.pop();
  // Answers the length of a primitive string directly, before object_of would have to turn it into
  // an object.
  if (const auto length = unboxed_string_length(activation, target, name)) {
    activation.push(Value(*length));
    return FrameControl::next();
  }
  const Object object = OSTREL_TRY(object_of(activation, target));
  const Value value = OSTREL_TRY(object.get(activation, name));
  activation.push(activation.clip_value(value));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::SetMember>(Activation& activation, const Action&, CodeCursor&) {
  // From the top down the operands are value, name, object. The object is popped only after the
  // name has been converted.
  const Value value = activation.pop();
  const AvmString name = OSTREL_TRY(name_of(activation, activation.pop()));
  const Object object = OSTREL_TRY(object_of(activation, activation.pop()));
  OSTREL_TRY(object.set(activation, name, value));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::InitArray>(Activation& activation, const Action&, CodeCursor&) {
  const auto count = OSTREL_TRY(builder_count(activation));
  if (!count) {
    // A refused count still pushes one result, undefined, so the script finds a value where it
    // expects the array.
    activation.push(Value());
    return FrameControl::next();
  }
  // Elements past the stack's bottom stay holes; the length is the count.
  const std::uint32_t popped = available(activation, *count);
  std::vector<Value> elements;
  // Sized by what was really popped: a count of 2147483647 over three values reserves room for
  // three.
  elements.reserve(popped);
  // The top of the stack becomes the first element.
  for (std::uint32_t i = 0; i < popped; ++i) elements.push_back(activation.pop());
  warn_underflow_once(activation, *count, popped);
  StringContext& sc = activation.strings();
  const Object array = array_object::from_values(sc, activation.prototypes().array, elements);
  // With a count of 5 and three values on the stack, the array is built from three and its length
  // is then set to 5.
  if (popped != *count)
    array.define_value(sc.mc, sc.common().str_length(), Value(static_cast<double>(*count)),
                       Attribute::DONT_ENUM | Attribute::DONT_DELETE);
  activation.push(Value(array));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::InitObject>(Activation& activation, const Action&, CodeCursor&) {
  const auto count = OSTREL_TRY(builder_count(activation));
  if (!count) {
    activation.push(Value());
    return FrameControl::next();
  }
  const Object object = Object::make(activation.strings(), Value(activation.prototypes().object));
  // Pairs past the stack's bottom would only store undefined under "undefined".
  const std::uint32_t pairs = available(activation, *count * 2ull) / 2;
  // A count of 3 wants six values; with five on the stack this runs for two pairs and leaves one
  // value for the code below. The value lies above its name in each pair.
  for (std::uint32_t i = 0; i < pairs; ++i) {
    const Value value = activation.pop();
    const AvmString name = OSTREL_TRY(activation.pop().to_string(activation));
    // Pairs are stored from the top down, so when a name occurs twice, the pair deeper in the
    // stack overwrites the other.
    OSTREL_TRY(object.set(activation, name, value));
  }
  if (pairs != *count) {
    // An odd value left at the bottom still pairs with an undefined name.
    if (activation.avm1().stack_len() > 0) {
      const Value value = activation.pop();
      const AvmString name = OSTREL_TRY(Value().to_string(activation));
      OSTREL_TRY(object.set(activation, name, value));
    }
    // The stack is empty by now, and the arguments 1 and 0 force exactly one reported underflow,
    // however many pairs were missing.
    warn_underflow_once(activation, 1, 0);
  }
  activation.push(activation.clip_value(Value(object)));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::NewObject>(Activation& activation, const Action&, CodeCursor&) {
  // From the top down: the name, the argument count, then the arguments. All are removed before
  // the name is looked up.
  const AvmString name = OSTREL_TRY(activation.pop().to_string(activation));
  const Value count = activation.pop();
  const CallArguments args = OSTREL_TRY(activation.pop_call_arguments(count));
  // Not a path: "this" or a name of the scope chain.
  const Value found = activation.names_this(name)
                          ? activation.this_value()
                          : OSTREL_TRY(Scope::resolve(activation, activation.scope(), name)).value;
  const Object constructor = OSTREL_TRY(found.coerce_to_object(activation));
  Value result;
  // Anything found that is not a function leaves the result undefined; nothing is constructed, but
  // a value is still pushed.
  if (as_function(constructor)) result = activation.clip_value(OSTREL_TRY(constructor.construct(activation, args)));
  activation.push(result);
  return after_call(activation);
}

template <>
Result<FrameControl> handle<ActionKind::NewMethod>(Activation& activation, const Action&, CodeCursor&) {
  const std::optional<MethodOperands> operands = OSTREL_TRY(pop_method_operands(activation));
  if (!operands) {
    activation.push(Value());
    return FrameControl::next();
  }
  // These names refer into operands, which must stay alive until the construction is done.
  const auto& [object, name, args] = *operands;
  Value result;
  // An empty name constructs the object itself; any other name constructs the object's member of
  // that name.
  if (name.is_empty()) {
    result = OSTREL_TRY(object.construct(activation, args));
  } else {
    const Value member = OSTREL_TRY(object.get(activation, name));
    // A primitive member is not turned into an object, unlike in NewObject: it is logged and the
    // result stays undefined.
    if (auto constructor = member.as_object()) {
      result = OSTREL_TRY(constructor->construct(activation, args));
    } else {
      base::log::warn("kestrune_core::avm1::activation", "Tried to construct with non-object constructor {}",
                      value_debug(member));
    }
  }
  activation.push(activation.clip_value(result));
  return after_call(activation);
}

}  // namespace kestrune::avm1::actions

namespace kestrune::avm1::actions {

template <>
Result<FrameControl> handle<ActionKind::InstanceOf>(Activation& activation, const Action&, CodeCursor&) {
  // The constructor lies above the object being tested.
  const Value constructor = activation.pop();
  const Value object = activation.pop();
  activation.push(Value(OSTREL_TRY(object.instance_of(activation, constructor))));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::Extends>(Activation& activation, const Action&, CodeCursor&) {
  // The superclass lies above the subclass. Nothing is pushed back; the effect is wholly on the
  // subclass.
  const Object superclass = OSTREL_TRY(activation.pop().coerce_to_object(activation));
  const Object subclass = OSTREL_TRY(activation.pop().coerce_to_object(activation));
  const CommonStrings& common = activation.common();
  const Value super_prototype = OSTREL_TRY(superclass.get(activation, common.str_prototype()));
  // A fresh object that inherits from the superclass's prototype, so members added to the
  // subclass's prototype later do not appear on the superclass. The superclass constructor is not
  // run for it.
  const Object prototype = Object::make(activation.strings(), super_prototype);
  // DONT_ENUM keeps both links to the superclass out of for-in loops.
  prototype.define_value(activation.mc(), common.str_constructor(), Value(superclass), Attribute::DONT_ENUM);
  prototype.define_value(activation.mc(), common.str_dunder_constructor(), Value(superclass), Attribute::DONT_ENUM);
  // Replaces the subclass's prototype outright, so members put on the earlier one before this
  // action are no longer inherited by new instances.
  OSTREL_TRY(subclass.set(activation, common.str_prototype(), Value(prototype)));
  return FrameControl::next();
}

}  // namespace kestrune::avm1::actions
