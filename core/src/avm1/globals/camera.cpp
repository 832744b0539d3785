#include "core/avm1/globals/camera.hpp"

#include "core/avm1/activation.hpp"

namespace kestrune::avm1::globals::camera {

namespace {

Result<Value> get(Activation& activation, Object, std::span<const Value>) {
  activation.context().player.encounter_stub("Camera", "get");
  return Value::null();
}

// The shared native of the class's members; they land with the class.
Result<Value> method(Activation&, Object, std::span<const Value>, std::uint16_t) { return Value(); }

}  // namespace

std::span<const Declaration> constructor_declarations() {
  static const Declaration table[] = {
      decl::function("get", get),
      decl::indexed_property("names", method, 201, std::nullopt),
  };
  return table;
}

}  // namespace kestrune::avm1::globals::camera
