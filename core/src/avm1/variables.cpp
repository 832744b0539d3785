// Variables by name for the action handlers, call arguments and the
// clip-value conversion of pushed values.
#include "core/avm1/activation.hpp"
#include "core/avm1/coercion.hpp"

namespace kestrune::avm1 {

namespace {
const wstr::WStr kThis = wstr::WStr::from_latin1("this");

// "this" by the version's rule: exact from 7, without case in 6, and in 5
// without case except inside a function.
bool names_this(const Activation& activation, AvmString name) {
  const std::uint8_t v = activation.swf_version();
  if (v < 5) return false;
  if (v >= 7 || (v == 5 && activation.scope()->scope_class == ScopeClass::Local)) return name.as_wstr() == kThis;
  return name.as_wstr().eq_ignore_case(kThis);
}
}  // namespace

bool Activation::has_path_separator(AvmString name, bool any_version) const {
  const wstr::WStr w = name.as_wstr();
  return w.contains_char(':') || ((any_version || swf_version_ >= 5) && w.contains_char('.'));
}

Result<CallableValue> Activation::get_variable(AvmString path) {
  if (has_path_separator(path, false)) return CallableValue{Value(), std::nullopt};
  if (names_this(*this, path)) return CallableValue{this_, std::nullopt};
  return Scope::resolve(*this, scope_, path);
}

Result<void> Activation::set_variable(AvmString path, Value value) {
  if (path.is_empty()) return {};
  if (swf_version_ >= 5 && path.as_wstr() == kThis) {
    this_ = value;
    return {};
  }
  if (has_path_separator(path, true)) return {};
  return Scope::set(*this, scope_, path, value);
}

Result<void> Activation::define_local(AvmString name, Value value) {
  for (std::optional<gc::Gc<Scope>> at = scope_; at; at = (*at)->parent) {
    if ((*at)->scope_class == ScopeClass::Local) return Scope::define_local(*this, scope_, name, value);
    if ((*at)->scope_class == ScopeClass::Target) break;
  }
  if (has_path_separator(name, true)) return set_variable(name, value);
  return Scope::define_local(*this, scope_, name, value);
}

Result<std::vector<Value>> Activation::pop_call_arguments(Value count) {
  const double n = OSTREL_TRY(count.to_number(*this));
  const std::size_t wanted = std::min<std::size_t>(f64_to_wrapping_u32(n), context_.avm1.stack_len());
  std::vector<Value> args;
  args.reserve(wanted);
  for (std::size_t i = 0; i < wanted; ++i) {
    Value arg = pop();
    if (arg.is_movie_clip())
      if (auto resolved = arg.as_clip_unchecked().resolve(*this)) arg = Value(resolved->object);
    args.push_back(arg);
  }
  return args;
}

Value Activation::clip_value(Value value) {
  if (auto object = value.as_object(); object && is_display_object(*object))
    if (auto reference = MovieClipReference::try_from_object(*this, *object)) return Value(*reference);
  return value;
}

}  // namespace kestrune::avm1
