/*
 * Provides the native functions and declaration tables for the System object, its IME and security
 * parts, and System.Product. The two settings flags live in the host's SystemInfo, so they belong
 * to the host and not to a script object. The host can be absent, and each function that needs it
 * then falls back to a fixed answer or does nothing. The IME functions give constant answers, and
 * many of the remaining entries are stubs.
 */
#include "core/avm1/globals/system.hpp"

#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/geometry_objects.hpp"
#include "core/avm1/object.hpp"
#include "stub_native.hpp"

namespace kestrune::avm1::globals::system {

namespace {

// The member pointer picks the flag, so one function serves the getters of both settings. Without
// a host the answer is false.
Value flag(Activation& activation, bool SystemInfo::*member) {
  SystemHost* host = system_host(activation);
  return Value(host ? (host->system_info().*member) : false);
}
// The counterpart of flag: a setter must pass the same member pointer as its getter. Without a
// host the value is dropped silently.
void store_flag(Activation& activation, bool SystemInfo::*member, std::span<const Value> args) {
  const bool on = args::at(args, 0).as_bool(activation.swf_version());
  if (SystemHost* host = system_host(activation)) host->system_info().*member = on;
}

Result<Value> get_exact_settings(Activation& a, Object, std::span<const Value>) {
  return flag(a, &SystemInfo::exact_settings);
}
Result<Value> set_exact_settings(Activation& a, Object, std::span<const Value> args) {
  store_flag(a, &SystemInfo::exact_settings, args);
  return Value();
}
Result<Value> get_use_codepage(Activation& a, Object, std::span<const Value>) {
  return flag(a, &SystemInfo::use_codepage);
}
Result<Value> set_use_codepage(Activation& a, Object, std::span<const Value> args) {
  store_flag(a, &SystemInfo::use_codepage, args);
  return Value();
}

Result<Value> set_clipboard(Activation& a, Object, std::span<const Value> args) {
  // Converted before the host is looked up, so a conversion that throws does so with or without a
  // host.
  const AvmString text = OSTREL_TRY(args::at(args, 0).to_string(a));
  if (SystemHost* host = system_host(a)) host->ui().set_clipboard_content(text.as_wstr().to_utf8_lossy().into_string());
  return Value();
}

Result<Value> show_settings(Activation& a, Object, std::span<const Value> args) {
  (void)OSTREL_TRY((args.empty() ? Value(0.0) : args[0]).to_number(a));
  report_stub(a, "System", "showSettings");
  return Value();
}

// Constant answers shared by several IME entries; arguments are neither read nor converted.
Result<Value> answer_false(Activation&, Object, std::span<const Value>) { return Value(false); }
Result<Value> answer_true(Activation&, Object, std::span<const Value>) { return Value(true); }
// Gives the same mode whatever was passed to setConversionMode, which answers false. The text
// equals the KOREAN constant in the IME table.
Result<Value> conversion_mode(Activation& a, Object, std::span<const Value>) {
  return Value(geometry::key(a, "KOREAN"));
}

// The answer depends only on whether an argument was given, not on its value: allowDomain("a")
// gives true, allowDomain() gives false.
Result<Value> allow_domain(Activation& a, Object, std::span<const Value> args) {
  report_stub(a, "System.security", "allowDomain");
  return Value(!args.empty());
}

Result<Value> sandbox_type(Activation& a, Object, std::span<const Value>) {
  // The answer when there is no host to ask. With a host, the sandbox is that of the activation's
  // base clip.
  SandboxType type = SandboxType::LocalTrusted;
  if (SystemHost* host = system_host(a)) type = host->sandbox_type(a.base_clip());
  // AVM1 has no name for the desktop-application sandbox.
  if (type == SandboxType::Application) type = SandboxType::LocalTrusted;
  return Value(geometry::key(a, script_sandbox_name(type)));
}

}  // namespace

// "exactSettings" alone carries a version condition, so it is tied to SWF 6 while its neighbours
// are not.
std::span<const Declaration> system_declarations() {
  static const Declaration t[] = {
      decl::property("exactSettings", get_exact_settings, set_exact_settings, VERSION_6),
      decl::property("useCodepage", get_use_codepage, set_use_codepage),
      decl::method("setClipboard", set_clipboard),
      decl::method("showSettings", show_settings),
      decl::method("onStatus", stub<"System", "onStatus">),
  };
  return t;
}

// Each constant's value is its own name, so a script can compare the result of getConversionMode
// with one of them.
std::span<const Declaration> ime_declarations() {
  static const Declaration t[] = {
      decl::string("UNKNOWN", "UNKNOWN", DE_DD_RO),
      decl::string("KOREAN", "KOREAN", DE_DD_RO),
      decl::string("JAPANESE_KATAKANA_HALF", "JAPANESE_KATAKANA_HALF", DE_DD_RO),
      decl::string("JAPANESE_KATAKANA_FULL", "JAPANESE_KATAKANA_FULL", DE_DD_RO),
      decl::string("JAPANESE_HIRAGANA", "JAPANESE_HIRAGANA", DE_DD_RO),
      decl::string("CHINESE", "CHINESE", DE_DD_RO),
      decl::string("ALPHANUMERIC_HALF", "ALPHANUMERIC_HALF", DE_DD_RO),
      decl::string("ALPHANUMERIC_FULL", "ALPHANUMERIC_FULL", DE_DD_RO),
      decl::method("getEnabled", answer_false, DE_DD_RO),
      decl::method("setEnabled", answer_false, DE_DD_RO),
      decl::method("getConversionMode", conversion_mode, DE_DD_RO),
      decl::method("setConversionMode", answer_false, DE_DD_RO),
      decl::method("setCompositionString", answer_false, DE_DD_RO),
      decl::method("doConversion", answer_true, DE_DD_RO),
      decl::method("onIMEComposition", answer_false, DE_DD_RO),
  };
  // Adding or removing an entry stops the build until this count is changed as well.
  static_assert(std::size(t) == 15);
  return t;
}

// "sandboxType" is declared with a getter only, so there is no native setter behind it.
std::span<const Declaration> security_declarations() {
  static const Declaration t[] = {
      decl::method("allowDomain", allow_domain),
      decl::method("allowInsecureDomain", stub<"System.security", "allowInsecureDomain">),
      decl::method("loadPolicyFile", stub<"System.security", "loadPolicyFile">),
      decl::property("chooseLocalSwfPath", stub<"System.security", "chooseLocalSwfPath">),
      decl::method("escapeDomain", stub<"System.security", "escapeDomain">),
      decl::property("sandboxType", sandbox_type),
      decl::method("PolicyFileResolver", stub<"System.security", "PolicyFileResolver">),
  };
  return t;
}

// Keeps the first argument unconverted as "name" on the new object, with the DE_DD_RO attributes.
// Nothing else is stored.
Result<Value> product_construct(Activation& a, Object this_object, std::span<const Value> args) {
  this_object.define_value(a.mc(), geometry::key(a, "name"), args::at(args, 0), DE_DD_RO);
  return Value();
}

// "isRunning" and "isInstalled" name an explicit false answer, so scripts get a boolean from them;
// the others use the stub's default answer.
std::span<const Declaration> product_prototype_declarations() {
  static const Declaration t[] = {
      decl::method("isRunning", stub<"System.Product", "isRunning", Answer::False>),
      decl::method("isInstalled", stub<"System.Product", "isInstalled", Answer::False>),
      decl::method("launch", stub<"System.Product", "launch">),
      decl::method("download", stub<"System.Product", "download">),
      decl::method("validate", stub<"System.Product", "validate">),
      decl::method("installedVersion", stub<"System.Product", "installedVersion">),
  };
  return t;
}

}  // namespace kestrune::avm1::globals::system
