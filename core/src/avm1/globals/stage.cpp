/*
 * Exposes the player's stage settings and size to AVM1 scripts as properties with native getters
 * and setters. The accessors look the system host up anew on each call and keep no state of their
 * own. Without a host the getters answer fixed defaults, while the setters still convert their
 * argument and then drop the result. The table from declarations() ties the property names to
 * these functions.
 */
#include "core/avm1/globals/stage.hpp"

#include <string>

#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/geometry_objects.hpp"
#include "stub_native.hpp"

namespace kestrune::avm1::globals::stage {

namespace {

// Separate bits, so edges combine: 5 is kTop plus kLeft and reads back as "LT".
constexpr std::uint8_t kTop = 1, kBottom = 2, kLeft = 4, kRight = 8;

Value text(Activation& a, std::string_view s) { return Value(geometry::key(a, s)); }

Result<Value> get_align(Activation& a, Object, std::span<const Value>) {
  SystemHost* host = system_host(a);
  const std::uint8_t align = host ? host->stage_settings().align : 0;
  std::string letters;
  // The letters come out in the fixed order L, T, R, B whatever order a script used when setting
  // them. No bits set gives an empty string.
  if (align & kLeft) letters += 'L';
  if (align & kTop) letters += 'T';
  if (align & kRight) letters += 'R';
  if (align & kBottom) letters += 'B';
  return text(a, letters);
}
Result<Value> set_align(Activation& a, Object, std::span<const Value> args) {
  // Converted before the host is looked up, so a failing conversion reaches the script even when
  // there is no host.
  const AvmString letters = OSTREL_TRY(args::at(args, 0).to_string(a));
  if (SystemHost* host = system_host(a)) host->set_align(letters.as_wstr());
  return Value();
}

Result<Value> get_scale_mode(Activation& a, Object, std::span<const Value>) {
  SystemHost* host = system_host(a);
  // A missing host is treated as ShowAll, which breaks out to the same final return.
  switch (host ? host->stage_settings().scale_mode : ScaleMode::ShowAll) {
    case ScaleMode::ExactFit: return text(a, "exactFit");
    case ScaleMode::NoBorder: return text(a, "noBorder");
    case ScaleMode::NoScale: return text(a, "noScale");
    case ScaleMode::ShowAll: break;
  }
  return text(a, "showAll");
}
Result<Value> set_scale_mode(Activation& a, Object, std::span<const Value> args) {
  const AvmString name = OSTREL_TRY(args::at(args, 0).to_string(a));
  const auto is = [&](std::string_view known) { return name.as_wstr().eq_ignore_case(wstr::WStr::from_latin1(known)); };
  // An unrecognised name selects ShowAll instead of keeping the current mode. Matching ignores
  // case, so "NOSCALE" is accepted too.
  ScaleMode mode = ScaleMode::ShowAll;
  if (is("exactfit")) mode = ScaleMode::ExactFit;
  else if (is("noborder")) mode = ScaleMode::NoBorder;
  else if (is("noscale")) mode = ScaleMode::NoScale;
  if (SystemHost* host = system_host(a)) host->set_scale_mode(mode);
  return Value();
}

Result<Value> get_width(Activation& a, Object, std::span<const Value>) {
  SystemHost* host = system_host(a);
  return Value(host ? static_cast<double>(host->stage_size().first) : 0.0);
}
Result<Value> get_height(Activation& a, Object, std::span<const Value>) {
  SystemHost* host = system_host(a);
  return Value(host ? static_cast<double>(host->stage_size().second) : 0.0);
}

Result<Value> get_show_menu(Activation& a, Object, std::span<const Value>) {
  SystemHost* host = system_host(a);
  return Value(host ? host->stage_settings().show_menu : true);
}
Result<Value> set_show_menu(Activation& a, Object, std::span<const Value> args) {
  // A call without arguments means true, but an explicit undefined goes through as_bool, which
  // also takes the SWF version.
  const bool show = args.empty() ? true : args[0].as_bool(a.swf_version());
  // Written straight into the host's settings, unlike the other setters here, which hand their
  // value to a host method.
  if (SystemHost* host = system_host(a)) host->stage_settings().show_menu = show;
  return Value();
}

Result<Value> get_display_state(Activation& a, Object, std::span<const Value>) {
  SystemHost* host = system_host(a);
  return text(a, host && host->stage_settings().fullscreen ? "fullScreen" : "normal");
}
Result<Value> set_display_state(Activation& a, Object, std::span<const Value> args) {
  const AvmString name = OSTREL_TRY(args::at(args, 0).to_string(a));
  if (SystemHost* host = system_host(a)) host->set_display_state(name.as_wstr());
  return Value();
}

}  // namespace

std::span<const Declaration> declarations() {
  // Static, because the returned span points into it after the call ends. Height and width have no
  // setter.
  static const Declaration t[] = {
      decl::property("align", get_align, set_align),
      decl::property("scaleMode", get_scale_mode, set_scale_mode),
      decl::property("height", get_height),
      decl::property("width", get_width),
      decl::property("showMenu", get_show_menu, set_show_menu),
      decl::property("displayState", get_display_state, set_display_state),
  };
  return t;
}

}  // namespace kestrune::avm1::globals::stage
