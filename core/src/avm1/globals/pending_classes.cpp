#include "core/avm1/globals/pending_classes.hpp"


namespace kestrune::avm1::globals::pending {

namespace {

Declaration m(std::string_view name, Attribute attributes = Attribute::None) {
  return decl::method(name, native, attributes);
}
// A virtual property with a getter and a setter.
Declaration p(std::string_view name, Attribute attributes = Attribute::None) {
  return decl::property(name, native, native, attributes);
}
// A virtual property with a getter only.
Declaration g(std::string_view name, Attribute attributes = Attribute::None) {
  return decl::property(name, native, nullptr, attributes);
}

}  // namespace

Result<Value> native(Activation&, Object, std::span<const Value>) { return Value(); }

  return t;
}

}  // namespace kestrune::avm1::globals::pending
