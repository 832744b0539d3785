// The per-kind operations: one switch on the kind tag (generated from the
// kind table) selects the kind's answers; a kind that has none of its own
// for an operation runs the shared default on its ObjectBase.
#include "core/avm2/tobject.hpp"

#include <fmt/format.h>

#include "core/avm2/array_object.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/e4x/names.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/avm2/proxy_object.hpp"

namespace kestrune::avm2::tobject {

namespace {

using error_messages::ReferenceErrorKind;

// Dynamic properties are keyed by public plain names; another kind of name has no key, and the
// callers decide what that means.
std::optional<DynamicKey> plain_key(const Multiname& name) {
  if (!name.is_public_plain_name()) return std::nullopt;
  return DynamicKey::from_name(*name.name());
}

// A name that is not found is an error on a sealed class and undefined on a dynamic one.
Result<Value> read_dynamic(Context& cx, Object o, const Multiname& name) {
  auto found = OSTREL_TRY(ScriptObject::get_dynamic_by_multiname(cx, name, o, o->prototype(), o->instance_class()));
  if (found) return *found;
  if (o->instance_class()->is_sealed())
    return std::unexpected(
        error_messages::make_reference_error(cx, ReferenceErrorKind::PropertyNotFound, name, o->instance_class()));
  return Value();
}

// The shared answers, working on ObjectBase only.
struct Defaults {
  // Traits of the class count as own properties. Attribute names skip them and are looked up among
  // the dynamic properties alone.
  static bool has_own_property(Context&, Object o, const Multiname& name) {
    if (!name.is_attribute() && o->vtable()->get_trait(name)) return true;
    return ScriptObject::has_own_dynamic_property(o, name);
  }
  // Own properties, then along the prototype chain.
  static Result<bool> has_property(Context& cx, Object o, const Multiname& name) {
    // Asks through the dispatcher at each step, so a prototype of another kind answers by its own
    // rules. The first hit ends the walk.
    for (std::optional<Object> p = o; p; p = (*p)->prototype())
      if (tobject::has_own_property(cx, *p, name)) return true;
    return false;
  }
  static Result<bool> has_own_property_string(Context& cx, Object o, AvmString name) {
    // Goes back through the dispatcher, so a kind that overrides just the Multiname form, such as
    // an array, answers the string form in the same way.
    return tobject::has_own_property(cx, o, cx.public_name(name));
  }
  static Result<Value> get_property_local(Context& cx, Object o, const Multiname& name) {
    return read_dynamic(cx, o, name);
  }
  static Result<void> set_property_local(Context& cx, Object o, const Multiname& name, Value value) {
    // A new property needs both a public plain name and a class that is not sealed; failing either
    // gives the same error.
    auto key = plain_key(name);
    if (!key || o->instance_class()->is_sealed())
      return std::unexpected(
          error_messages::make_reference_error(cx, ReferenceErrorKind::CreateProperty, name, o->instance_class()));
    // Growth of the property table is charged to the collector as external debt; a result of zero
    // adds nothing.
    if (const std::size_t grown = o->dynamic_values().borrow_mut(cx.mc, o.ptr())->insert_counted(*key, value))
      cx.mc.add_external_debt(grown);
    return {};
  }
  static Result<Value> call_property_local(Context& cx, Object o, const Multiname& name, std::span<const Value> args) {
    // The callee is read before the call and gets the object as its receiver. A name missing on a
    // dynamic object yields undefined, which is then called like another value.
    Value callee = OSTREL_TRY(read_dynamic(cx, o, name));
    return callee.call(Value(o), args, cx);
  }
  // True means the name could be a dynamic property, not that one was there: deleting an absent
  // plain name also gives true.
  static Result<bool> delete_property_local(Context& cx, Object o, const Multiname& name) {
    auto key = plain_key(name);
    if (!key) return false;
    o->dynamic_values().borrow_mut(cx.mc, o.ptr())->remove(*key);
    return true;
  }
  // An empty optional says this kind has no answer by index, which is different from an answer of
  // undefined.
  static std::optional<Value> get_index_property(Context&, Object, std::size_t) { return std::nullopt; }
  static std::optional<Result<void>> set_index_property(Context&, Object, std::size_t, Value) { return std::nullopt; }
  // Enumeration starts with last at 0 and ends when 0 comes back, so valid positions count from 1.
  // The overrides keep to this too.
  static Result<std::uint32_t> get_next_enumerant(Context& cx, Object o, std::uint32_t last) {
    return ScriptObject::next_index(cx.mc, o, last);
  }
  static Result<Value> get_enumerant_name(Context&, Object o, std::uint32_t index) {
    return ScriptObject::key_at(o, index);
  }
  // get_enumerant_value is composed in the dispatcher: it reads the kind's own name.
  static bool property_is_enumerable(Context&, Object o, AvmString name) {
    return o->dynamic_values().borrow()->is_enumerable(DynamicKey::from_name(name));
  }
  static void set_local_property_is_enumerable(Context& cx, Object o, AvmString name, bool enumerable) {
    o->dynamic_values().borrow_mut(cx.mc, o.ptr())->set_enumerable(DynamicKey::from_name(name), enumerable);
  }
  // Uses the local name, without the package.
  static AvmString to_string(Context& cx, Object o) {
    return AvmString::new_utf8(cx.mc, fmt::format("[object {}]", o->instance_class()->name().local_name()));
  }
  static Result<Object> apply_type(Context& cx, Object, std::span<const Value>) {
    return std::unexpected(error::make_error(cx, ErrorId::TypeApplicationOnNonGeneric));
  }
  static std::optional<Object> xml_descendants(Context&, Object, const Multiname&) { return std::nullopt; }
  // False makes the dispatcher derive the value from the enumerant's name. A kind that sets it to
  // true must supply get_enumerant_value.
  static constexpr bool kOwnEnumerantValue = false;
};

// Kinds without a specialisation use Defaults unchanged. The functions are static, so an override
// hides the default by name but is not seen from inside Defaults; a default that must respect
// overrides calls through tobject.
template <ObjectKind K>
struct KindOps : Defaults {};

// Namespace objects enumerate "uri" and "prefix".
template <>
struct KindOps<ObjectKind::NamespaceObject> : Defaults {
  static Result<std::uint32_t> get_next_enumerant(Context&, Object, std::uint32_t last) {
    // Steps 0, 1, 2 and back to 0, whatever dynamic properties the object holds.
    return last < 2 ? last + 1 : 0;
  }
  static Result<Value> get_enumerant_name(Context& cx, Object, std::uint32_t index) {
    if (index == 1) return Value(cx.common().str_uri());
    if (index == 2) return Value(cx.common().str_prefix());
    return Value::null();
  }
  static constexpr bool kOwnEnumerantValue = true;
  static Result<Value> get_enumerant_value(Context& cx, Object o, std::uint32_t index) {
    auto ns = NamespaceObject::from(o).value();
    // An object without a namespace has the empty string as its uri, while a missing prefix falls
    // through to undefined.
    if (index == 1) return Value(ns->ns() ? ns->ns()->uri() : cx.common().empty_string());
    if (index == 2 && ns->prefix()) return Value(*ns->prefix());
    return Value();
  }
  // The answer depends on the name alone and ignores the object's dynamic properties.
  static bool property_is_enumerable(Context&, Object, AvmString name) {
    return name.as_wstr() == wstr::WStr::from_latin1("prefix") || name.as_wstr() == wstr::WStr::from_latin1("uri");
  }
};

// QName objects enumerate "uri" and "localName".
template <>
struct KindOps<ObjectKind::QNameObject> : Defaults {
  static Result<std::uint32_t> get_next_enumerant(Context&, Object, std::uint32_t last) {
    return last < 2 ? last + 1 : 0;
  }
  static Result<Value> get_enumerant_name(Context& cx, Object, std::uint32_t index) {
    if (index == 1) return Value(cx.common().str_uri());
    if (index == 2) return Value(cx.common().str_localName());
    return Value::null();
  }
  static constexpr bool kOwnEnumerantValue = true;
  static Result<Value> get_enumerant_value(Context& cx, Object o, std::uint32_t index) {
    const auto qname = QNameObject::from(o).value();
    const Multiname& name = qname->name();
    // A name without a uri is shown with the empty string.
    if (index == 1) return Value(qname->uri(cx.common().empty_string()).value_or(cx.common().empty_string()));
    // A name without a local part stands for any name and is shown as "*".
    if (index == 2) return Value(name.name() ? *name.name() : cx.common().ascii_char('*'));
    return Value();
  }
};

// Arrays: index names reach the element storage (array_object.cpp); other
// names are the defaults.
template <>
struct KindOps<ObjectKind::ArrayObject> : Defaults {
  // The dispatcher chose this specialisation by the object's kind, so the conversion holds for
  // what reaches it.
  static ArrayObject array(Object o) { return ArrayObject::from(o).value(); }
  static bool has_own_property(Context& cx, Object o, const Multiname& name) {
    // An index is answered by the element storage alone; a dynamic property is not considered for
    // it.
    if (auto index = array_object::index_of_name(name)) return array_object::has_element(array(o), *index);
    return Defaults::has_own_property(cx, o, name);
  }
  static Result<Value> get_property_local(Context& cx, Object o, const Multiname& name) {
    // A position without an element falls through to the default read instead of ending as
    // undefined here, so a hole is treated like another missing name.
    if (auto index = array_object::index_of_name(name))
      if (auto element = array_object::get_element(array(o), *index)) return *element;
    return Defaults::get_property_local(cx, o, name);
  }
  static Result<void> set_property_local(Context& cx, Object o, const Multiname& name, Value value) {
    if (auto index = array_object::index_of_name(name)) return array_object::set_element(cx, array(o), *index, value);
    return Defaults::set_property_local(cx, o, name, value);
  }
  static Result<bool> delete_property_local(Context& cx, Object o, const Multiname& name) {
    // Succeeds for an index whether or not an element was there, as the default does for plain
    // names.
    if (auto index = array_object::index_of_name(name)) {
      array_object::delete_element(cx, array(o), *index);
      return true;
    }
    return Defaults::delete_property_local(cx, o, name);
  }
  static std::optional<Value> get_index_property(Context&, Object o, std::size_t index) {
    return array_object::get_element(array(o), index);
  }
  static std::optional<Result<void>> set_index_property(Context& cx, Object o, std::size_t index, Value value) {
    // 4294967295 is not an array index, because the length would have to be one more than 32 bits
    // can hold. The last index accepted here is 4294967294.
    if (index >= 0xFFFF'FFFFu) return std::nullopt;
    return array_object::set_element(cx, array(o), index, value);
  }
  static Result<std::uint32_t> get_next_enumerant(Context& cx, Object o, std::uint32_t last) {
    return array_object::next_enumerant(cx, array(o), last);
  }
  static Result<Value> get_enumerant_name(Context& cx, Object o, std::uint32_t index) {
    return array_object::enumerant_name(cx, array(o), index);
  }
  static bool property_is_enumerable(Context& cx, Object o, AvmString name) {
    // The element storage answers for names it knows as elements; an empty answer leaves the
    // question to the dynamic properties.
    if (auto answer = array_object::element_is_enumerable(array(o), name)) return *answer;
    return Defaults::property_is_enumerable(cx, o, name);
  }
};

// ByteArrays: index names are the bytes (byte_array.cpp). The name
// "4294967295" is no index, on either path: a byte there would make a
// buffer longer than any 32-bit length.
template <>
struct KindOps<ObjectKind::ByteArrayObject> : Defaults {
  // Deleting and enumerating are not overridden, so they deal with the object's dynamic properties
  // and not with its bytes.
  static ByteArrayObject bytes(Object o) { return ByteArrayObject::from(o).value(); }
  static bool has_own_property(Context& cx, Object o, const Multiname& name) {
    if (auto index = array_object::index_of_name(name)) return byte_array::has_index(bytes(o), *index);
    return Defaults::has_own_property(cx, o, name);
  }
  static Result<Value> get_property_local(Context& cx, Object o, const Multiname& name) {
    if (auto index = array_object::index_of_name(name)) return byte_array::get_index(bytes(o), *index);
    return Defaults::get_property_local(cx, o, name);
  }
  static Result<void> set_property_local(Context& cx, Object o, const Multiname& name, Value value) {
    if (auto index = array_object::index_of_name(name)) return byte_array::set_index(cx, bytes(o), *index, value);
    return Defaults::set_property_local(cx, o, name, value);
  }
  static std::optional<Value> get_index_property(Context&, Object o, std::size_t index) {
    // The test has to come before the cast to 32 bits: 4294967296 would otherwise turn into 0 and
    // read the first byte.
    if (index >= 0xFFFF'FFFFu) return std::nullopt;
    return byte_array::get_index(bytes(o), static_cast<std::uint32_t>(index));
  }
  static std::optional<Result<void>> set_index_property(Context& cx, Object o, std::size_t index, Value value) {
    // The same bound as for reading, needed before the cast so that a large index cannot wrap and
    // overwrite an early byte.
    if (index >= 0xFFFF'FFFFu) return std::nullopt;
    return byte_array::set_index(cx, bytes(o), static_cast<std::uint32_t>(index), value);
  }
};

// Vectors: numeric names reach the elements (vector_object.cpp); a vector
// has no dynamic properties to enumerate, and a delete removes nothing.
template <>
struct KindOps<ObjectKind::VectorObject> : Defaults {
  static VectorObject vector(Object o) { return VectorObject::from(o).value(); }
  // Names that are not numbers go to the vector code as well, so that code decides how they are
  // treated and not Defaults.
  static bool has_own_property(Context& cx, Object o, const Multiname& name) {
    return vector_object::has_own_property(cx, vector(o), name);
  }
  static Result<Value> get_property_local(Context& cx, Object o, const Multiname& name) {
    return vector_object::get_property_local(cx, vector(o), name);
  }
  static Result<void> set_property_local(Context& cx, Object o, const Multiname& name, Value value) {
    return vector_object::set_property_local(cx, vector(o), name, value);
  }
  static Result<bool> delete_property_local(Context&, Object, const Multiname&) { return true; }
  static std::optional<Value> get_index_property(Context&, Object o, std::size_t index) {
    return vector_object::get_index_property(vector(o), index);
  }
  static std::optional<Result<void>> set_index_property(Context& cx, Object o, std::size_t index, Value value) {
    // The bound differs from that of arrays by one: 4294967295 is still passed on to the vector
    // code, and 4294967296 is the first index turned away.
    if (index > 0xFFFF'FFFFu) return std::nullopt;
    return vector_object::set_index_property(cx, vector(o), index, value);
  }
  static Result<std::uint32_t> get_next_enumerant(Context&, Object o, std::uint32_t last) {
    return vector_object::next_enumerant(vector(o), last);
  }
  static Result<Value> get_enumerant_name(Context&, Object o, std::uint32_t index) {
    return vector_object::enumerant_name(vector(o), index);
  }
};

// Proxies: the flash_proxy methods answer (proxy_object.cpp).
template <>
struct KindOps<ObjectKind::ProxyObject> : Defaults {
  // Replaces the walk along the prototype chain by a question to the proxy. The test for an own
  // property by Multiname is not overridden and still looks at traits and dynamic properties.
  static Result<bool> has_property(Context& cx, Object o, const Multiname& name) {
    return proxy::has_property(cx, o, name);
  }
  static Result<bool> has_own_property_string(Context& cx, Object o, AvmString name) {
    return proxy::has_property_string(cx, o, name);
  }
  static Result<Value> get_property_local(Context& cx, Object o, const Multiname& name) {
    return proxy::get_property(cx, o, name);
  }
  static Result<void> set_property_local(Context& cx, Object o, const Multiname& name, Value value) {
    return proxy::set_property(cx, o, name, value);
  }
  static Result<Value> call_property_local(Context& cx, Object o, const Multiname& name, std::span<const Value> args) {
    return proxy::call_property(cx, o, name, args);
  }
  static Result<bool> delete_property_local(Context& cx, Object o, const Multiname& name) {
    return proxy::delete_property(cx, o, name);
  }
  // Positions are chosen by the proxy's own code, which may run script and fail; the error is
  // passed on.
  static Result<std::uint32_t> get_next_enumerant(Context& cx, Object o, std::uint32_t last) {
    return proxy::next_name_index(cx, o, last);
  }
  static Result<Value> get_enumerant_name(Context& cx, Object o, std::uint32_t index) {
    return proxy::next_name(cx, o, index);
  }
  // The value is asked for by position, so it need not agree with a property read by the
  // enumerant's name.
  static constexpr bool kOwnEnumerantValue = true;
  static Result<Value> get_enumerant_value(Context& cx, Object o, std::uint32_t index) {
    return proxy::next_value(cx, o, index);
  }
};

// Dictionaries: the stored value of an entry (object keys included) and
// entries that always stay enumerable.
template <>
struct KindOps<ObjectKind::DictionaryObject> : Defaults {
  static constexpr bool kOwnEnumerantValue = true;
  static Result<Value> get_enumerant_value(Context&, Object o, std::uint32_t index) {
    // Read by position, because the default route turns the name into a string and an object key
    // could not be found again that way.
    return ScriptObject::value_at(o, index);
  }
  // Does nothing, so a request to hide an entry has no effect and reports no error.
  static void set_local_property_is_enumerable(Context&, Object, AvmString, bool) {}
};

// XML and XMLList objects: the E4X meaning of the property operations
// (e4x/xml_object.cpp, e4x/xml_list_object.cpp).
template <class Handle>
struct XmlKindOps : Defaults {
  // Handle is the XML or the XMLList type, and the methods below need the same member functions
  // from both.
  static Handle self(Object o) { return Handle::from(o).value(); }
  static bool has_own_property(Context& cx, Object o, const Multiname& name) {
    return self(o).has_own_property(cx, name);
  }
  static Result<bool> has_own_property_string(Context& cx, Object o, AvmString name) {
    // The text is turned into a name by the E4X rules, where the default would take it as a public
    // name as it stands.
    return self(o).has_own_property(cx, e4x::name_to_multiname(cx, name));
  }
  static Result<Value> get_property_local(Context& cx, Object o, const Multiname& name) {
    return self(o).get_property_local(cx, name);
  }
  static Result<void> set_property_local(Context& cx, Object o, const Multiname& name, Value value) {
    return self(o).set_property_local(cx, name, value);
  }
  static Result<Value> call_property_local(Context& cx, Object o, const Multiname& name, std::span<const Value> args) {
    return self(o).call_property_local(cx, name, args);
  }
  static Result<bool> delete_property_local(Context& cx, Object o, const Multiname& name) {
    return self(o).delete_property_local(cx, name);
  }
  static std::optional<Object> xml_descendants(Context& cx, Object o, const Multiname& name) {
    // The optional is filled even when the resulting list holds nothing; the empty optional from
    // Defaults marks a kind that has no descendants operation.
    return Object(self(o).descendants(cx, name));
  }
  // Both specialisations that derive from this one supply the matching get_enumerant_value.
  static constexpr bool kOwnEnumerantValue = true;
};

// An XML object enumerates one position, 0, holding the object itself.
template <>
struct KindOps<ObjectKind::XmlObject> : XmlKindOps<XmlObject> {
  // Answers without the prototype walk. XMLList has no such override and keeps the walk, asking
  // its own has_own_property first.
  static Result<bool> has_property(Context& cx, Object o, const Multiname& name) {
    return self(o).has_property(cx, name);
  }
  static Result<std::uint32_t> get_next_enumerant(Context&, Object, std::uint32_t last) { return last == 0 ? 1 : 0; }
  static Result<Value> get_enumerant_name(Context&, Object, std::uint32_t index) {
    // Positions count from 1 but the names shown to script count from 0, so position 1 has the
    // name 0.
    return index == 1 ? Value(std::int32_t{0}) : Value::null();
  }
  static Result<Value> get_enumerant_value(Context&, Object o, std::uint32_t index) {
    return index == 1 ? Value(o) : Value();
  }
};

// An XMLList enumerates its items by position, then its dynamic properties.
template <>
struct KindOps<ObjectKind::XmlListObject> : XmlKindOps<XmlListObject> {
  // The count is read at every step: a loop body may remove items.
  static Result<std::uint32_t> get_next_enumerant(Context& cx, Object o, std::uint32_t last) {
    const std::size_t count = self(o).length();
    if (last < count) return last + 1;
    // Past the items, positions are those of the dynamic properties shifted by the count. With 3
    // items, last 3 asks for the first dynamic property; if that is at 1, the result is 4.
    const std::uint32_t dynamic = ScriptObject::next_index(cx.mc, o, static_cast<std::uint32_t>(last - count));
    return dynamic == 0 ? 0 : static_cast<std::uint32_t>(dynamic + count);
  }
  static Result<Value> get_enumerant_name(Context&, Object o, std::uint32_t index) {
    const std::size_t count = self(o).length();
    if (index == 0) return Value::null();
    // The first item has position 1 and the name 0.
    if (index <= count) return Value::from_u32(index - 1);
    // Undoes the shift made in get_next_enumerant: with 3 items, position 5 is the dynamic
    // property at 2.
    return ScriptObject::key_at(o, static_cast<std::uint32_t>(index - count));
  }
  static Result<Value> get_enumerant_value(Context& cx, Object o, std::uint32_t index) {
    // Position 0 is caught first, since index - 1 would wrap to the largest 32-bit value.
    if (index == 0) return Value();
    if (auto item = self(o).xml_object_child(cx, index - 1)) return Value(*item);
    return Value();
  }
};

template <>
struct KindOps<ObjectKind::ClassObject> : Defaults {
  // Names the class that the object represents, whereas the default would name the class the
  // object is an instance of.
  static AvmString to_string(Context& cx, Object o) {
    auto cls = ClassObject::from(o).value()->inner_class();
    return AvmString::new_utf8(cx.mc, fmt::format("[class {}]", cls->name().local_name()));
  }
  // Without a running method there is no scope to capture: a specialisation
  // made here closes over the empty chain.
  static Result<Object> apply_type(Context& cx, Object o, std::span<const Value> params) {
    return Object(OSTREL_TRY(ClassObject::apply_type_op(cx, o, params, ScopeChain())));
  }
};

template <>
struct KindOps<ObjectKind::FunctionObject> : Defaults {
  static AvmString to_string(Context& cx, Object o) {
    // The number is the method's index, so the text identifies a function without needing a name
    // for it.
    const auto& method = FunctionObject::from(o).value()->bound().method;
    return AvmString::new_utf8(cx.mc, fmt::format("[object Function-{}]", method->abc_index()));
  }
};

// Passes f an empty KindOps value whose type alone matters, so one generic lambda serves all kinds
// without virtual calls. The return type is deduced from the arms together, so an override that
// returns another type than Defaults does not compile. Getting past the switch means an invalid
// kind tag.
template <class F>
decltype(auto) dispatch(ObjectKind kind, F&& f) {
  switch (kind) {
#define OSTREL_AVM2_TOBJECT_ARM(tag, name) \
  case ObjectKind::name: return f(KindOps<ObjectKind::name>{});
    OSTREL_AVM2_OBJECT_KINDS(OSTREL_AVM2_TOBJECT_ARM)
#undef OSTREL_AVM2_TOBJECT_ARM
  }
  base::fatal("internal error: entered unreachable code");
}

// Expects the object to be called o where it is used, and captures the other arguments by
// reference for the length of the call.
#define OSTREL_AVM2_DISPATCH(op, ...) dispatch(o.kind(), [&]<class Ops>(Ops) { return Ops::op(__VA_ARGS__); })

}  // namespace

// Entry point for callers and for Defaults itself when it needs the answer of the object's real
// kind.
bool has_own_property(Context& cx, Object o, const Multiname& name) {
  return OSTREL_AVM2_DISPATCH(has_own_property, cx, o, name);
}

Result<bool> has_property(Context& cx, Object o, const Multiname& name) {
  return OSTREL_AVM2_DISPATCH(has_property, cx, o, name);
}

Result<bool> has_own_property_string(Context& cx, Object o, AvmString name) {
  return OSTREL_AVM2_DISPATCH(has_own_property_string, cx, o, name);
}

Result<Value> get_property_local(Context& cx, Object o, const Multiname& name) {
  return OSTREL_AVM2_DISPATCH(get_property_local, cx, o, name);
}

Result<void> set_property_local(Context& cx, Object o, const Multiname& name, Value value) {
  return OSTREL_AVM2_DISPATCH(set_property_local, cx, o, name, value);
}

Result<Value> call_property_local(Context& cx, Object o, const Multiname& name, std::span<const Value> args) {
  return OSTREL_AVM2_DISPATCH(call_property_local, cx, o, name, args);
}

Result<bool> delete_property_local(Context& cx, Object o, const Multiname& name) {
  return OSTREL_AVM2_DISPATCH(delete_property_local, cx, o, name);
}

// An empty result means the kind did not answer the index, so a caller must tell it apart from a
// stored undefined.
std::optional<Value> get_index_property(Context& cx, Object o, std::size_t index) {
  return OSTREL_AVM2_DISPATCH(get_index_property, cx, o, index);
}

// Two layers of outcome: an empty optional means the kind did not take the write, while a filled
// one holds success or the error of the write.
std::optional<Result<void>> set_index_property(Context& cx, Object o, std::size_t index, Value value) {
  return OSTREL_AVM2_DISPATCH(set_index_property, cx, o, index, value);
}

// To enumerate, pass 0 first and then the position last returned, until 0 comes back; the other
// enumerant functions take these positions.
Result<std::uint32_t> get_next_enumerant(Context& cx, Object o, std::uint32_t last) {
  return OSTREL_AVM2_DISPATCH(get_next_enumerant, cx, o, last);
}

Result<Value> get_enumerant_name(Context& cx, Object o, std::uint32_t index) {
  return OSTREL_AVM2_DISPATCH(get_enumerant_name, cx, o, index);
}

Result<Value> get_enumerant_value(Context& cx, Object o, std::uint32_t index) {
  return dispatch(o.kind(), [&]<class Ops>(Ops) -> Result<Value> {
    // The branch not taken is discarded at compile time, so kinds that leave the flag false need
    // no get_enumerant_value.
    if constexpr (Ops::kOwnEnumerantValue) {
      return Ops::get_enumerant_value(cx, o, index);
    } else {
      // The kind's own name, then a full property read by that name.
      Value name = OSTREL_TRY(Ops::get_enumerant_name(cx, o, index));
      AvmString text = OSTREL_TRY(name.coerce_to_string(cx));
      // The position is not used again for the read. An array element named 2 is read through the
      // public name "2", so the result follows the normal lookup, and errors from it reach the
      // caller.
      return Value(o).get_property(cx.public_name(text), cx);
    }
  });
}

bool property_is_enumerable(Context& cx, Object o, AvmString name) {
  return OSTREL_AVM2_DISPATCH(property_is_enumerable, cx, o, name);
}

void set_local_property_is_enumerable(Context& cx, Object o, AvmString name, bool enumerable) {
  OSTREL_AVM2_DISPATCH(set_local_property_is_enumerable, cx, o, name, enumerable);
}

AvmString to_string(Context& cx, Object o) { return OSTREL_AVM2_DISPATCH(to_string, cx, o); }

// Class objects take type parameters; the other kinds answer with the error from Defaults.
Result<Object> apply_type(Context& cx, Object o, std::span<const Value> params) {
  return OSTREL_AVM2_DISPATCH(apply_type, cx, o, params);
}

// Filled for XML and XMLList objects, empty for the other kinds, which lets a caller tell an
// unsupported object from a search without matches.
std::optional<Object> xml_descendants(Context& cx, Object o, const Multiname& name) {
  return OSTREL_AVM2_DISPATCH(xml_descendants, cx, o, name);
}

}  // namespace kestrune::avm2::tobject
