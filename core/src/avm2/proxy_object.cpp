// The Proxy kind's answers: each operation calls one flash_proxy method of
// the proxy itself, holding no borrow while the script runs.
#include "core/avm2/proxy_object.hpp"

#include "core/avm2/context.hpp"

namespace kestrune::avm2 {

namespace {

// Dispatch ids of Proxy's methods: its traits in order, after Object's three.
enum ProxyMethod : std::uint32_t {
  // These values must match the order of the methods in Proxy's vtable. method_entry checks only
  // that an entry exists, so a shifted value would silently run another method.
  kGetProperty = 3,
  kSetProperty = 4,
  kCallProperty = 5,
  kHasProperty = 6,
  kDeleteProperty = 7,
  kNextNameIndex = 9,
  kNextName = 10,
  kNextValue = 11,
};

// The id is looked up in the proxy's own vtable, so a subclass's override, which keeps the id, is
// what runs.
Result<Value> call(Context& cx, Object proxy, ProxyMethod method, std::span<const Value> args) {
  return Value(proxy).call_method(method, args, cx);
}

}  // namespace

// Wraps the whole multiname, so the script sees its namespaces as well as the local name. The
// system classes must be installed first.
QNameObject qname_object_from_name(Context& cx, const Multiname& name) {
  const ClassObject qname_class = cx.avm2.system_classes->qname;
  return QNameObject(cx.mc.make<QNameObjectData>(qname_class->inner_class(), qname_class->class_prototype(), name));
}

namespace proxy {

Result<Value> get_property(Context& cx, Object proxy, const Multiname& name) {
  const Value args[] = {Value(qname_object_from_name(cx, name))};
  return call(cx, proxy, kGetProperty, args);
}

Result<void> set_property(Context& cx, Object proxy, const Multiname& name, Value value) {
  const Value args[] = {Value(qname_object_from_name(cx, name)), value};
  OSTREL_TRY(call(cx, proxy, kSetProperty, args));
  return {};
}

Result<Value> call_property(Context& cx, Object proxy, const Multiname& name, std::span<const Value> args) {
  std::vector<Value> all;
  all.reserve(args.size() + 1);
  // The name goes in front of the call's own arguments: p.f(1, 2) passes the QName of f, then 1,
  // then 2.
  all.push_back(Value(qname_object_from_name(cx, name)));
  all.insert(all.end(), args.begin(), args.end());
  return call(cx, proxy, kCallProperty, all);
}

Result<bool> has_property(Context& cx, Object proxy, const Multiname& name) {
  // This method receives a plain string, so the namespace is not passed on; a name without a local
  // part is sent as "*".
  return has_property_string(cx, proxy, name.name() ? *name.name() : cx.common().ascii_char('*'));
}

Result<bool> has_property_string(Context& cx, Object proxy, AvmString name) {
  const Value args[] = {Value(name)};
  // The script may return any value: 0 counts as false and a non-empty string as true.
  return OSTREL_TRY(call(cx, proxy, kHasProperty, args)).coerce_to_boolean();
}

Result<bool> delete_property(Context& cx, Object proxy, const Multiname& name) {
  const Value args[] = {Value(qname_object_from_name(cx, name))};
  return OSTREL_TRY(call(cx, proxy, kDeleteProperty, args)).coerce_to_boolean();
}

Result<std::uint32_t> next_name_index(Context& cx, Object proxy, std::uint32_t index) {
  const Value args[] = {Value::from_u32(index)};
  const Value next = OSTREL_TRY(call(cx, proxy, kNextNameIndex, args));
  // An integer keeps its bits, so -1 becomes 4294967295. Other values go through the coercion,
  // which can fail.
  if (next.is_integer()) return static_cast<std::uint32_t>(next.expect_i32());
  return next.coerce_to_u32(cx);
}

Result<Value> next_name(Context& cx, Object proxy, std::uint32_t index) {
  const Value args[] = {Value::from_u32(index)};
  return call(cx, proxy, kNextName, args);
}

Result<Value> next_value(Context& cx, Object proxy, std::uint32_t index) {
  const Value args[] = {Value::from_u32(index)};
  return call(cx, proxy, kNextValue, args);
}

}  // namespace proxy

}  // namespace kestrune::avm2
