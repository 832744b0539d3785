#include "core/player/wiring/avm1_root_call.hpp"

#include "core/amf/value.hpp"

namespace kestrune::avm1 {

std::optional<DisplayHandle> root_movie_clip(UpdateContext& context) {
  if (!context.display_stage || !context.display_stage->get().children) return std::nullopt;
  const auto root = context.display_stage->get().children->child_at_depth(0);
  if (!root) return std::nullopt;
  return DisplayHandle{gc::Gc<gc::Object>(root->node)};
}

AvmString interned_name(Activation& activation, std::string_view ascii) {
  StringContext& sc = activation.strings();
  return sc.interner.intern_wstr(sc.mc, wstr::WStr::from_latin1(ascii));
}

AvmString utf8_text(Activation& activation, std::string_view utf8) {
  return AvmString::new_utf8(activation.strings().mc, utf8);
}

Value amf_primitive_to_avm1(Activation& activation, const kestrune::amf::ValueRef& node) {
  if (!node) return Value();
  switch (node->kind()) {
    case kestrune::amf::Kind::Number: return Value(node->as<kestrune::amf::Number>()->value);
    case kestrune::amf::Kind::Integer: return Value(double(node->as<kestrune::amf::Integer>()->value));
    case kestrune::amf::Kind::Bool: return Value(node->as<kestrune::amf::Bool>()->value);
    case kestrune::amf::Kind::String: return Value(utf8_text(activation, node->as<kestrune::amf::String>()->value));
    case kestrune::amf::Kind::Null: return Value::null();
    default: return Value();
  }
}

}  // namespace kestrune::avm1
