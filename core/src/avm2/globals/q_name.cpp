// QName accessors.
#include "core/avm2/globals/q_name.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/e4x/names.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/proxy_object.hpp"

namespace kestrune::avm2::globals::q_name {

namespace {

// QName objects are built here from one or two script arguments, and their parts are read back.
// The arguments are reduced to a Multiname, in which an unset namespace means any namespace and an
// unset local name means any name. The accessors turn those unset parts into what scripts see: "*"
// for the local name and null for the URI. A receiver that is not a QName gives undefined instead
// of an error.
bool is_star(AvmString s) { return s.as_wstr() == wstr::WStr::from_latin1("*"); }

// The namespace argument of the two-argument form: none is any namespace.
Result<std::optional<Namespace>> namespace_argument(Context& cx, const Value& v) {
  // Undefined and null differ: undefined selects the namespace with the empty URI, null selects
  // any namespace.
  if (v.is_undefined()) return std::optional<Namespace>(e4x::plain_namespace(cx, cx.common().empty_string()));
  if (v.is_null()) return std::optional<Namespace>();
  if (auto ns = NamespaceObject::from(v)) return (*ns)->ns();
  if (auto q = QNameObject::from(v)) {
    const std::optional<AvmString> uri = (*q)->uri(cx.common().empty_string());
    // A QName without a URI passes on "any namespace"; using "" here would narrow it to the empty
    // URI.
    if (!uri) return std::optional<Namespace>();
    return std::optional<Namespace>(e4x::plain_namespace(cx, *uri));
  }
  return std::optional<Namespace>(e4x::plain_namespace(cx, OSTREL_TRY(v.coerce_to_string(cx))));
}

Result<Multiname> name_of_arguments(Context& cx, std::span<const Value> args) {
  if (args.size() < 2) {
    const Value v = arg(args, 0);
    // Undefined becomes the empty name, not the text "undefined".
    const AvmString local = v.is_undefined() ? cx.common().empty_string() : OSTREL_TRY(v.coerce_to_string(cx));
    // A lone "*" matches any name in any namespace, so it carries neither a local name nor the
    // IS_QNAME flag.
    if (is_star(local)) return Multiname(NamespaceSet::any(), std::nullopt, 0);
    return Multiname(NamespaceSet::single(cx.public_namespace()), local, IS_QNAME);
  }
  // The namespace is converted before the local name, so its error comes first when both would
  // fail.
  const std::optional<Namespace> ns = OSTREL_TRY(namespace_argument(cx, args[0]));
  AvmString local = cx.common().empty_string();
  // A QName given as the local name lends only its local part; its own namespace is ignored.
  if (auto q = QNameObject::from(args[1]))
    local = (*q)->name().name().value_or(cx.common().ascii_char('*'));
  else if (!args[1].is_undefined())
    local = OSTREL_TRY(args[1].coerce_to_string(cx));
  return Multiname(NamespaceSet::single(ns), local, ns ? IS_QNAME : 0);
}

}  // namespace

Result<Value> construct(Context& cx, Value, std::span<const Value> args) {
  // Copies the name into a new object, keeping the namespace that a conversion to string would
  // flatten into text.
  if (args.size() == 1)
    if (auto q = QNameObject::from(args[0])) return Value(qname_object_from_name(cx, (*q)->name()));
  return Value(qname_object_from_name(cx, OSTREL_TRY(name_of_arguments(cx, args))));
}

Result<Value> call_handler(Context& cx, Value, std::span<const Value> args) {
  // Unlike construct, a call with a single QName returns that very object, so identity is kept.
  if (args.size() == 1 && QNameObject::from(args[0])) return args[0];
  return ClassObject::construct(cx, cx.avm2.classes().qname, args);
}

Result<Value> get_local_name(Context& cx, Value receiver, std::span<const Value>) {
  const auto qname = QNameObject::from(receiver);
  if (!qname) return Value();
  const Multiname& name = (*qname)->name();
  return Value(name.name() ? *name.name() : cx.common().ascii_char('*'));
}

Result<Value> get_uri(Context& cx, Value receiver, std::span<const Value>) {
  const auto qname = QNameObject::from(receiver);
  if (!qname) return Value();
  const std::optional<AvmString> uri = (*qname)->uri(cx.common().empty_string());
  // Null tells "any namespace" apart from the empty URI, which comes back as an empty string.
  return uri ? Value(*uri) : Value::null();
}

Result<Value> to_string(Context& cx, Value receiver, std::span<const Value>) {
  const auto qname = QNameObject::from(receiver);
  if (!qname) return Value();
  return Value((*qname)->name().to_error_qualified_name(cx.mc));
}

}  // namespace kestrune::avm2::globals::q_name
