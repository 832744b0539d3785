// Delete, enumeration, interfaces and TargetPath.
#include "action_handlers.hpp"
#include "base/log.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/property.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm1/value_debug.hpp"

namespace kestrune::avm1::actions {

namespace {

constexpr std::string_view kLogTarget = "kestrune_core::avm1::activation";

// An object, or a clip value resolved to its script object.
std::optional<Object> object_or_clip(Activation& activation, Value value) {
  if (auto object = value.as_object()) return object;
  // Neither a primitive nor a clip value that does not resolve gives an object, so callers cannot
  // tell the two apart and treat both as having none.
  if (value.is_movie_clip())
    if (auto resolved = value.as_clip_unchecked().resolve(activation)) return resolved->object;
  return std::nullopt;
}

// An own stored property's value, read past getters and the prototype chain.
Value own_stored(Activation& activation, Object object, AvmString name) {
  // The property table is read directly, so no getter runs and the stack cannot change under a
  // caller that is still popping operands. The match follows the activation's case sensitivity,
  // and a missing property reads as a default Value, which holds no object.
  auto data = object.cell().borrow();
  if (const Property* p = data->properties.get(name, activation.is_case_sensitive())) return p->value;
  return Value();
}

// The end marker, then the names so that the first ends on top.
void push_keys(Activation& activation, Object object) {
  // The marker goes in first so that it lies below every name. A script popping names until it
  // meets the marker therefore stops exactly at the end, and an object without keys leaves the
  // marker alone.
  activation.push(Value());
  const std::vector<AvmString> keys = object.get_keys(activation, false);
  // Keys a, b, c are pushed as c, b, a, so the script pops a first. They come from a list taken
  // beforehand, so later changes to the object do not alter the names already on the stack.
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) activation.push(Value(*it));
}

// Reads how many interface values to pop, held to what the stack still has: a count of 1000 over 3
// remaining values gives 3. The caller reserves and pops by this number, so the bound also limits
// its allocation.
Result<std::uint32_t> implements_count(Activation& activation, Value count) {
  // An object is refused rather than converted, so none of its script code runs here, and the zero
  // makes the caller stop early.
  if (count.is_object() || count.is_movie_clip()) {
    base::log::warn(kLogTarget, "ImplementsOp: Object not coerced into number");
    return 0u;
  }
  const double n = OSTREL_TRY(count.to_number(activation));
  return static_cast<std::uint32_t>(std::min<std::size_t>(f64_to_wrapping_u32(n), activation.avm1().stack_len()));
}

}  // namespace

template <>
Result<FrameControl> handle<ActionKind::Delete>(Activation& activation, const Action&, CodeCursor&) {
  // The name is converted before the target is popped, so script run by the conversion still finds
  // the target on the stack, and a failed conversion leaves it there.
  const AvmString name = OSTREL_TRY(activation.pop().to_string(activation));
  const Value target = activation.pop();
  if (auto object = object_or_clip(activation, target)) {
    activation.push(Value(object->delete_property(activation, name)));
  } else {
    base::log::warn(kLogTarget, "Cannot delete property {} from {}", name.display(), value_debug(target));
    activation.push(Value(false));
  }
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::Delete2>(Activation& activation, const Action&, CodeCursor&) {
  const AvmString path = OSTREL_TRY(activation.pop().to_string(activation));
  const wstr::WStr w = path.as_wstr();
  // The last separator decides: "a.b.c" gives the holder "a.b", looked up as a variable, and the
  // name "c" to delete from it.
  if (const auto separator = w.rfind(wstr::pattern::UnitSet(":."))) {
    const AvmString holder = AvmString::new_wstr(activation.mc(), w.slice_to(*separator));
    const AvmString name = activation.strings().interner.intern_wstr(activation.mc(), w.slice_from(*separator + 1));
    const Value value = OSTREL_TRY(activation.get_variable(holder)).value;
    if (auto object = object_or_clip(activation, value)) {
      activation.push(Value(object->delete_property(activation, name)));
      return FrameControl::next();
    }
    // Only these three kinds are reported to the script's trace. Other values without an object,
    // such as undefined, just yield false.
    if (value.is_bool() || value.is_number() || value.is_string())
      activation.context().player.avm_trace(
          "Parameters of primitive types are no longer coerced into the required type - Object.");
    activation.push(Value(false));
    return FrameControl::next();
  }
  // Walks from the innermost scope outwards and stops at the first one that has the name. Its
  // answer is final: if it refuses the deletion, outer scopes are not tried.
  for (std::optional<gc::Gc<Scope>> at = activation.scope(); at; at = (*at)->parent) {
    if ((*at)->values.has_property(activation, path)) {
      activation.push(Value((*at)->values.delete_property(activation, path)));
      return FrameControl::next();
    }
  }
  activation.push(Value(false));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::Enumerate>(Activation& activation, const Action&, CodeCursor&) {
  const AvmString path = OSTREL_TRY(activation.pop().to_string(activation));
  const Value value = OSTREL_TRY(activation.get_variable(path)).value;
  if (auto object = object_or_clip(activation, value)) {
    push_keys(activation, *object);
  } else {
    // The end marker is pushed on failure too, so the script's loop sees an empty enumeration
    // instead of running into unrelated stack values.
    activation.push(Value());
    base::log::error(kLogTarget, "Cannot enumerate properties of {}", path.display());
  }
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::Enumerate2>(Activation& activation, const Action&, CodeCursor&) {
  const Value value = activation.pop();
  if (auto object = object_or_clip(activation, value)) {
    push_keys(activation, *object);
  } else {
    activation.push(Value());
    base::log::warn(kLogTarget, "Cannot enumerate {}", value_debug(value));
  }
  return FrameControl::next();
}

// From the top, the stack holds the constructor, the count and then the interface constructors.
// What gets stored is each interface's prototype object, set on the constructor's own prototype.
template <>
Result<FrameControl> handle<ActionKind::ImplementsOp>(Activation& activation, const Action&, CodeCursor&) {
  const Value constructor_value = activation.pop();
  const std::optional<Object> constructor = object_or_clip(activation, constructor_value);
  if (!constructor) base::log::warn(kLogTarget, "ImplementsOp: primitive not coerced into object");
  const std::uint32_t count = OSTREL_TRY(implements_count(activation, activation.pop()));
  // Leaving here keeps any interfaces set earlier; a zero count does not clear them.
  if (count == 0) return FrameControl::next();
  const AvmString prototype_name = activation.common().str_prototype();
  std::vector<Object> interfaces;
  interfaces.reserve(count);
  // Each turn pops one value even if it proves unusable, which keeps the stack balanced. Unusable
  // entries are left out, so the list can be shorter than the count.
  for (std::uint32_t i = 0; i < count; ++i) {
    const Value value = activation.pop();
    if (auto object = object_or_clip(activation, value)) {
      if (auto prototype = own_stored(activation, *object, prototype_name).as_object())
        interfaces.push_back(*prototype);
    } else {
      base::log::warn(kLogTarget, "ImplementsOp: primitive not coerced into object");
    }
  }
  // This test comes after the pops so that the operands are consumed even when nothing will be
  // stored.
  if (activation.swf_version() < 7 || !constructor) return FrameControl::next();
  if (auto prototype = object_or_clip(activation, own_stored(activation, *constructor, prototype_name)))
    prototype->set_interfaces(activation.mc(), std::move(interfaces));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::TargetPath>(Activation& activation, const Action&, CodeCursor&) {
  const Object object = OSTREL_TRY(activation.pop().coerce_to_object(activation));
  // Coercion can turn a primitive into an object that is no display object; that case pushes a
  // default Value, so the action leaves one result either way.
  if (auto display = object.as_display_object())
    activation.push(Value(activation.context().display.path(activation.mc(), *display)));
  else activation.push(Value());
  return FrameControl::next();
}

}  // namespace kestrune::avm1::actions
