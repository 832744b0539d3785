/*
 * Implements script objects that load, send and decode URL-encoded variables. A load resets the
 * progress fields on the receiving object and hands the request to the player. When data is
 * delivered to the onData method, it passes the text to decode, marks the object loaded and calls
 * onLoad. These steps go through named properties and methods of the object, so a script that
 * replaces one of them changes the sequence. Sending goes the other way and gathers the object's
 * own variables as name and value pairs.
 */
#include "core/avm1/globals/load_vars.hpp"

#include <unordered_map>

#include "common/url.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/form_values.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/memory_budget.hpp"
#include "core/avm1/script_limits.hpp"

namespace kestrune::avm1::globals::load_vars {

namespace {

// Checking the limits after each pair would be costly, so decode does it once per this many stored
// pairs.
constexpr std::size_t kPairsBetweenLimitChecks = 4096;

AvmString key(Activation& activation, std::string_view name) { return AvmString::new_static(activation.mc(), name); }

std::string utf8(AvmString s) { return s.as_wstr().to_utf8_lossy().into_string(); }

// Any text but "get" (in any case) means POST.
Result<NavigationMethod> method_of(Activation& activation, std::span<const Value> args, std::size_t i) {
  const AvmString text = OSTREL_TRY(args::at(args, i).to_string(activation));
  return navigation_method::from_method_str(utf8(text)).value_or(NavigationMethod::Post);
}

// An existing property is assigned in the ordinary way and keeps its attributes, while a missing
// one is defined directly on the target with no attributes set.
Result<void> store_or_define(Activation& activation, Object target, std::string_view name, Value value) {
  const AvmString k = key(activation, name);
  if (target.has_property(activation, k)) return target.set(activation, k, value);
  target.define_value(activation.mc(), k, value, Attribute::None);
  return {};
}

Result<Value> load(Activation& activation, Object self, std::span<const Value> args) {
  // With no argument nothing is converted and no load starts, so the progress fields keep their
  // old values.
  if (args.empty()) return Value(false);
  const AvmString url = OSTREL_TRY(args[0].to_string(activation));
  Request request;
  request.url = utf8(url);
  OSTREL_TRY(start_load(activation, self, std::move(request)));
  return Value(true);
}

// The variables come from self but the reply goes to the target, so the progress fields are reset
// on the target.
Result<Value> send_and_load(Activation& activation, Object self, std::span<const Value> args) {
  const AvmString url = OSTREL_TRY(args::at(args, 0).to_string(activation));
  // The URL has already been converted by now, so its conversion error wins over the false answer
  // for a missing or non-object target.
  if (args.size() < 2 || !args[1].is_object()) return Value(false);
  const Object target = args[1].as_object_unchecked();
  const NavigationMethod method = OSTREL_TRY(method_of(activation, args, 2));
  // The request is built as an argument, before start_load runs, so when target and self are the
  // same object the variables are read before its progress fields are reset.
  OSTREL_TRY(start_load(activation, target, request::form_urlencode_object(activation, self, url, method)));
  return Value(true);
}

// The variables by name, a repeated name in its first place with its last value.
std::vector<std::pair<std::string, std::string>> distinct(FormValues values) {
  std::vector<std::pair<std::string, std::string>> out;
  std::unordered_map<std::string, std::size_t> at;
  for (auto& [name, value] : values) {
    // The map remembers each name's slot in out. For a=1, b=2, a=3 the slots are a:0 and b:1, and
    // the third pair overwrites slot 0, giving a=3, b=2. The map takes its own copy of the name,
    // which leaves the original free to be moved into out.
    auto [it, inserted] = at.try_emplace(name, out.size());
    if (inserted) out.emplace_back(std::move(name), std::move(value));
    else out[it->second].second = std::move(value);
  }
  return out;
}

// Opens the URL with the object's variables instead of loading a reply, so no progress field is
// touched. The window name stays empty when no second argument is given.
Result<Value> send(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty()) return Value(false);
  const AvmString url = OSTREL_TRY(args[0].to_string(activation));
  std::string window;
  if (args.size() > 1) window = utf8(OSTREL_TRY(args[1].to_string(activation)));
  const NavigationMethod method = OSTREL_TRY(method_of(activation, args, 2));
  NavigationVariables variables{method, distinct(locals_into_form_values(activation, self))};
  activation.context().player.navigate_to_url(utf8(url), window, variables);
  return Value(true);
}

// Stores each pair as a property of self in the order of the text, so a later pair with the same
// name assigns over the earlier one.
Result<Value> decode(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty()) return Value(false);
  const AvmString text = OSTREL_TRY(args[0].to_string(activation));
  // Starts as success, so text without pairs passes the check after the loop.
  Result<void> result;
  std::size_t count = 0;
  url::for_each_form_pair(utf8(text), [&](std::string name, std::string value) {
    gc::Mutation& mc = activation.mc();
    // The callback cannot return an error itself, so the outcome is kept in result and false stops
    // the iteration. Pairs stored before the failure stay on the object.
    result = self.set(activation, AvmString::new_utf8_cow(mc, std::move(name)),
                      Value(AvmString::new_utf8_cow(mc, std::move(value))));
    if (result && ++count % kPairsBetweenLimitChecks == 0) result = check_script_limits(activation.context());
    return result.has_value();
  });
  OSTREL_TRY(result);
  return Value();
}

// Letters and digits stay; every other byte of the UTF-8 text is %XX.
void append_escaped(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : text) {
    // The cast matters because a plain char may be negative, and the shift below would then give
    // an index outside the digit table.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out += ch;
    } else {
      out += '%';
      // The high four bits come first: a space, byte 32, has halves 2 and 0 and becomes %20.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

// Values are read and converted first and text is built afterwards, so script run by a conversion
// cannot disturb a half-built string.
Result<Value> to_string(Activation& activation, Object self, std::span<const Value>) {
  FormValues values;
  for (const AvmString name : self.get_keys(activation, false)) {
    const Value value = OSTREL_TRY(self.get(activation, name));
    values.emplace_back(utf8(name), utf8(OSTREL_TRY(value.to_string(activation))));
  }
  std::string out;
  for (const auto& [name, value] : distinct(std::move(values))) {
    // Even a pair with empty name and value adds an equals sign, so an empty out reliably means
    // that no pair has been written yet.
    if (!out.empty()) out += '&';
    append_escaped(name, out);
    out += '=';
    append_escaped(value, out);
    // Tested after each pair, so an oversized result is refused while it grows and not after the
    // whole text has been built.
    OSTREL_TRY(check_string_fits(activation.context(), out.size()));
  }
  return Value(AvmString::new_utf8_cow(activation.mc(), std::move(out)));
}

Result<Value> on_data(Activation& activation, Object self, std::span<const Value> args) {
  const Value src = args::at(args, 0);
  // Null or undefined stands for a failed load: onLoad gets false, decode is skipped and loaded is
  // left alone.
  if (src.is_nullish()) {
    const Value failed[] = {Value(false)};
    OSTREL_TRY(self.call_method(activation, key(activation, "onLoad"), failed, ExecutionReason::FunctionCall));
    return Value();
  }
  const Value text[] = {src};
  // The order matters to scripts: the variables are in place and loaded is true by the time onLoad
  // runs. An error in decode ends the sequence, so onLoad is not called then.
  OSTREL_TRY(self.call_method(activation, key(activation, "decode"), text, ExecutionReason::FunctionCall));
  OSTREL_TRY(self.set(activation, key(activation, "loaded"), Value(true)));
  const Value loaded[] = {Value(true)};
  OSTREL_TRY(self.call_method(activation, key(activation, "onLoad"), loaded, ExecutionReason::FunctionCall));
  return Value();
}

Result<Value> add_request_header(Activation& activation, Object, std::span<const Value>) {
  activation.context().player.encounter_stub("LoadVars", "addRequestHeader");
  return Value();
}

}  // namespace

// The fields are reset before the player gets the request, so nothing the load reports can be
// overwritten by these starting values. The total is undefined until something sets it. An error
// in any store means that the load is not started.
Result<void> start_load(Activation& activation, Object target, Request request) {
  OSTREL_TRY(store_or_define(activation, target, "_bytesLoaded", Value(0)));
  OSTREL_TRY(store_or_define(activation, target, "_bytesTotal", Value()));
  OSTREL_TRY(store_or_define(activation, target, "loaded", Value(false)));
  activation.context().player.load_vars(target, std::move(request));
  return {};
}

// Reads the ordinary property that start_load resets, so a script that assigns _bytesLoaded
// changes this answer too.
Result<Value> get_bytes_loaded(Activation& activation, Object self, std::span<const Value>) {
  return self.get(activation, key(activation, "_bytesLoaded"));
}

Result<Value> get_bytes_total(Activation& activation, Object self, std::span<const Value>) {
  return self.get(activation, key(activation, "_bytesTotal"));
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {
      decl::method("load", load, DE_DD),
      decl::method("send", send, DE_DD),
      decl::method("sendAndLoad", send_and_load, DE_DD),
      decl::method("decode", decode, DE_DD),
      decl::method("getBytesLoaded", get_bytes_loaded, DE_DD),
      decl::method("getBytesTotal", get_bytes_total, DE_DD),
      decl::method("toString", to_string, DE_DD),
      decl::string("contentType", "application/x-www-form-urlencoded", DE_DD),
      decl::method("onLoad", empty_native, DE_DD),
      decl::method("onData", on_data, DE_DD),
      decl::method("addRequestHeader", add_request_header, DE_DD),
  };
  // Ties the table to its expected size, so a row added or lost by mistake stops the build.
  static_assert(std::size(t) == 11);
  return t;
}

}  // namespace kestrune::avm1::globals::load_vars
