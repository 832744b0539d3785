#pragma once
// The records behind avm2::Object. Every kind's record begins with the data
// all kinds share (ObjectBase: slots, instance class, dynamic properties,
// bound-method cache, prototype, vtable); a kind with data of its own derives
// from it. Operations on that shared data work for every kind; the per-kind
// operations (TObject) are one switch on the kind tag (tobject.hpp).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "core/avm2/array_storage.hpp"
#include "core/runtime/borrow_cell.hpp"
#include "core/avm2/dynamic_map.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/object_handle.hpp"
#include "core/avm2/scope.hpp"
#include "core/avm2/slot_storage.hpp"
#include "core/avm2/value.hpp"
#include "core/avm2/vtable.hpp"

namespace kestrune::avm2 {

struct Context;

// The vtable of instances made from a definition alone: its first class
// object's (whose methods carry their scopes) once there is one, else the
// definition's own.
gc::Gc<VTable> instance_vtable_of(gc::Gc<Class> cls);

class ObjectBase : public gc::Object {
public:
  ObjectBase(gc::Gc<Class> instance_class, std::optional<avm2::Object> prototype)
      : slots_(instance_class->instance_vtable()->default_slots()),
        instance_class_(instance_class),
        vtable_(instance_vtable_of(instance_class)),
        prototype_(prototype) {}
  // An instance made through a class object: its instance vtable.
  ObjectBase(gc::Gc<Class> instance_class, gc::Gc<VTable> vtable, std::optional<avm2::Object> prototype)
      : slots_(vtable->default_slots()), instance_class_(instance_class), vtable_(vtable), prototype_(prototype) {}
  // The same with the slots in the record's own allocation (`tail`).
  ObjectBase(gc::Tail tail, gc::Gc<Class> instance_class, gc::Gc<VTable> vtable, std::optional<avm2::Object> prototype)
      : slots_(tail, vtable->default_slots()),
        instance_class_(instance_class),
        vtable_(vtable),
        prototype_(prototype) {}
  void trace(gc::Tracer& tracer) const override;

  gc::Gc<Class> instance_class() const { return instance_class_; }
  gc::Gc<VTable> vtable() const { return vtable_; }
  std::optional<avm2::Object> prototype() const { return prototype_; }
  const BorrowCell<DynamicMap>& dynamic_values() const { return dynamic_; }

  std::size_t slot_count() const { return slots_.size(); }
  Value get_slot(std::uint32_t id) const {
    if (id >= slots_.size()) [[unlikely]]
      base::fatal("Slot index out of bounds");
    return slots_[id];
  }
  // Whether a method was taken out of dispatch id `disp` as a function
  // object (get_bound_method's answer, without the object).
  bool has_bound_method(std::uint32_t disp) const {
    auto list = bound_methods_.borrow();
    return *list && disp < (*list)->size() && (**list)[disp].has_value();
  }
  std::optional<avm2::Object> get_bound_method(std::uint32_t disp) const {
    auto list = bound_methods_.borrow();
    if (*list && disp < (*list)->size()) return (**list)[disp];
    return std::nullopt;
  }

private:
  friend class ScriptObject;
  friend class ClassObject;
  SlotStorage slots_;
  gc::Gc<Class> instance_class_;
  gc::Gc<VTable> vtable_;
  std::optional<avm2::Object> prototype_;
  BorrowCell<DynamicMap> dynamic_;
  // Made with the first method bound: most objects never bind one.
  BorrowCell<std::unique_ptr<std::vector<std::optional<avm2::Object>>>> bound_methods_;
};

// The record of kinds without data of their own (plain objects, and the kinds
// whose data belongs to their classes' natives).
class PlainObjectData final : public ObjectBase {
public:
  using ObjectBase::ObjectBase;
  // A record of a vtable's instances, its slots in the same allocation.
  static gc::Gc<PlainObjectData> make(gc::Mutation& mc, gc::Gc<Class> instance_class, gc::Gc<VTable> vtable,
                                      std::optional<avm2::Object> prototype) {
    return mc.make_with_tail<PlainObjectData>(SlotStorage::tail_bytes(vtable->slot_count()), instance_class, vtable,
                                              prototype);
  }
};

// A method with what it was bound to: every function object holds one.
struct BoundMethod {
  gc::Gc<Method> method;
  std::optional<Value> receiver;
  ScopeChain scope;
  std::optional<gc::Gc<ClassObjectData>> super_class_obj;
  std::optional<gc::Gc<Class>> bound_class;
  void trace(gc::Tracer& tracer) const;
};

class FunctionObjectData final : public ObjectBase {
public:
  FunctionObjectData(gc::Gc<Class> function_class, std::optional<avm2::Object> proto, BoundMethod bound)
      : ObjectBase(function_class, proto), bound_(std::move(bound)) {}
  void trace(gc::Tracer& tracer) const override;
  const BoundMethod& bound() const { return bound_; }
  // The `prototype` value of new objects made with `new f()`.
  std::optional<avm2::Object> prototype_value() const { return prototype_value_; }
  // None removes it (Function's prototype setter given a non-object).
  static void set_prototype_value(gc::Mutation& mc, gc::Gc<FunctionObjectData> f, std::optional<avm2::Object> proto) {
    gc::Gc<FunctionObjectData>::write(mc, f).prototype_value_ = proto;
  }

private:
  BoundMethod bound_;
  std::optional<avm2::Object> prototype_value_;
};

// A class object: the run-time value of a class. It joins the instance half
// of a definition to what exists only at run time: the prototype of its
// instances, the scopes its methods close over, the superclass's class
// object, the vtable of instances and the cache of its type applications.
class ClassObjectData final : public ObjectBase {
public:
  using Applications = std::vector<std::pair<std::optional<gc::Gc<Class>>, gc::Gc<ClassObjectData>>>;

  // A class object made by hand over a definition that has its vtable
  // (engine classes, tests): instances use the definition's vtable.
  ClassObjectData(gc::Gc<Class> class_class, std::optional<avm2::Object> proto, gc::Gc<Class> cls)
      : ObjectBase(class_class, proto), cls_(cls), instance_vtable_(cls->instance_vtable()) {}
  // A class object of an ABC class, an instance of its class half, still
  // carrying the class half's vtable (ClassObject::from_class).
  ClassObjectData(gc::Gc<Class> i_class, gc::Gc<Class> c_class, ScopeChain class_scope,
                  std::optional<gc::Gc<ClassObjectData>> superclass_object)
      : ObjectBase(c_class, std::nullopt),
        cls_(i_class),
        class_scope_(std::move(class_scope)),
        superclass_object_(superclass_object),
        instance_vtable_(c_class->instance_vtable()) {}
  void trace(gc::Tracer& tracer) const override;

  // The instance half.
  gc::Gc<Class> inner_class() const { return cls_; }
  // The prototype of instances (none before linking; a hand-made class
  // object answers with its definition's).
  std::optional<avm2::Object> class_prototype() const { return prototype_ ? prototype_ : cls_->prototype(); }
  // Where the class initialiser and static methods run, and where the
  // instance initialiser and instance methods run (one entry more: the
  // class object itself).
  const ScopeChain& class_scope() const { return class_scope_; }
  const ScopeChain& instance_scope() const { return instance_scope_; }
  std::optional<gc::Gc<ClassObjectData>> superclass_object() const { return superclass_object_; }
  gc::Gc<VTable> instance_vtable() const { return instance_vtable_; }
  const BorrowCell<Applications>& applications() const { return applications_; }

private:
  friend class ClassObject;
  gc::Gc<Class> cls_;
  std::optional<avm2::Object> prototype_;
  ScopeChain class_scope_;
  ScopeChain instance_scope_;
  std::optional<gc::Gc<ClassObjectData>> superclass_object_;
  BorrowCell<Applications> applications_;
  gc::Gc<VTable> instance_vtable_;
};

class ErrorObjectData final : public ObjectBase {
public:
  ErrorObjectData(gc::Gc<Class> cls, std::optional<avm2::Object> proto, AvmString message, std::int32_t id,
                  CallStackSnapshot stack)
      : ObjectBase(cls, proto), message_(message), id_(id), stack_(std::move(stack)) {}
  // Allocated for `new` through a class object; the AS3 constructor sets
  // message and id.
  ErrorObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto, AvmString message,
                  std::int32_t id, CallStackSnapshot stack)
      : ObjectBase(cls, vtable, proto), message_(message), id_(id), stack_(std::move(stack)) {}
  void trace(gc::Tracer& tracer) const override;
  AvmString message() const { return message_; }
  std::int32_t id() const { return id_; }
  const CallStackSnapshot& call_stack() const { return stack_; }

private:
  AvmString message_;
  std::int32_t id_;
  CallStackSnapshot stack_;
};

class NamespaceObjectData final : public ObjectBase {
public:
  NamespaceObjectData(gc::Gc<Class> cls, std::optional<avm2::Object> proto, std::optional<Namespace> ns,
                      std::optional<AvmString> prefix)
      : ObjectBase(cls, proto), ns_(ns), prefix_(prefix) {}
  NamespaceObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto,
                      std::optional<Namespace> ns, std::optional<AvmString> prefix)
      : ObjectBase(cls, vtable, proto), ns_(ns), prefix_(prefix) {}
  void trace(gc::Tracer& tracer) const override;
  const std::optional<Namespace>& ns() const { return ns_; }
  const std::optional<AvmString>& prefix() const { return prefix_; }

private:
  std::optional<Namespace> ns_;
  std::optional<AvmString> prefix_;
};

class QNameObjectData final : public ObjectBase {
public:
  QNameObjectData(gc::Gc<Class> cls, std::optional<avm2::Object> proto, Multiname name)
      : ObjectBase(cls, proto), name_(std::move(name)) {}
  void trace(gc::Tracer& tracer) const override;
  const Multiname& name() const { return name_; }
  // None for any namespace; `empty` for a set of several namespaces.
  std::optional<AvmString> uri(AvmString empty) const;

private:
  Multiname name_;
};

// The elements of an Array (NewArray, `arguments`, rest lists, `new Array`).
class ArrayObjectData final : public ObjectBase {
public:
  using Storage = ArrayStorage;
  ArrayObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto, Storage storage = {})
      : ObjectBase(cls, vtable, proto), storage_(std::move(storage)) {}
  ArrayObjectData(gc::Gc<Class> cls, std::optional<avm2::Object> proto, Storage storage = {})
      : ObjectBase(cls, proto), storage_(std::move(storage)) {}
  void trace(gc::Tracer& tracer) const override;
  const BorrowCell<Storage>& storage() const { return storage_; }

private:
  BorrowCell<Storage> storage_;
};

// An application domain's script object.
class DomainObjectData final : public ObjectBase {
public:
  DomainObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto, gc::Gc<Domain> domain)
      : ObjectBase(cls, vtable, proto), domain_(domain) {}
  void trace(gc::Tracer& tracer) const override;
  gc::Gc<Domain> domain() const { return domain_; }
  // The constructor's native gives the object the domain it made.
  static void set_domain(gc::Mutation& mc, gc::Gc<DomainObjectData> object, gc::Gc<Domain> domain) {
    gc::Gc<DomainObjectData>::write(mc, object).domain_ = domain;
  }

private:
  gc::Gc<Domain> domain_;
};

// Typed handles: the record of one kind; converting to Object adds the tag,
// `from` tests it. A kind with operations of its own derives from it and
// names itself as `Self`, so that `from` gives the derived handle.
template <ObjectKind K, class Data, class Self = void>
class TypedObject {
public:
  using Handle = std::conditional_t<std::is_void_v<Self>, TypedObject, Self>;
  static constexpr ObjectKind kKind = K;
  explicit TypedObject(gc::Gc<Data> ptr) : ptr(ptr) {}
  static std::optional<Handle> from(Object o) {
    if (o.kind() != K) return std::nullopt;
    return Handle(o.ptr().template cast<Data>());
  }
  static std::optional<Handle> from(const Value& v) {
    if (!v.is_kind(K)) return std::nullopt;
    return from(v.as_object());
  }
  operator Object() const { return Object(K, ptr); }
  operator Value() const { return Value(Object(*this)); }
  const Data* operator->() const { return ptr.get(); }
  gc::Gc<Data> ptr;
};

using ScriptObjectHandle = TypedObject<ObjectKind::ScriptObject, PlainObjectData>;
using FunctionObject = TypedObject<ObjectKind::FunctionObject, FunctionObjectData>;
class ClassObject;

// Kind constructors of the kinds with data: each makes its record from a
// class (given, or the system class of its role) in the one shared way.
class ErrorObject : public TypedObject<ObjectKind::ErrorObject, ErrorObjectData, ErrorObject> {
public:
  using TypedObject::TypedObject;
  // `new Error()` and its subclasses: the call stack is copied now, not at throw.
  static Result<Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
  static ErrorObject allocate(Context& cx, ClassObject class_object);
};
class NamespaceObject : public TypedObject<ObjectKind::NamespaceObject, NamespaceObjectData, NamespaceObject> {
public:
  using TypedObject::TypedObject;
  // The prefix is "" for a namespace without URI, else unknown.
  static NamespaceObject from_namespace(Context& cx, Namespace ns);
  static NamespaceObject from_ns_and_prefix(Context& cx, Namespace ns, std::optional<AvmString> prefix);
};
class ArrayObject : public TypedObject<ObjectKind::ArrayObject, ArrayObjectData, ArrayObject> {
public:
  using TypedObject::TypedObject;
  static Result<Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
  static ArrayObject from_storage(Context& cx, ArrayObjectData::Storage storage);
  static ArrayObject empty(Context& cx) { return from_storage(cx, {}); }
  // The Array prototype object: its own prototype is Object's.
  static ArrayObject for_prototype(Context& cx, ClassObject array_class);
};
class DomainObject : public TypedObject<ObjectKind::DomainObject, DomainObjectData, DomainObject> {
public:
  using TypedObject::TypedObject;
  // A placeholder domain (the running code's) that the AS3 constructor replaces.
  static Result<Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
  static DomainObject from_domain(Context& cx, ClassObject domain_class, gc::Gc<Domain> domain);
};
// Proxy objects have no data of their own.
struct ProxyObject {
  static Result<Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
};
using QNameObject = TypedObject<ObjectKind::QNameObject, QNameObjectData>;

// The class object handle and the operations of class objects: creation
// and linking, construction, calls and type application.
class ClassObject : public TypedObject<ObjectKind::ClassObject, ClassObjectData, ClassObject> {
public:
  using TypedObject::TypedObject;

  // A new class object of an instance half, not yet linked: no prototype,
  // the class half's vtable. `scope`: the running code's scope chain.
  static ClassObject from_class(Context& cx, gc::Gc<Class> i_class, std::optional<ClassObject> superclass,
                                const ScopeChain& scope);
  // from_class, then a prototype over the superclass's and the class vtable.
  static ClassObject create_and_link(Context& cx, gc::Gc<Class> i_class, std::optional<ClassObject> superclass,
                                     const ScopeChain& scope);
  // Sets the prototype of instances; it gets a non-enumerable "constructor".
  static void link_prototype(Context& cx, ClassObject class_object, avm2::Object prototype);
  static void init_class_vtable(Context& cx, ClassObject class_object);
  // Records the owning class in every method of the class (#1107 when a
  // method already belongs to another).
  static Result<void> bind_methods(Context& cx, ClassObject class_object);
  // The same for a class that has no class object yet.
  static Result<void> bind_methods(Context& cx, gc::Gc<Class> i_class);
  // NewClass: create, link, bind, validate and initialise.
  static Result<ClassObject> new_class(Context& cx, gc::Gc<Class> i_class, std::optional<ClassObject> superclass,
                                       const ScopeChain& scope);
  static Result<void> run_class_initializer(Context& cx, ClassObject class_object);
  // `new C(args)`.
  static Result<Value> construct(Context& cx, ClassObject class_object, std::span<const Value> args);
  // Runs the instance initialiser on an allocated instance.
  static Result<Value> call_init(Context& cx, ClassObject class_object, Value instance, std::span<const Value> args);
  // `C(args)`: the call handler, else a coercion of the one argument (#1112).
  static Result<Value> call(Context& cx, ClassObject class_object, std::span<const Value> args);
  // The class applied to a type argument (none: `*`), made once.
  static ClassObject parametrize(Context& cx, ClassObject class_object, std::optional<gc::Gc<Class>> param,
                                 const ScopeChain& scope);
  // Enters an existing specialisation (start-up's four vector classes).
  static void add_application(gc::Mutation& mc, ClassObject generic, std::optional<gc::Gc<Class>> param,
                              ClassObject specialised);
  // ApplyType: #1127 for a class that is not generic, #1128 for other than
  // one parameter, #1107 for a parameter that is neither null nor a class.
  static Result<ClassObject> apply_type_op(Context& cx, Object base, std::span<const Value> params,
                                           const ScopeChain& scope);
  // The class object of a definition made first (the built-in classes').
  static std::optional<ClassObject> of(gc::Gc<Class> cls);
};

// The shared operations on any object's ObjectBase.
class ScriptObject {
public:
  // A new plain object (kind ScriptObject) of a class, with a prototype.
  static Object make(gc::Mutation& mc, gc::Gc<Class> cls, std::optional<avm2::Object> prototype);
  // A plain Object whose prototype is Object's (prototypes, info objects).
  static Object new_object(Context& cx);
  // An object of a class with the given prototype and vtable (script
  // globals, activation and other scope objects); none: of class Object.
  static Object custom_object(Context& cx, std::optional<gc::Gc<Class>> cls, std::optional<avm2::Object> prototype,
                              gc::Gc<VTable> vtable);
  // The allocator of every class without a native one in its chain.
  static Result<Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
  // An instance of a class object: its slots, vtable and prototype.
  template <class Data = PlainObjectData, class... Args>
  static gc::Gc<Data> instance_record(gc::Mutation& mc, gc::Gc<ClassObjectData> class_object, Args&&... args) {
    auto prototype = class_object->class_prototype();
    if (!prototype) base::fatal("Class object without a prototype");
    if constexpr (std::is_same_v<Data, PlainObjectData> && sizeof...(Args) == 0)
      return PlainObjectData::make(mc, class_object->inner_class(), class_object->instance_vtable(), prototype);
    else
      return mc.make<Data>(class_object->inner_class(), class_object->instance_vtable(), prototype,
                           std::forward<Args>(args)...);
  }
  // A record of a system class: through its class object once there is a
  // linked one, else from the definition (before start-up has made and
  // linked the class objects).
  template <class Data, class... Args>
  static gc::Gc<Data> system_record(gc::Mutation& mc, gc::Gc<Class> cls, Args&&... args);
  static void set_vtable(gc::Mutation& mc, Object o, gc::Gc<VTable> vtable);
  // A record of a kind that has no data of its own yet.
  static Object make_of_kind(gc::Mutation& mc, ObjectKind kind, gc::Gc<Class> cls,
                             std::optional<avm2::Object> prototype);

  // The dynamic-property read with the prototype walk: own map (when given),
  // then each prototype's map (and an Array prototype's elements).
  static Result<std::optional<Value>> get_dynamic_by_multiname(Context& cx, const Multiname& name,
                                                               std::optional<avm2::Object> own,
                                                               std::optional<avm2::Object> prototype,
                                                               gc::Gc<Class> class_for_errors);
  static bool has_own_dynamic_property(Object o, const Multiname& name);
  // String-named write and delete, for natives filling objects of dynamic classes.
  static void set_dynamic_property(gc::Mutation& mc, Object o, AvmString name, Value value);
  // The same with the key made already (a reader that meets one name many times).
  static void set_dynamic_property(gc::Mutation& mc, Object o, const DynamicKey& key, Value value);
  static std::optional<Value> delete_dynamic_property(gc::Mutation& mc, Object o, AvmString name);
  static void set_slot(gc::Mutation& mc, Object o, std::uint32_t id, Value value);
  static void install_bound_method(gc::Mutation& mc, Object o, std::uint32_t disp, Object function);
  static void set_prototype(gc::Mutation& mc, Object o, std::optional<avm2::Object> prototype);

  // Enumeration of dynamic properties (1-based; 0 starts and finishes).
  static std::uint32_t next_index(gc::Mutation& mc, Object o, std::uint32_t last);
  static Value key_at(Object o, std::uint32_t index);  // Null when none
  static Value value_at(Object o, std::uint32_t index);

  // (name, value) of the public slots, then of the public getters (called).
  static Result<std::vector<std::pair<AvmString, Value>>> public_trait_values(Context& cx, Object o);

  // Type-description builders: {key, value} objects of a metadata record and
  // {type, optional} objects of a method's parameters.
  static std::vector<Object> metadata_objects(Context& cx, std::span<const std::pair<AvmString, AvmString>> items);
  static std::vector<Object> parameter_objects(Context& cx, const Method& method);
};

// Inline: the interpreter's slot stores and every object made by its slots
// come through here.
inline void ScriptObject::set_slot(gc::Mutation& mc, Object o, std::uint32_t id, Value value) {
  ObjectBase& record = gc::Gc<ObjectBase>::write(mc, o.ptr());
  if (id >= record.slots_.size()) [[unlikely]]
    base::fatal("Slot index out of bounds");
  record.slots_[id] = value;
}

template <class Data, class... Args>
gc::Gc<Data> ScriptObject::system_record(gc::Mutation& mc, gc::Gc<Class> cls, Args&&... args) {
  if (auto class_object = ClassObject::of(cls); class_object && (*class_object)->class_prototype())
    return instance_record<Data>(mc, class_object->ptr, std::forward<Args>(args)...);
  return mc.make<Data>(cls, cls->instance_vtable(), cls->prototype(), std::forward<Args>(args)...);
}

}  // namespace kestrune::avm2
