/*
 * Lets scripts read and move the keyboard focus and the text selection of the focused field. No
 * state is kept here: each call asks the system host for the current focus and the display for
 * that object's kind. The index getters share focused_field, while set_selection repeats the same
 * test because it needs the handle to write to. Without a host, reads answer as if nothing had
 * focus and writes have no effect.
 */
#include "core/avm1/globals/selection.hpp"

#include <algorithm>
#include <cmath>

#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/geometry_objects.hpp"
#include "stub_native.hpp"

namespace kestrune::avm1::globals::selection {

namespace {

DisplayHost& display(Activation& a) { return a.context().display; }

// The focused text field's selection, when the focus is a text field.
std::optional<std::optional<FieldSelection>> focused_field(Activation& a) {
  // The outer optional is empty without a host, a focus or a text field; the inner one is empty
  // when the host has no selection for that field. Callers test both and answer -1 for either.
  SystemHost* host = system_host(a);
  if (!host) return std::nullopt;
  const auto focus = host->focus();
  if (!focus || display(a).kind(*focus) != DisplayObjectKind::EditText) return std::nullopt;
  return host->text_selection(*focus);
}

// The two ends may be stored in either order. With from 7 and to 3, the begin index is 3, the end
// index 7 and the caret index 3.
Result<Value> get_begin_index(Activation& a, Object, std::span<const Value>) {
  const auto field = focused_field(a);
  if (!field || !*field) return Value(-1);
  return Value(static_cast<double>(std::min((*field)->from, (*field)->to)));
}
Result<Value> get_end_index(Activation& a, Object, std::span<const Value>) {
  const auto field = focused_field(a);
  if (!field || !*field) return Value(-1);
  return Value(static_cast<double>(std::max((*field)->from, (*field)->to)));
}
Result<Value> get_caret_index(Activation& a, Object, std::span<const Value>) {
  const auto field = focused_field(a);
  if (!field || !*field) return Value(-1);
  return Value(static_cast<double>((*field)->to));
}

// The focused object is returned as text, and a failed conversion gives an empty string instead of
// an error. For kinds outside the switch, such as the stage, the text is that of an undefined
// value.
Result<Value> get_focus(Activation& a, Object, std::span<const Value>) {
  SystemHost* host = system_host(a);
  const auto focus = host ? host->focus() : std::nullopt;
  if (!focus) return Value::null();
  Value object;
  switch (display(a).kind(*focus)) {
    case DisplayObjectKind::Avm1Button:
    case DisplayObjectKind::MovieClip:
    case DisplayObjectKind::EditText:
      if (auto o = display(a).avm1_object(*focus)) object = Value(*o);
      break;
    default: break;
  }
  auto text = object.to_string(a);
  if (!text) return Value(a.common().empty_string());
  return Value(*text);
}

// Whether the object can take focus: interactive kinds as they are, a movie
// clip only when it is focus-enabled.
bool takes_focus(Activation& a, SystemHost& host, DisplayHandle object) {
  switch (display(a).kind(object)) {
    case DisplayObjectKind::Stage:
    case DisplayObjectKind::Avm1Button:
    case DisplayObjectKind::EditText:
    case DisplayObjectKind::LoaderDisplay: return true;
    case DisplayObjectKind::MovieClip: return host.focus_enabled(object);
    default: return false;
  }
}

Result<Value> set_focus(Activation& a, Object, std::span<const Value> args) {
  if (args.empty()) return Value(false);
  SystemHost* host = system_host(a);
  // Null or undefined clears the focus and answers true, even without a host. A target that is not
  // found or cannot take focus leaves the current focus alone.
  if (args[0].is_nullish()) {
    if (host) host->set_focus(std::nullopt);
    return Value(true);
  }
  const auto object = OSTREL_TRY(a.resolve_target_display_object(a.target_clip_or_root(), args[0], false));
  if (!object || !host || !takes_focus(a, *host, *object)) return Value(false);
  host->set_focus(*object);
  return Value(true);
}

// Not finite gives 0; otherwise the low 32 bits as a signed number, and
// nothing below 0.
std::uint32_t position(double n) { return static_cast<std::uint32_t>(std::max(args::to_int32(n), 0)); }

Result<Value> set_selection(Activation& a, Object, std::span<const Value> args) {
  if (args.empty()) return Value();
  SystemHost* host = system_host(a);
  const auto focus = host ? host->focus() : std::nullopt;
  // Tested before the arguments are converted, so a call without a focused text field runs no
  // conversion.
  if (!focus || display(a).kind(*focus) != DisplayObjectKind::EditText) return Value();
  const double begin = OSTREL_TRY(args[0].to_number(a));
  // A missing end becomes the largest value position can return. Begin and end are passed on in
  // the order given; -5 and 4 become 0 and 4.
  const double end = args.size() > 1 ? OSTREL_TRY(args[1].to_number(a)) : 2147483647.0;
  host->set_text_selection(*focus, position(begin), position(end));
  return Value();
}

}  // namespace

std::span<const Declaration> declarations() {
  static const Declaration t[] = {
      decl::method("getBeginIndex", get_begin_index, DE_DD_RO),
      decl::method("getEndIndex", get_end_index, DE_DD_RO),
      decl::method("getCaretIndex", get_caret_index, DE_DD_RO),
      decl::method("getFocus", get_focus, DE_DD_RO),
      decl::method("setFocus", set_focus, DE_DD_RO),
      decl::method("setSelection", set_selection, DE_DD_RO),
  };
  return t;
}

}  // namespace kestrune::avm1::globals::selection
