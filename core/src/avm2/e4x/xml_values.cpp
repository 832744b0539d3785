// What the rest of the machine asks of XML values: the settings a parse
// takes, the node of a one-node value, and the equality of `==`.
#include "core/avm2/context.hpp"
#include "core/avm2/e4x/xml_object.hpp"

namespace kestrune::avm2::e4x {

ParseSettings parse_settings(const Avm2& avm2) {
  const XmlSettings& s = avm2.xml_settings;
  return ParseSettings{s.ignore_comments, s.ignore_processing_instructions, s.ignore_whitespace};
}

std::optional<AvmString> default_xml_namespace(Context& cx) {
  if (!cx.default_xml_namespace) return std::nullopt;
  return *cx.default_xml_namespace;
}

std::optional<E4XNode> single_node(const Value& v) {
  if (auto xml = XmlObject::from(v)) return xml->node();
  if (auto list = XmlListObject::from(v); list && list->length() == 1) return list->node_at(0);
  return std::nullopt;
}

std::optional<Result<bool>> xml_loose_equals(Context& cx, const Value& x, const Value& y) {
  if (auto list = XmlListObject::from(x)) return list->equals_value(cx, y);
  if (auto list = XmlListObject::from(y)) return list->equals_value(cx, x);
  const auto xx = XmlObject::from(x);
  const auto xy = XmlObject::from(y);
  if (!xx && !xy) return std::nullopt;
  const Value& other = xx ? y : x;
  if (other.is_null_or_undefined()) return Result<bool>(false);
  const E4XNode node = xx ? xx->node() : xy->node();
  if (auto other_xml = XmlObject::from(other)) return equals_value(cx, node, XmlOperand(other_xml->node()));
  return equals_value(cx, node, XmlOperand(other));
}

}  // namespace kestrune::avm2::e4x
