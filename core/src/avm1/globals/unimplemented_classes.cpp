/*
 * Provides placeholder members for script classes: a call is reported through report_stub and
 * answered with a fixed result such as undefined, false, zero, null or an empty array. Some
 * classes route their members through one shared function that finds the name to report by index,
 * while others use a separate stub instance per member. The declaration tables tie both kinds to
 * script names, and for the indexed kind the number in a row must equal the name's position in
 * that class's array.
 */
#include "core/avm1/globals/unimplemented_classes.hpp"

#include <array>
#include <string_view>

#include "stub_native.hpp"

namespace kestrune::avm1::globals::unimplemented {

namespace {

constexpr Attribute DD = Attribute::DONT_DELETE;
constexpr Attribute RO = Attribute::READ_ONLY;

// An indexed stub: the member named at the index is reported; an index
// without a name answers undefined quietly.
template <std::size_t N>
Result<Value> indexed_stub(Activation& activation, std::string_view class_name,
                           const std::array<std::string_view, N>& members, std::uint16_t index) {
  // The bounds test must come first, since it keeps an index past the end from reading the array.
  // In action_generator, with N = 5, index 2 passes the bound but finds an unnamed slot, so
  // nothing is reported.
  if (index < N && !members[index].empty()) report_stub(activation, class_name, members[index]);
  return Value();
}

constexpr std::string_view kStageCapture = "flash.automation.StageCapture";
// Lies above the nine member indices, so a construct call cannot be mistaken for a member.
constexpr std::uint16_t kStageCaptureConstructor = 100;

Result<Value> microphone_names(Activation& a, Object, std::span<const Value>) {
  report_stub(a, "Microphone", "names");
  // An empty list lets a script read its length or loop over it, which undefined would not.
  return new_empty_array(a);
}

}  // namespace

Result<Value> accessibility(Activation& a, Object, std::span<const Value>, std::uint16_t index) {
  static constexpr std::array<std::string_view, 3> members = {"isActive", "sendEvent", "updateProperties"};
  (void)indexed_stub(a, "Accessibility", members, index);
  // isActive, at index 0, answers false so that scripts see accessibility as inactive. The helper
  // is called only for its report, which is why its own result is discarded above.
  return index == 0 ? Value(false) : Value();
}

Result<Value> stage_capture(Activation& a, Object this_object, std::span<const Value> args, std::uint16_t index) {
  // Handled before the name lookup: index 100 is past the nine names, so it would otherwise go
  // unreported and answer undefined instead of the object.
  if (index == kStageCaptureConstructor) return stage_capture_construct(a, this_object, args);
  // The order here is the numbering used by stage_capture_prototype_declarations. Inserting a name
  // in the middle would make the later rows report the wrong member.
  static constexpr std::array<std::string_view, 9> members = {
      "capture", "cancel",  "getFileNameBase", "setFileNameBase", "getClipRect", "setClipRect", "listenForStageCapture",
      "valueOf", "toString"};
  return indexed_stub(a, kStageCapture, members, index);
}

Result<Value> action_generator(Activation& a, Object, std::span<const Value>, std::uint16_t index) {
  // The unnamed slot at 2 keeps valueOf at 3 and toString at 4, the numbers its table uses; no row
  // uses 2.
  static constexpr std::array<std::string_view, 5> members = {"generateAction", "generateActions", "", "valueOf",
                                                              "toString"};
  return indexed_stub(a, "flash.automation.ActionGenerator", members, index);
}

Result<Value> configuration(Activation& a, Object, std::span<const Value>, std::uint16_t index) {
  // Slot 3 is unnamed here, so the table's rows go from 2 straight to 4.
  static constexpr std::array<std::string_view, 6> members = {
      "getTestAutomationConfiguration", "getDeviceConfiguration", "setDeviceConfiguration", "", "valueOf", "toString"};
  return indexed_stub(a, "flash.automation.Configuration", members, index);
}

Result<Value> stage_capture_construct(Activation& a, Object this_object, std::span<const Value>) {
  report_stub(a, kStageCapture, "");
  // Hands the object back, so the indexed route and a direct call both yield the instance.
  return Value(this_object);
}

std::span<const Declaration> accessibility_declarations() {
  // One attribute set for all three rows: scripts can neither overwrite nor delete them, and they
  // are gated on version 6.
  constexpr Attribute A = DD | RO | VERSION_6;
  static const Declaration t[] = {decl::indexed_method("isActive", accessibility, 0, A),
                                  decl::indexed_method("sendEvent", accessibility, 1, A),
                                  decl::indexed_method("updateProperties", accessibility, 2, A)};
  return t;
}

std::span<const Declaration> microphone_prototype_declarations() {
  // The first string is the name scripts use, while the template arguments are what gets reported.
  // Nothing ties the two together, so a rename has to change both.
  static const Declaration t[] = {
      decl::method("setSilenceLevel", stub<"Microphone", "setSilenceLevel">, DE_DD),
      decl::method("setRate", stub<"Microphone", "setRate">, DE_DD),
      decl::method("setGain", stub<"Microphone", "setGain">, DE_DD),
      decl::method("setUseEchoSuppression", stub<"Microphone", "setUseEchoSuppression">, DE_DD),
      decl::method("setCodec", stub<"Microphone", "setCodec">, DE_DD),
      decl::method("setFramesPerPacket", stub<"Microphone", "setFramesPerPacket">, DE_DD),
      decl::method("setEncodeQuality", stub<"Microphone", "setEncodeQuality">, DE_DD),
  };
  return t;
}

std::span<const Declaration> microphone_constructor_declarations() {
  // get answers null, which a script reads as no microphone being available, in line with the
  // empty list from names.
  static const Declaration t[] = {decl::method("get", stub<"Microphone", "get", Answer::Null>),
                                  decl::property("names", microphone_names)};
  return t;
}

std::span<const Declaration> print_job_prototype_declarations() {
  // The three methods are gated on version 7, the five properties are not. Those properties answer
  // zero, so layout arithmetic in a script works on numbers, and they take no setter.
  static const Declaration t[] = {
      decl::method("start", stub<"PrintJob", "start">, DE_DD | VERSION_7),
      decl::method("addPage", stub<"PrintJob", "addPage">, DE_DD | VERSION_7),
      decl::method("send", stub<"PrintJob", "send">, DE_DD | VERSION_7),
      decl::property("paperHeight", stub<"PrintJob", "paperHeight", Answer::Zero>, nullptr, DD | RO),
      decl::property("paperWidth", stub<"PrintJob", "paperWidth", Answer::Zero>, nullptr, DD | RO),
      decl::property("pageHeight", stub<"PrintJob", "pageHeight", Answer::Zero>, nullptr, DD | RO),
      decl::property("pageWidth", stub<"PrintJob", "pageWidth", Answer::Zero>, nullptr, DD | RO),
      decl::property("orientation", stub<"PrintJob", "orientation", Answer::Zero>, nullptr, DD | RO),
  };
  return t;
}

std::span<const Declaration> asset_cache_constructor_declarations() {
  // getDiskUsage answers zero because callers expect a number; purge keeps the stub's default
  // answer.
  static const Declaration t[] = {decl::method("purge", stub<"AssetCache", "purge">, DE),
                                  decl::method("getDiskUsage", stub<"AssetCache", "getDiskUsage", Answer::Zero>, DE)};
  return t;
}

std::span<const Declaration> remote_lso_usage_constructor_declarations() {
  static const Declaration t[] = {decl::method("getURLPageSupport", stub<"RemoteLSOUsage", "getURLPageSupport">, DE)};
  return t;
}

std::span<const Declaration> configuration_prototype_declarations() {
  static const Declaration t[] = {decl::indexed_method("getTestAutomationConfiguration", configuration, 0),
                                  decl::indexed_method("getDeviceConfiguration", configuration, 1),
                                  decl::indexed_method("setDeviceConfiguration", configuration, 2),
                                  decl::indexed_method("valueOf", configuration, 4),
                                  decl::indexed_method("toString", configuration, 5)};
  return t;
}

std::span<const Declaration> action_generator_prototype_declarations() {
  // The number selects only the name that is reported. A wrong one would still answer undefined,
  // but would log a different member, so such a slip is easy to miss.
  static const Declaration t[] = {decl::indexed_method("generateAction", action_generator, 0),
                                  decl::indexed_method("generateActions", action_generator, 1),
                                  decl::indexed_method("valueOf", action_generator, 3),
                                  decl::indexed_method("toString", action_generator, 4)};
  return t;
}

std::span<const Declaration> stage_capture_prototype_declarations() {
  // Runs from 0 to 8 without a gap, in the order of the names in stage_capture. The constructor
  // index has no row, as it is not a member. The last two rows carry DD alone, unlike the seven
  // before them.
  static const Declaration t[] = {
      decl::indexed_method("capture", stage_capture, 0, DE_DD),
      decl::indexed_method("cancel", stage_capture, 1, DE_DD),
      decl::indexed_method("getFileNameBase", stage_capture, 2, DE_DD),
      decl::indexed_method("setFileNameBase", stage_capture, 3, DE_DD),
      decl::indexed_method("getClipRect", stage_capture, 4, DE_DD),
      decl::indexed_method("setClipRect", stage_capture, 5, DE_DD),
      decl::indexed_method("listenForStageCapture", stage_capture, 6, DE_DD),
      decl::indexed_method("valueOf", stage_capture, 7, DD),
      decl::indexed_method("toString", stage_capture, 8, DD),
  };
  return t;
}

}  // namespace kestrune::avm1::globals::unimplemented
