// QName accessors.
#include "core/avm2/globals/q_name.hpp"

#include "core/avm2/context.hpp"

namespace kestrune::avm2::globals::q_name {

Result<Value> get_local_name(Context& cx, Value receiver, std::span<const Value>) {
  const auto qname = QNameObject::from(receiver);
  if (!qname) return Value();
  const Multiname& name = (*qname)->name();
  return Value(name.name() ? *name.name() : cx.common().ascii_char('*'));
}

Result<Value> get_uri(Context& cx, Value receiver, std::span<const Value>) {
  const auto qname = QNameObject::from(receiver);
  if (!qname) return Value();
  const NamespaceSet& set = (*qname)->name().ns();
  if (set.len() == 0) base::fatal("Malformed multiname");
  if (set.len() > 1) return Value(cx.common().empty_string());
  const std::optional<Namespace> only = set.only();
  if (!only) return Value::null();
  return Value(only->uri());
}

Result<Value> to_string(Context& cx, Value receiver, std::span<const Value>) {
  const auto qname = QNameObject::from(receiver);
  if (!qname) return Value();
  return Value((*qname)->name().to_error_qualified_name(cx.mc));
}

}  // namespace kestrune::avm2::globals::q_name
