/*
 * Provides a Camera whose members report themselves as stubs and return fixed results. Nearly
 * everything runs through method, which picks the stub name and the result from an index: small
 * ones select an instance method, and two reserved ones stand for get and names.
 */
#include "core/avm1/globals/camera.hpp"

#include <array>
#include <string_view>

#include "stub_native.hpp"

namespace kestrune::avm1::globals::camera {

namespace {

constexpr std::array<std::string_view, 6> kMethods = {"setMode",        "setQuality",  "setKeyFrameInterval",
                                                      "setMotionLevel", "setLoopback", "setCursor"};
// Both reserved indices must stay at or above kMethods.size(), because method tests that range
// first.
constexpr std::uint16_t kGet = 200;
constexpr std::uint16_t kNames = 201;

Result<Value> get(Activation& activation, Object this_object, std::span<const Value> args) {
  // Declared as a plain function, so it supplies the index itself instead of taking it from the
  // table.
  return method(activation, this_object, args, kGet);
}

}  // namespace

Result<Value> method(Activation& activation, Object, std::span<const Value>, std::uint16_t index) {
  if (index < kMethods.size()) {
    report_stub(activation, "Camera", kMethods[index]);
    return Value();
  }
  if (index == kGet) {
    report_stub(activation, "Camera", "get");
    return Value::null();
  }
  if (index == kNames) {
    report_stub(activation, "Camera", "names");
    return new_empty_array(activation);
  }
  // An index outside both groups gives undefined and reports nothing.
  return Value();
}

std::span<const Declaration> prototype_declarations() {
  // Each index is a position in kMethods, so both lists must keep the same order: 1 reports
  // setQuality.
  static const Declaration table[] = {
      decl::indexed_method("setMode", method, 0, DE_DD),
      decl::indexed_method("setQuality", method, 1, DE_DD),
      decl::indexed_method("setKeyFrameInterval", method, 2, DE_DD),
      decl::indexed_method("setMotionLevel", method, 3, DE_DD),
      decl::indexed_method("setLoopback", method, 4, DE_DD),
      decl::indexed_method("setCursor", method, 5, DE_DD),
  };
  return table;
}

std::span<const Declaration> constructor_declarations() {
  static const Declaration table[] = {
      decl::function("get", get),
      decl::indexed_property("names", method, kNames, std::nullopt),
  };
  return table;
}

}  // namespace kestrune::avm1::globals::camera
