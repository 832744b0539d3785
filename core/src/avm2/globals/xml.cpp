// The natives of XML and XMLList as classes: the settings, the constructors'
// bodies, the calls of the classes as functions, and the string forms.
#include "core/avm2/globals/xml.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/e4x/parse.hpp"
#include "core/avm2/e4x/serialize.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/globals/args.hpp"

namespace kestrune::avm2::globals {

namespace {

using e4x::E4XNode;
using e4x::E4XNodeKind;

// The constructors pass the three settings as Booleans.
e4x::ParseSettings parse_flags(std::span<const Value> args) {
  // The flags sit at arguments 1 to 3, after the value to parse, and keep that order in the
  // settings. Anything but a Boolean there is an internal error that ends the program, not a
  // script error.
  bool flags[3];
  for (std::size_t i = 0; i < 3; ++i) {
    const Value v = arg(args, i + 1);
    if (!v.is_bool()) base::fatal("internal error: entered unreachable code: Expected Boolean-typed parameter");
    flags[i] = v.as_bool();
  }
  return e4x::ParseSettings{flags[0], flags[1], flags[2]};
}

// One error for all input that cannot be reduced to a single node: a list whose length is not 1, a
// second element, non-white text beside other nodes, or several nodes without an element.
Error markup_after_root(Context& cx) { return error::make_error(cx, ErrorId::XmlMarkupAfterRoot); }

// Tests for the four white space characters of XML only, so a no-break space counts as text. An
// empty string is white.
bool is_white(wstr::WStr s) {
  for (std::uint16_t u : s)
    if (u != ' ' && u != '\t' && u != '\n' && u != '\r') return false;
  return true;
}

// The one node an XML object is made of: the only node, an empty text for
// none, else the one element among white text and skipped kinds.
Result<E4XNode> root_of(Context& cx, const std::vector<E4XNode>& nodes) {
  if (nodes.empty()) return E4XNode::text(cx.mc, cx.common().empty_string(), std::nullopt);
  // A single node is accepted whatever its kind, so a lone comment or text can be the root.
  if (nodes.size() == 1) return nodes.front();
  std::optional<E4XNode> element;
  for (E4XNode n : nodes) {
    // Reached with two or more nodes. A comment, white text and <a/> give a; <a/><b/> fails at b.
    // Kinds other than Text and Element, CData included, are passed over, and if no element turns
    // up the result is the error below.
    switch (n.kind()) {
      case E4XNodeKind::Text:
        if (!is_white(n.value()->as_wstr())) return std::unexpected(markup_after_root(cx));
        break;
      case E4XNodeKind::Element:
        if (element) return std::unexpected(markup_after_root(cx));
        element = n;
        break;
      default: break;
    }
  }
  if (!element) return std::unexpected(markup_after_root(cx));
  return *element;
}

// Runs f on the receiver's XML object, or returns undefined when the receiver is something else. f
// is a plain function pointer, so the lambdas passed here cannot capture; they get the context as
// a parameter.
Result<Value> with_xml(Value receiver, Result<Value> (*f)(Context&, XmlObject), Context& cx) {
  auto xml = XmlObject::from(receiver);
  if (!xml) return Value();
  return f(cx, *xml);
}

Result<Value> with_list(Value receiver, Result<Value> (*f)(Context&, XmlListObject), Context& cx) {
  auto list = XmlListObject::from(receiver);
  if (!list) return Value();
  return f(cx, *list);
}

// The setters are typed Boolean: the argument arrives converted.
Result<Value> set_flag(bool& field, std::span<const Value> args) {
  // Writes straight into the setting the caller passed by reference, so the new value counts from
  // the next read on.
  field = arg(args, 0).coerce_to_boolean();
  return Value();
}

}  // namespace

namespace xml {

Result<Value> _init(Context& cx, Value receiver, std::span<const Value> args) {
  auto xml = XmlObject::from(receiver);
  if (!xml) return Value();
  const Value value = arg(args, 0);
  // Checked before parsing: a list converts only when it holds exactly one item, so an empty list
  // is refused although empty text is accepted by root_of.
  if (auto list = XmlListObject::from(value); list && list->length() != 1)
    return std::unexpected(markup_after_root(cx));
  const std::vector<E4XNode> nodes =
      OSTREL_TRY(e4x::parse(cx, value, e4x::default_xml_namespace(cx), parse_flags(args)));
  const E4XNode root = OSTREL_TRY(root_of(cx, nodes));
  // The object already exists, and only its node is set. This comes last, so a failed parse or
  // root check leaves the receiver's node as it was.
  XmlObjectData::set_node(cx.mc, xml->ptr, root);
  return Value();
}

Result<Value> to_string(Context& cx, Value receiver, std::span<const Value>) {
  return with_xml(
      receiver, [](Context& cx, XmlObject x) -> Result<Value> { return Value(OSTREL_TRY(e4x::xml_to_string(cx, x.node()))); },
      cx);
}

Result<Value> to_xml_string(Context& cx, Value receiver, std::span<const Value>) {
  return with_xml(
      receiver,
      [](Context& cx, XmlObject x) -> Result<Value> { return Value(OSTREL_TRY(e4x::xml_to_xml_string(cx, x.node()))); },
      cx);
}

Result<Value> local_name(Context&, Value receiver, std::span<const Value>) {
  auto xml = XmlObject::from(receiver);
  if (!xml) return Value();
  const std::optional<AvmString> name = xml->node().local_name();
  // A node without a local name gives null, while a receiver that is no XML object gives
  // undefined.
  return name ? Value(*name) : Value::null();
}

// An XML object counts as a list of one item, so the receiver need not be looked at.
Result<Value> length_of_one(Context&, Value, std::span<const Value>) { return Value(std::int32_t{1}); }

// Calling the class is not the same as constructing it: an XML argument comes back as the same
// object, and a list of one gives its item. Other arguments, or a different number of them, go to
// the constructor unchanged.
Result<Value> call_handler(Context& cx, Value, std::span<const Value> args) {
  if (args.size() == 1) {
    if (XmlObject::from(args[0])) return args[0];
    if (auto list = XmlListObject::from(args[0])) {
      if (list->length() != 1) return std::unexpected(markup_after_root(cx));
      // The length test above guarantees that item 0 exists.
      return Value(*list->xml_object_child(cx, 0));
    }
  }
  return ClassObject::construct(cx, cx.avm2.classes().xml, args);
}

Result<avm2::Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return XmlObject::allocator(cx, class_object);
}

Result<Value> get_pretty_indent(Context& cx, Value, std::span<const Value>) {
  return Value(cx.avm2.xml_settings.pretty_indent);
}
Result<Value> set_pretty_indent(Context& cx, Value, std::span<const Value> args) {
  // The settings live on the VM, not on an object, so a change affects later work everywhere. The
  // conversion comes first; if it fails, the old indent stays.
  cx.avm2.xml_settings.pretty_indent = OSTREL_TRY(arg(args, 0).coerce_to_i32(cx));
  return Value();
}

Result<Value> get_ignore_comments(Context& cx, Value, std::span<const Value>) {
  return Value(cx.avm2.xml_settings.ignore_comments);
}
Result<Value> set_ignore_comments(Context& cx, Value, std::span<const Value> args) {
  return set_flag(cx.avm2.xml_settings.ignore_comments, args);
}
Result<Value> get_ignore_processing_instructions(Context& cx, Value, std::span<const Value>) {
  return Value(cx.avm2.xml_settings.ignore_processing_instructions);
}
Result<Value> set_ignore_processing_instructions(Context& cx, Value, std::span<const Value> args) {
  return set_flag(cx.avm2.xml_settings.ignore_processing_instructions, args);
}
Result<Value> get_ignore_whitespace(Context& cx, Value, std::span<const Value>) {
  return Value(cx.avm2.xml_settings.ignore_whitespace);
}
Result<Value> set_ignore_whitespace(Context& cx, Value, std::span<const Value> args) {
  return set_flag(cx.avm2.xml_settings.ignore_whitespace, args);
}
Result<Value> get_pretty_printing(Context& cx, Value, std::span<const Value>) {
  return Value(cx.avm2.xml_settings.pretty_printing);
}
Result<Value> set_pretty_printing(Context& cx, Value, std::span<const Value> args) {
  return set_flag(cx.avm2.xml_settings.pretty_printing, args);
}

}  // namespace xml

namespace xml_list {

// Unlike the XML constructor this accepts any number of nodes, none included, so root_of is not
// applied.
Result<Value> _init(Context& cx, Value receiver, std::span<const Value> args) {
  auto list = XmlListObject::from(receiver);
  if (!list) return Value();
  const Value value = arg(args, 0);
  // Read before the value is looked at, so the flags must be Booleans even when an XML argument
  // makes parsing unnecessary.
  const e4x::ParseSettings flags = parse_flags(args);
  std::vector<E4XOrXml> children;
  if (auto xml = XmlObject::from(value)) {
    // The list refers to the given XML object itself, not to a copy: a change made through one
    // shows in the other.
    children.emplace_back(xml->ptr);
  } else {
    const std::vector<E4XNode> nodes = OSTREL_TRY(e4x::parse(cx, value, e4x::default_xml_namespace(cx), flags));
    for (E4XNode n : nodes) children.emplace_back(n);
  }
  // Set only after a successful parse, so an error leaves the list's former children in place.
  list->set_children(cx, std::move(children));
  return Value();
}

Result<Value> length(Context& cx, Value receiver, std::span<const Value>) {
  return with_list(
      receiver, [](Context&, XmlListObject l) -> Result<Value> { return Value::from_u32(static_cast<std::uint32_t>(l.length())); },
      cx);
}

Result<Value> to_xml_string(Context& cx, Value receiver, std::span<const Value>) {
  return with_list(
      receiver, [](Context& cx, XmlListObject l) -> Result<Value> { return Value(OSTREL_TRY(l.to_xml_string(cx))); }, cx);
}

Result<Value> to_string(Context& cx, Value receiver, std::span<const Value>) {
  return with_list(
      receiver, [](Context& cx, XmlListObject l) -> Result<Value> { return Value(OSTREL_TRY(l.to_string(cx))); }, cx);
}

Result<Value> call_handler(Context& cx, Value, std::span<const Value> args) {
  // A list is handed back as the same object. An XML argument is not a list, so it goes to the
  // constructor and gets wrapped in a new one.
  if (args.size() == 1 && XmlListObject::from(args[0])) return args[0];
  return ClassObject::construct(cx, cx.avm2.classes().xml_list, args);
}

Result<avm2::Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return XmlListObject::allocator(cx, class_object);
}

}  // namespace xml_list

}  // namespace kestrune::avm2::globals
