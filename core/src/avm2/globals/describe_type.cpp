// describeTypeJSON: a class as a tree of plain objects and arrays, built from
// its vtable. The library's XML form of the description is made from this.
#include <utility>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/globals/reflection.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm2::globals::avm_reflect {

namespace {

// Builds a tree describing the class of a script value: a result object with the name and
// class-wide facts, and a traits object with one list per kind of member. describe_type_json finds
// the class, copies the traits of its instance vtable into a local list, then turns those that
// pass its filters into entries of the variables, accessors or methods list. Builder carries the
// context and the caller's flag bits through that work and makes script values of names, types and
// metadata. The flags decide what is listed and what is hidden, and a list that was not asked for
// comes out as null, not as an empty array.
struct Builder {
  Context& cx;
  std::uint32_t flags;

  // True when at least one bit of flag is set, so a mask of two bits would pass on either of them.
  bool has(std::uint32_t flag) const { return (flags & flag) != 0; }
  const CommonStrings& s() const { return cx.common(); }

  Object object() { return ScriptObject::new_object(cx); }
  void set(Object o, AvmString key, Value value) { ScriptObject::set_dynamic_property(cx.mc, o, key, value); }
  // Static, with the context passed in, because describe_params uses it without having a Builder.
  // Values are pushed in order, so the first of the vector becomes index 0 of the script array.
  static Value array(Context& cx, std::vector<Value> values) {
    ArrayStorage storage;
    for (const Value& v : values) storage.push(v);
    return ArrayObject::from_storage(cx, std::move(storage));
  }
  Value array(std::vector<Value> values) { return array(cx, std::move(values)); }
  Value string_or_null(AvmString text) { return text.is_empty() ? Value::null() : Value(text); }

  AvmString class_name(gc::Gc<Class> cls) { return cls->name().to_qualified_name(cx.mc); }
  // Only the local name goes through dollar_removed_name; the namespace is carried over unchanged.
  // The described class and declaredBy use this form, while bases, interfaces and slot types use
  // class_name.
  AvmString class_name_without_dollar(gc::Gc<Class> cls) {
    const QName name = cls->name();
    return QName(name.ns(), Class::dollar_removed_name(cx.mc, name.local_name())).to_qualified_name(cx.mc);
  }
  // A missing type and a multiname without a name both read as "*", the untyped mark.
  AvmString type_name(const std::optional<Multiname>& type) {
    if (!type || !type->name()) return s().ascii_char('*');
    return type->to_qualified_name(cx.mc);
  }
  // Works from the property class the vtable holds for a slot, where type_name works from the
  // multiname a method declares.
  AvmString slot_type_name(const PropertyClass& type) {
    using Kind = PropertyClass::Kind;
    switch (type.kind) {
      case Kind::Any: return s().ascii_char('*');
      case Kind::Number: return cx.intern("Number");
      case Kind::Int: return cx.intern("int");
      case Kind::Uint: return cx.intern("uint");
      case Kind::Boolean: return cx.intern("Boolean");
      case Kind::String: return cx.intern("String");
      case Kind::Class: return class_name(*type.cls);
      // A type held by name is printed from its multiname; one that has no name reads "*", as in
      // type_name.
      case Kind::Name: {
        const Multiname& name = (*type.name)->name;
        return name.name() ? name.to_qualified_name(cx.mc) : s().ascii_char('*');
      }
    }
    return s().ascii_char('*');
  }

  // One entry becomes an object with a name and a value, the value being an array of the objects
  // metadata_objects makes from the items.
  Value metadata_object(const Metadata& metadata) {
    Object entry = object();
    set(entry, s().str_name(), Value(metadata.name));
    std::vector<Value> items;
    for (const Object& item : ScriptObject::metadata_objects(cx, metadata.items)) items.push_back(item);
    set(entry, s().str_value(), array(std::move(items)));
    return entry;
  }
  // Appends to out instead of returning a list, so that an accessor can gather the metadata of its
  // getter and setter in one array. A null list adds nothing.
  void push_metadata(std::vector<Value>& out, const std::vector<Metadata>* list) {
    if (!list) return;
    for (const Metadata& m : *list) out.push_back(metadata_object(m));
  }
  // Null unless metadata is asked for; then every entry (possibly none).
  Value metadata_array(const std::vector<Metadata>* list) {
    if (!has(INCLUDE_METADATA)) return Value::null();
    std::vector<Value> out;
    push_metadata(out, list);
    return array(std::move(out));
  }
};

// Equal for hiding: the same record, or (neither private) the same kind and
// URI, and for plain namespaces the same API version.
bool same_namespace(Namespace a, Namespace b) {
  // Tried first, as it is the only way for two private namespaces to match.
  if (a == b) return true;
  if (a.is_private() || b.is_private() || a.kind() != b.kind()) return false;
  if (!(a.uri().as_wstr() == b.uri().as_wstr())) return false;
  // Two plain namespaces with one URI but API versions 1 and 2 stay different; two of another
  // shared kind match whatever their versions.
  return a.kind() != NamespaceKind::Namespace || a.api_version() == b.api_version();
}

bool contains_namespace(const std::vector<Namespace>& list, Namespace ns) {
  for (const Namespace& n : list)
    if (same_namespace(n, ns)) return true;
  return false;
}

// The namespaces of the superclass's methods that have a URI.
std::vector<Namespace> namespaces_to_hide(gc::Gc<Class> cls) {
  std::vector<Namespace> out;
  // Only the direct superclass is asked. A class without one hides nothing.
  const auto super_class = cls->super_class();
  if (!super_class) return out;
  (*super_class)->instance_vtable()->resolved_traits().for_each([&](AvmString, Namespace ns, const Property& p) {
    // Slots and accessors contribute no namespace. The contains_namespace test keeps one entry for
    // each group of equal namespaces.
    if (p.kind == Property::Kind::Method && !ns.uri().is_empty() && !contains_namespace(out, ns)) out.push_back(ns);
  });
  return out;
}

// Whether an interface of the declaring class declares the name: interface
// members are not listed as the class's own.
bool declared_by_interface(std::optional<gc::Gc<Class>> declaring, Namespace ns, AvmString name) {
  if (!declaring || !(*declaring)->all_interfaces()) return false;
  const Multiname multiname = Multiname::qualified(ns, name);
  // has_vtable is asked before instance_vtable, so an interface that has no vtable is passed over
  // and cannot claim the name.
  for (const gc::Gc<Class>& iface : *(*declaring)->all_interfaces())
    if (iface->has_vtable() && iface->instance_vtable()->resolved_traits().get_for_multiname(multiname)) return true;
  return false;
}

struct TraitRef {
  AvmString name;
  Namespace ns;
  Property property;
};

}  // namespace

// Serves both methods and the constructor. It looks at no flags, and it puts the objects of
// parameter_objects into the array in the order they come.
Value describe_params(Context& cx, const Method& method) {
  std::vector<Value> params;
  for (const Object& p : ScriptObject::parameter_objects(cx, method)) params.push_back(p);
  return Builder::array(cx, std::move(params));
}

// Missing flags read as 0, which fills in the name and the three boolean fields and leaves traits
// null. A failing conversion of the flags passes its error out before anything is built.
Result<Value> describe_type_json(Context& cx, Value, std::span<const Value> args) {
  const Value value = args.empty() ? Value() : args[0];
  // Declared uint: already an unsigned integer.
  const std::uint32_t flags = args.size() > 1 ? OSTREL_TRY(args[1].coerce_to_u32(cx)) : 0u;
  Builder b{cx, flags};
  const CommonStrings& s = cx.common();

  gc::Gc<Class> cls = class_of_value(cx, value);
  // Moves from the class of the value to its i_class, so that a class object can be described by
  // what its instances have. A class without an i_class gives null in place of the whole result.
  if (b.has(USE_ITRAITS)) {
    const auto instance_half = cls->i_class();
    if (!instance_half) return Value::null();
    cls = *instance_half;
  }

  Object result = b.object();
  b.set(result, s.str_name(), Value(b.class_name_without_dollar(cls)));
  b.set(result, s.str_isDynamic(), Value(!cls->is_sealed()));
  b.set(result, s.str_isFinal(), Value(cls->is_final()));
  // Taken from the value and not from cls, so it stays true for a class object even after
  // USE_ITRAITS has replaced cls.
  b.set(result, s.str_isStatic(), Value(ClassObject::from(value).has_value()));

  std::vector<Value> bases, interfaces, variables, accessors, methods;
  if (b.has(INCLUDE_BASES)) {
    // Starts above cls, so the class itself is not in the list and its nearest superclass comes
    // first. With C extending B extending A, describing C gives B, then A.
    for (auto super_class = cls->super_class(); super_class; super_class = (*super_class)->super_class())
      bases.push_back(b.class_name(*super_class));
  }
  // all_interfaces may be absent. The list then stays empty and, with the flag set, still comes
  // out as an empty array.
  if (b.has(INCLUDE_INTERFACES) && cls->all_interfaces()) {
    for (const gc::Gc<Class>& iface : *cls->all_interfaces()) interfaces.push_back(b.class_name(iface));
  }

  const std::vector<Namespace> hidden = namespaces_to_hide(cls);
  const gc::Gc<VTable> vtable = cls->instance_vtable();
  // Collected first: building the descriptions allocates, and no iteration
  // of the table stays live while it does.
  std::vector<TraitRef> traits;
  vtable->resolved_traits().for_each([&](AvmString name, Namespace ns, const Property& p) {
    traits.push_back({name, ns, p});
  });

  for (const TraitRef& t : traits) {
    // Members in private namespaces, or in any other kind than plain ones, are dropped before an
    // object is made for them.
    if (t.ns.kind() != NamespaceKind::Namespace) continue;
    // A member from a later API version than the root's is left out; one of the same version
    // stays.
    if (t.ns.api_version() > cx.avm2.root_api_version) continue;
    // This stands before the switch, so it drops variables and accessors in a hidden namespace as
    // well as methods, though the hidden list is gathered from the superclass's methods alone.
    if (b.has(HIDE_NSURI_METHODS) && contains_namespace(hidden, t.ns)) continue;
    const Property& p = t.property;
    switch (p.kind) {
      case Property::Kind::Slot:
      // Both slot kinds share this path and differ only in access: readwrite for Slot, readonly
      // for ConstSlot.
      case Property::Kind::ConstSlot: {
        if (!b.has(INCLUDE_VARIABLES)) break;
        Object v = b.object();
        b.set(v, s.str_name(), Value(t.name));
        b.set(v, s.str_type(), Value(b.slot_type_name(vtable->slot_class(p.id))));
        b.set(v, s.str_access(), Value(p.kind == Property::Kind::Slot ? s.str_readwrite() : s.str_readonly()));
        b.set(v, s.str_uri(), b.string_or_null(t.ns.uri()));
        b.set(v, s.str_metadata(), b.metadata_array(vtable->slot_metadata(p.id)));
        variables.push_back(v);
        break;
      }
      case Property::Kind::Method: {
        if (!b.has(INCLUDE_METHODS)) break;
        const ClassBoundMethod* entry = vtable->method_entry(p.id);
        // A method trait must point at an entry of the same vtable. An id without one means the
        // table contradicts itself, so this stops instead of describing a wrong method.
        if (!entry) base::fatal("describeTypeJSON: dispatch id outside the method table");
        // An entry without a bound class counts as declared by the class being described.
        const gc::Gc<Class> declaring = entry->bound_class.value_or(cls);
        if (declared_by_interface(declaring, t.ns, t.name)) break;
        // Compared by pointer with the built-in Object class, so another class that happens to be
        // called Object is not hidden. Accessors have no such test.
        if (b.has(HIDE_OBJECT) && gc::Gc<Class>::ptr_eq(declaring, cx.avm2.class_defs().object)) break;
        Object m = b.object();
        b.set(m, s.str_name(), Value(t.name));
        b.set(m, s.str_returnType(), Value(b.type_name(entry->method->return_type())));
        b.set(m, s.str_declaredBy(), Value(b.class_name_without_dollar(declaring)));
        b.set(m, s.str_uri(), b.string_or_null(t.ns.uri()));
        b.set(m, s.str_parameters(), describe_params(cx, *entry->method));
        b.set(m, s.str_metadata(), b.metadata_array(vtable->disp_metadata(p.id)));
        methods.push_back(m);
        break;
      }
      case Property::Kind::Virtual: {
        if (!b.has(INCLUDE_ACCESSORS)) break;
        // An accessor may have only one half. A half whose id finds no entry counts as absent too,
        // so the fatal error below comes only when neither half is found.
        const ClassBoundMethod* getter = p.getter ? vtable->method_entry(*p.getter) : nullptr;
        const ClassBoundMethod* setter = p.setter ? vtable->method_entry(*p.setter) : nullptr;
        if (!getter && !setter) base::fatal("describeTypeJSON: accessor without methods");
        // The getter leads when there are two halves. With a getter bound to class A and a setter
        // bound to class B, declaredBy names A, and the interface test asks A.
        const ClassBoundMethod& main = getter ? *getter : *setter;
        const gc::Gc<Class> declaring = main.bound_class.value_or(cls);
        if (declared_by_interface(declaring, t.ns, t.name)) break;
        AvmString type = s.ascii_char('*');
        // The getter's return type wins. A write-only accessor takes the type of the setter's
        // first parameter, and a setter without parameters leaves "*".
        if (getter) {
          type = b.type_name(getter->method->return_type());
        } else if (!setter->method->params().empty()) {
          type = b.type_name(setter->method->params()[0].type);
        }
        // Variables and methods without metadata get an empty array when metadata is asked for,
        // but an accessor gets null. Entries of the getter come before those of the setter.
        Value metadata = Value::null();
        if (b.has(INCLUDE_METADATA)) {
          std::vector<Value> list;
          if (p.getter) b.push_metadata(list, vtable->disp_metadata(*p.getter));
          if (p.setter) b.push_metadata(list, vtable->disp_metadata(*p.setter));
          if (!list.empty()) metadata = b.array(std::move(list));
        }
        Object a = b.object();
        b.set(a, s.str_name(), Value(t.name));
        b.set(a, s.str_access(),
              Value(getter && setter ? s.str_readwrite()
                    : getter         ? s.str_readonly()
                                     : s.str_writeonly()));
        b.set(a, s.str_type(), Value(type));
        b.set(a, s.str_declaredBy(), Value(b.class_name_without_dollar(declaring)));
        b.set(a, s.str_uri(), b.string_or_null(t.ns.uri()));
        b.set(a, s.str_metadata(), metadata);
        accessors.push_back(a);
        break;
      }
    }
  }

  Object traits_object = b.object();
  // Lets the script tell "not asked for" (null) from "asked for, but none" (an empty array). The
  // list is moved out, so each one can be passed only once.
  const auto list_or_null = [&](std::uint32_t flag, std::vector<Value>& list) {
    return b.has(flag) ? b.array(std::move(list)) : Value::null();
  };
  b.set(traits_object, s.str_bases(), list_or_null(INCLUDE_BASES, bases));
  b.set(traits_object, s.str_interfaces(), list_or_null(INCLUDE_INTERFACES, interfaces));
  b.set(traits_object, s.str_variables(), list_or_null(INCLUDE_VARIABLES, variables));
  b.set(traits_object, s.str_accessors(), list_or_null(INCLUDE_ACCESSORS, accessors));
  b.set(traits_object, s.str_methods(), list_or_null(INCLUDE_METHODS, methods));

  Value constructor = Value::null();
  if (b.has(INCLUDE_CONSTRUCTOR)) {
    // A constructor without parameters leaves null here even with the flag set, unlike a method,
    // whose parameters field is filled in any case.
    if (const auto init = cls->instance_init(); init && !(*init)->params().empty())
      constructor = describe_params(cx, **init);
  }
  b.set(traits_object, s.str_constructor(), constructor);

  Value metadata = Value::null();
  if (b.has(INCLUDE_METADATA)) {
    // Class-level metadata is not kept by the class model.
    if (cx.player)
      cx.player->stub_tracker().encounter(
          Stub::avm2_method("avm_reflect", "describeTypeJSON", "with top-level metadata"));
    metadata = b.array({});
  }
  b.set(traits_object, s.str_metadata(), metadata);

  // INCLUDE_TRAITS governs the whole subtree. Without it the lists built above are dropped,
  // whatever other INCLUDE flags were set.
  b.set(result, s.str_traits(), b.has(INCLUDE_TRAITS) ? Value(traits_object) : Value::null());
  return Value(result);
}

}  // namespace kestrune::avm2::globals::avm_reflect
