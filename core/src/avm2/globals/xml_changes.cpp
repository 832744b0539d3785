// The natives of XML instances that rename a node, replace its children,
// merge its texts or set its notification function.
#include "core/avm2/globals/xml_changes.hpp"

#include <optional>

#include "core/avm2/context.hpp"
#include "core/avm2/e4x/is_xml_name.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/xml_queries.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm2::globals::xml {

namespace {

using e4x::E4XNode;
using e4x::E4XNodeKind;

Result<Value> xml_of_node(Context& cx, E4XNode node) { return Value(XmlObject::make(cx, node)); }

// `new Namespace(v)` as the node takes it: the URI ("" when unset) and prefix.
Result<e4x::E4XNamespace> namespace_argument(Context& cx, const Value& v) {
  const Value args[] = {v};
  const Value made = OSTREL_TRY(ClassObject::construct(cx, cx.avm2.classes().namespace_, args));
  const auto ns = NamespaceObject::from(made);
  if (!ns) base::fatal("internal error: new Namespace made no Namespace");
  const std::optional<Namespace>& inner = (*ns)->ns();
  return e4x::E4XNamespace{inner ? inner->uri() : cx.common().empty_string(), (*ns)->prefix()};
}

}  // namespace

Result<Value> add_namespace(Context& cx, Value receiver, std::span<const Value> args) {
  const e4x::E4XNamespace ns = OSTREL_TRY(namespace_argument(cx, arg(args, 0)));
  e4x::add_namespace(cx.mc, receiver_xml(receiver).node(), ns);
  return receiver;
}

Result<Value> normalize(Context& cx, Value receiver, std::span<const Value>) {
  e4x::normalize(cx.mc, receiver_xml(receiver).node());
  return receiver;
}

Result<Value> set_children(Context& cx, Value receiver, std::span<const Value> args) {
  OSTREL_TRY(receiver_xml(receiver).set_property_local(cx, any_name(0), arg(args, 0)));
  return receiver;
}

Result<Value> set_local_name(Context& cx, Value receiver, std::span<const Value> args) {
  const E4XNode node = receiver_xml(receiver).node();
  const E4XNodeKind kind = node.kind();
  if (kind == E4XNodeKind::Text || kind == E4XNodeKind::CData || kind == E4XNodeKind::Comment) return Value();
  const Value given = arg(args, 0);
  AvmString name = cx.common().ascii_char('*');
  if (auto q = QNameObject::from(given))
    name = (*q)->name().name().value_or(name);
  else
    name = OSTREL_TRY(given.coerce_to_string(cx));
  if (!e4x::is_xml_name::is_xml_name(name.as_wstr())) {
    const error_messages::ErrorArg bad[] = {name};
    return std::unexpected(error::make_error_with(cx, ErrorId::XmlInvalidName, bad));
  }
  const std::optional<AvmString> old = node.local_name();
  node.set_local_name(cx.mc, name);
  if (old) node.notify_listeners(cx, receiver, cx.common().str_nameSet(), Value(name), Value(*old), xml_of_node);
  return Value();
}

Result<Value> set_notification(Context& cx, Value receiver, std::span<const Value> args) {
  if (cx.player) cx.player->stub_tracker().encounter(Stub::avm2_method("XML", "setNotification"));
  const Value f = arg(args, 0);
  receiver_xml(receiver).node().set_notification(cx.mc, f.is_null_or_undefined() ? std::nullopt
                                                                                   : std::optional(f.as_object()));
  return Value();
}

Result<Value> set_namespace(Context& cx, Value receiver, std::span<const Value> args) {
  const E4XNode node = receiver_xml(receiver).node();
  if (!node.is_element() && !node.is_attribute()) return Value();
  const e4x::E4XNamespace ns = OSTREL_TRY(namespace_argument(cx, arg(args, 0)));
  node.set_namespace(cx.mc, ns);
  if (node.is_element())
    e4x::add_namespace(cx.mc, node, ns);
  else if (const std::optional<E4XNode> up = node.parent())
    e4x::add_namespace(cx.mc, *up, ns);
  return Value();
}

}  // namespace kestrune::avm2::globals::xml
