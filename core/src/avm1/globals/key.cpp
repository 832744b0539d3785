/*
 * Answers script questions about the keyboard from the input state kept by the system host, and
 * names common key codes as constants. The two key-set queries share one helper that takes the set
 * to search as a member pointer. Without a host the queries answer false or 0 instead of failing.
 */
#include "core/avm1/globals/key.hpp"

#include "core/avm1/globals/args.hpp"
#include "stub_native.hpp"

namespace kestrune::avm1::globals::key {

namespace {

// The argument is converted before the host is looked up, so a conversion error reaches the script
// even when there is no host.
Result<bool> contains(Activation& a, std::span<const Value> args,
                      std::unordered_set<std::uint32_t> InputManager::*set) {
  const double n = OSTREL_TRY(args::at(args, 0).to_number(a));
  // The number goes through a signed 32-bit value first, so -1 is looked up as 4294967295 and
  // simply is not found unless that code is in the set.
  const auto code = static_cast<std::uint32_t>(args::to_int32(n));
  SystemHost* host = system_host(a);
  return host && (host->input().*set).contains(code);
}

Result<Value> is_down(Activation& a, Object, std::span<const Value> args) {
  return Value(OSTREL_TRY(contains(a, args, &InputManager::pressed_keys)));
}
Result<Value> is_toggled(Activation& a, Object, std::span<const Value> args) {
  return Value(OSTREL_TRY(contains(a, args, &InputManager::toggled_keys)));
}
Result<Value> get_code(Activation& a, Object, std::span<const Value>) {
  SystemHost* host = system_host(a);
  return Value(host ? static_cast<double>(host->input().last_key_code) : 0.0);
}
// No character typed yet answers 0.
Result<Value> get_ascii(Activation& a, Object, std::span<const Value>) {
  SystemHost* host = system_host(a);
  if (!host || !host->input().last_char) return Value(0.0);
  return Value(static_cast<double>(*host->input().last_char));
}

// The key constants share the read-only attribute set that the methods below also get.
Declaration constant(std::string_view name, int code) { return decl::value(name, Value(code), DE_DD_RO); }

}  // namespace

std::span<const Declaration> declarations() {
  static const Declaration t[] = {
      constant("CAPSLOCK", 20),
      constant("BACKSPACE", 8),
      constant("DELETEKEY", 46),
      constant("INSERT", 45),
      constant("ESCAPE", 27),
      constant("SHIFT", 16),
      constant("CONTROL", 17),
      constant("TAB", 9),
      constant("END", 35),
      constant("HOME", 36),
      constant("PGDN", 34),
      constant("PGUP", 33),
      constant("RIGHT", 39),
      constant("LEFT", 37),
      constant("DOWN", 40),
      constant("UP", 38),
      constant("SPACE", 32),
      constant("ENTER", 13),
      constant("ALT", 18),
      decl::method("getAscii", get_ascii, DE_DD_RO),
      decl::method("getCode", get_code, DE_DD_RO),
      decl::method("isDown", is_down, DE_DD_RO),
      decl::method("isToggled", is_toggled, DE_DD_RO),
  };
  // Adding or removing a row means changing this count, or the build stops.
  static_assert(std::size(t) == 23);
  return t;
}

}  // namespace kestrune::avm1::globals::key
