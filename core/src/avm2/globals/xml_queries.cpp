// The natives of XML instances that read the node and its tree.
#include "core/avm2/globals/xml_queries.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/e4x/names.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/proxy_object.hpp"

namespace kestrune::avm2::globals::xml {

namespace {

using e4x::E4XNamespace;
using e4x::E4XNode;
using e4x::E4XNodeKind;

// A node without a namespace counts as being in the one whose URI is empty, so `name` and
// `namespace_internal_impl` can build an E4XNamespace from the result without a test of their own.
AvmString uri_or_empty(Context& cx, const std::optional<E4XNamespace>& ns) {
  return ns ? ns->uri : cx.common().empty_string();
}

// Keeps the order it is given, and an empty vector makes an empty array. The first namespace that
// fails to become an object ends the work, and its error is returned in place of a partial array.
Result<Value> namespace_array(Context& cx, const std::vector<E4XNamespace>& namespaces) {
  std::vector<Value> values;
  values.reserve(namespaces.size());
  for (const E4XNamespace& ns : namespaces) values.emplace_back(OSTREL_TRY(e4x::namespace_of_name(cx, ns)));
  return Value(ArrayObject::from_storage(cx, ArrayStorage(std::move(values))));
}

// Text and CData share one name, so a script cannot tell them apart by node kind. The return after
// the switch is reached only by a value that is none of the enumerators.
std::string_view kind_name(E4XNodeKind kind) {
  switch (kind) {
    case E4XNodeKind::Element: return "element";
    case E4XNodeKind::Attribute: return "attribute";
    case E4XNodeKind::Text:
    case E4XNodeKind::CData: return "text";
    case E4XNodeKind::Comment: return "comment";
    case E4XNodeKind::ProcessingInstruction: return "processing-instruction";
  }
  return "";
}

}  // namespace

// A receiver of another type ends in a fatal error, not in one a script could catch: the natives
// rely on being bound to XML objects alone.
XmlObject receiver_xml(const Value& receiver) {
  auto xml = XmlObject::from(receiver);
  if (!xml) base::fatal("internal error: XML native called on a non-XML receiver");
  return *xml;
}

// The any-namespace set with no local name puts no limit on either part. The flags say what is
// searched: `attributes` passes ATTRIBUTE, `children` passes 0.
Multiname any_name(std::uint8_t flags) { return Multiname(NamespaceSet::any(), std::nullopt, flags); }

// Only a call with no argument at all stands for any name. An undefined that was passed goes on to
// `name_argument` and raises an error there.
Result<Multiname> name_argument_or_any(Context& cx, std::span<const Value> args) {
  if (args.empty()) return any_name(0);
  return name_argument(cx, args[0]);
}

// A QName is used as it is, with its namespaces and flags, so an attribute name stays one. Null
// and undefined are refused before the string conversion, or they would be looked up as if they
// were names. The conversion itself may fail, and its error is passed on.
Result<Multiname> name_argument(Context& cx, const Value& v) {
  if (auto q = QNameObject::from(v)) return (*q)->name();
  if (v.is_null_or_undefined()) return std::unexpected(error::make_error(cx, ErrorId::UndefinedTerm));
  return e4x::name_to_multiname(cx, OSTREL_TRY(v.coerce_to_string(cx)));
}

Result<Value> attributes(Context& cx, Value receiver, std::span<const Value>) {
  const Multiname all = e4x::handle_input_multiname(cx, any_name(ATTRIBUTE), e4x::default_xml_namespace(cx));
  return Value(receiver_xml(receiver).children_matching(cx, all));
}

Result<Value> attribute(Context& cx, Value receiver, std::span<const Value> args) {
  const XmlObject xml = receiver_xml(receiver);
  const Multiname name = OSTREL_TRY(name_argument(cx, arg(args, 0)));
  // A name that reads as an index is answered here and is not looked up as an attribute. The XML
  // value acts as a list of one item: "0" gives the value itself, "3" gives undefined. Names that
  // `in_plain_namespace_with_uri` accepts skip this and are looked up.
  if (!e4x::in_plain_namespace_with_uri(name))
    if (auto index = e4x::index_of_name(name)) return *index == 0 ? Value(xml) : Value();
  // The flag is added to those the name already has. Without it the search would be for children,
  // as the name usually arrives from a plain string.
  const Multiname marked(name.ns(), name.name(), name.flags() | ATTRIBUTE);
  const Multiname normal = e4x::handle_input_multiname(cx, marked, e4x::default_xml_namespace(cx));
  return Value(xml.children_matching(cx, normal));
}

// A number is made a string by `name_argument` first, so child(2) arrives as the name "2". Telling
// it from an element name is left to `child_by_name_or_index`.
Result<Value> child(Context& cx, Value receiver, std::span<const Value> args) {
  const Multiname name = OSTREL_TRY(name_argument(cx, arg(args, 0)));
  return Value(receiver_xml(receiver).child_by_name_or_index(cx, name));
}

Result<Value> children(Context& cx, Value receiver, std::span<const Value>) {
  return Value(receiver_xml(receiver).children_matching(cx, any_name(0)));
}

// A node that has no index among children answers -1, so the result is a number in either case.
Result<Value> child_index(Context&, Value receiver, std::span<const Value>) {
  const std::optional<std::size_t> index = receiver_xml(receiver).node().child_index();
  return Value(index ? static_cast<double>(*index) : -1.0);
}

Result<Value> comments(Context& cx, Value receiver, std::span<const Value>) {
  const XmlObject xml = receiver_xml(receiver);
  return Value(xml.list_of_children(cx, xml.node().comments()));
}

// For a single XML value this is equality with the node itself, not a search below it. An argument
// that is not XML, or is absent, gives false without being converted, and the `&&` keeps `other`
// from being read then.
Result<Value> contains(Context&, Value receiver, std::span<const Value> args) {
  auto other = XmlObject::from(arg(args, 0));
  return Value(other && e4x::node_equals(receiver_xml(receiver).node(), other->node()));
}

// The node is copied first and then given an XML object of its own, so the result does not share
// the receiver's node.
Result<Value> copy(Context& cx, Value receiver, std::span<const Value>) {
  return Value(XmlObject::make(cx, receiver_xml(receiver).node().deep_copy(cx.mc)));
}

Result<Value> descendants(Context& cx, Value receiver, std::span<const Value> args) {
  const Multiname name = OSTREL_TRY(name_argument_or_any(cx, args));
  return Value(receiver_xml(receiver).descendants(cx, name));
}

Result<Value> elements(Context& cx, Value receiver, std::span<const Value> args) {
  const Multiname name = OSTREL_TRY(name_argument_or_any(cx, args));
  return Value(receiver_xml(receiver).elements_matching(cx, name));
}

Result<Value> has_complex_content(Context&, Value receiver, std::span<const Value>) {
  return Value(receiver_xml(receiver).node().has_complex_content());
}

Result<Value> has_simple_content(Context&, Value receiver, std::span<const Value>) {
  return Value(receiver_xml(receiver).node().has_simple_content());
}

Result<Value> in_scope_namespaces(Context& cx, Value receiver, std::span<const Value>) {
  std::vector<E4XNamespace> scope = e4x::in_scope_namespaces(receiver_xml(receiver).node());
  // The array is not left empty: with nothing in scope it holds one namespace whose prefix and URI
  // are both empty.
  if (scope.empty()) scope.push_back(E4XNamespace{cx.common().empty_string(), cx.common().empty_string()});
  return namespace_array(cx, scope);
}

Result<Value> name(Context& cx, Value receiver, std::span<const Value>) {
  const E4XNode node = receiver_xml(receiver).node();
  const std::optional<AvmString> local = node.local_name();
  // Kinds of node that carry no name answer null here, before a namespace is made for them.
  if (!local) return Value::null();
  const NamespaceObject ns = OSTREL_TRY(e4x::namespace_of_name(cx, E4XNamespace{uri_or_empty(cx, node.ns()), std::nullopt}));
  // The flag travels with the QName: handed back to a lookup through `name_argument`, the name of
  // an attribute still asks for an attribute.
  const std::uint8_t flags = IS_QNAME | (node.is_attribute() ? ATTRIBUTE : 0);
  return Value(qname_object_from_name(cx, Multiname(NamespaceSet::single(ns->ns()), *local, flags)));
}

// The first argument tells whether a prefix was passed and the second is that prefix. With one,
// the namespaces in scope are searched by prefix; without one, the answer is the node's own
// namespace.
Result<Value> namespace_internal_impl(Context& cx, Value receiver, std::span<const Value> args) {
  const E4XNode node = receiver_xml(receiver).node();
  const std::vector<E4XNamespace> scope = e4x::in_scope_namespaces(node);
  if (arg(args, 0).coerce_to_boolean()) {
    const Value given = arg(args, 1);
    // A null or undefined prefix is not an error here: it is searched for as the string `str_null`
    // gives.
    const AvmString prefix = given.is_null_or_undefined() ? cx.common().str_null() : OSTREL_TRY(given.coerce_to_string(cx));
    const auto found = std::find_if(scope.begin(), scope.end(), [&](const E4XNamespace& ns) {
      return ns.prefix && e4x::string_eq(*ns.prefix, prefix);
    });
    // An unknown prefix gives undefined, while a node of a kind without a namespace gives null
    // below.
    if (found == scope.end()) return Value();
    return Value(OSTREL_TRY(e4x::namespace_of_name(cx, *found)));
  }
  const E4XNodeKind kind = node.kind();
  if (kind != E4XNodeKind::Element && kind != E4XNodeKind::Attribute) return Value::null();
  const AvmString uri = uri_or_empty(cx, node.ns());
  // The node's URI is looked up in scope to find a prefix for it. With p bound to "u" in scope, a
  // node in "u" answers prefix p and URI "u". If no declaration has the URI, the namespace is made
  // without a prefix.
  const auto declared =
      std::find_if(scope.begin(), scope.end(), [&](const E4XNamespace& ns) { return e4x::string_eq(ns.uri, uri); });
  const std::optional<AvmString> prefix = declared == scope.end() ? std::nullopt : declared->prefix;
  return Value(OSTREL_TRY(e4x::namespace_of_name(cx, E4XNamespace{uri, prefix})));
}

Result<Value> namespace_declarations(Context& cx, Value receiver, std::span<const Value>) {
  const E4XNode node = receiver_xml(receiver).node();
  if (!node.is_element()) return Value(ArrayObject::empty(cx));
  const std::optional<E4XNode> up = node.parent();
  // A node without a parent has nothing to subtract, so all that is in scope there counts as
  // declared by it.
  const std::vector<E4XNamespace> outer = up ? e4x::in_scope_namespaces(*up) : std::vector<E4XNamespace>{};
  std::vector<E4XNamespace> own;
  // What is in scope here but not at the parent is the node's own. With {a, b} here and {a} above,
  // the answer is {b}. A declaration equal to one in scope at the parent is therefore not
  // reported.
  for (const E4XNamespace& ns : e4x::in_scope_namespaces(node))
    if (std::find(outer.begin(), outer.end(), ns) == outer.end()) own.push_back(ns);
  return namespace_array(cx, own);
}

Result<Value> node_kind(Context& cx, Value receiver, std::span<const Value>) {
  return Value(cx.intern(kind_name(receiver_xml(receiver).node().kind())));
}

Result<Value> notification(Context&, Value receiver, std::span<const Value>) {
  const std::optional<avm2::Object>& f = receiver_xml(receiver).node().notification();
  return f ? Value(*f) : Value::null();
}

Result<Value> parent(Context& cx, Value receiver, std::span<const Value>) {
  // A root answers undefined, unlike `name` and `notification`, which answer null when they have
  // nothing.
  const std::optional<E4XNode> up = receiver_xml(receiver).node().parent();
  return up ? Value(XmlObject::make(cx, *up)) : Value();
}

Result<Value> processing_instructions(Context& cx, Value receiver, std::span<const Value> args) {
  const XmlObject xml = receiver_xml(receiver);
  // The argument is resolved before the node's children are read, since its conversion to a string
  // may run script that changes the tree.
  const Multiname name = OSTREL_TRY(name_argument_or_any(cx, args));
  return Value(xml.list_of_children(cx, xml.node().processing_instructions(name)));
}

Result<Value> text(Context& cx, Value receiver, std::span<const Value>) {
  const XmlObject xml = receiver_xml(receiver);
  return Value(xml.list_of_children(cx, xml.node().text_children()));
}

}  // namespace kestrune::avm2::globals::xml
