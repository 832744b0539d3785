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

std::span<const Declaration> external_interface_constructor() {
  constexpr Attribute A = DE_DD_RO | VERSION_8;
  static const Declaration t[] = {
      m("_initJS", A),      m("_objectID", A),      m("_addCallback", A),
      m("_evalJS", A),      m("_callOut", A),       m("_escapeXML", A),
      m("_unescapeXML", A), m("_jsQuoteString", A), m("_useSetReturnValueHack", A),
      g("available", A),    m("addCallback", A),    m("call", DE_DD_RO),
      m("_callIn", A),      m("_arrayToXML", A),    m("_argumentsToXML", A),
      m("_objectToXML", A), m("_toXML", A),         m("_objectToAS", A),
      m("_arrayToAS", A),   m("_toAS", A),          m("_argumentsToAS", A),
      m("_arrayToJS", A),   m("_objectToJS", A),    m("_toJS", A),
  };
  static_assert(std::size(t) == 24);
  return t;
}

std::span<const Declaration> file_reference_prototype() {
  static const Declaration t[] = {
      g("name", DE),         g("type", DE),     g("size", DE),     g("modificationDate", DE),
      g("creationDate", DE), g("creator", DE),  p("postData", DE), m("browse", DE),
      m("upload", DE),       m("download", DE), m("cancel", DE),
  };
  static_assert(std::size(t) == 11);
  return t;
}

std::span<const Declaration> file_reference_list_prototype() {
  static const Declaration t[] = {m("browse")};
  return t;
}

}  // namespace kestrune::avm1::globals::pending
