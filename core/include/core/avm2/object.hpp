#pragma once
// The records behind avm2::Object. Every kind's record begins with the data
// all kinds share (ObjectBase: slots, instance class, dynamic properties,
// bound-method cache, prototype, vtable); a kind with data of its own derives
// from it. Operations on that shared data work for every kind; the per-kind
// operations (TObject) are one switch on the kind tag (tobject.hpp).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/avm2/borrow_cell.hpp"
#include "core/avm2/dynamic_map.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/object_handle.hpp"
#include "core/avm2/scope.hpp"
#include "core/avm2/value.hpp"
#include "core/avm2/vtable.hpp"

namespace kestrune::avm2 {

struct Context;

class ObjectBase : public gc::Object {
public:
  ObjectBase(gc::Gc<Class> instance_class, std::optional<avm2::Object> prototype)
      : slots_(instance_class->instance_vtable()->default_slots()),
        instance_class_(instance_class),
        vtable_(instance_class->instance_vtable()),
        prototype_(prototype) {}
  void trace(gc::Tracer& tracer) const override;

  gc::Gc<Class> instance_class() const { return instance_class_; }
  gc::Gc<VTable> vtable() const { return vtable_; }
  std::optional<avm2::Object> prototype() const { return prototype_; }
  const BorrowCell<DynamicMap>& dynamic_values() const { return dynamic_; }

  Value get_slot(std::uint32_t id) const {
    if (id >= slots_.size()) [[unlikely]]
      base::fatal("Slot index out of bounds");
    return slots_[id];
  }
  std::optional<avm2::Object> get_bound_method(std::uint32_t disp) const {
    auto list = bound_methods_.borrow();
    if (disp < list->size()) return (*list)[disp];
    return std::nullopt;
  }

private:
  friend class ScriptObject;
  std::vector<Value> slots_;
  gc::Gc<Class> instance_class_;
  gc::Gc<VTable> vtable_;
  std::optional<avm2::Object> prototype_;
  BorrowCell<DynamicMap> dynamic_;
  BorrowCell<std::vector<std::optional<avm2::Object>>> bound_methods_;
};

// The record of kinds without data of their own (plain objects, and the kinds
// whose data belongs to their classes' natives).
class PlainObjectData final : public ObjectBase {
public:
  using ObjectBase::ObjectBase;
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
  static void set_prototype_value(gc::Mutation& mc, gc::Gc<FunctionObjectData> f, avm2::Object proto) {
    gc::Gc<FunctionObjectData>::write(mc, f).prototype_value_ = proto;
  }

private:
  BoundMethod bound_;
  std::optional<avm2::Object> prototype_value_;
};

// A class object: the script-visible face of a Class.
class ClassObjectData final : public ObjectBase {
public:
  ClassObjectData(gc::Gc<Class> class_class, std::optional<avm2::Object> proto, gc::Gc<Class> cls)
      : ObjectBase(class_class, proto), cls_(cls) {}
  void trace(gc::Tracer& tracer) const override;
  gc::Gc<Class> inner_class() const { return cls_; }

private:
  gc::Gc<Class> cls_;
};

class ErrorObjectData final : public ObjectBase {
public:
  ErrorObjectData(gc::Gc<Class> cls, std::optional<avm2::Object> proto, AvmString message, std::int32_t id,
                  CallStackSnapshot stack)
      : ObjectBase(cls, proto), message_(message), id_(id), stack_(std::move(stack)) {}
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

private:
  Multiname name_;
};

// Typed handles: the record of one kind; converting to Object adds the tag,
// `from` tests it.
template <ObjectKind K, class Data>
class TypedObject {
public:
  static constexpr ObjectKind kKind = K;
  explicit TypedObject(gc::Gc<Data> ptr) : ptr(ptr) {}
  static std::optional<TypedObject> from(Object o) {
    if (o.kind() != K) return std::nullopt;
    return TypedObject(o.ptr().template cast<Data>());
  }
  static std::optional<TypedObject> from(const Value& v) {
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
using ClassObject = TypedObject<ObjectKind::ClassObject, ClassObjectData>;
using ErrorObject = TypedObject<ObjectKind::ErrorObject, ErrorObjectData>;
using NamespaceObject = TypedObject<ObjectKind::NamespaceObject, NamespaceObjectData>;
using QNameObject = TypedObject<ObjectKind::QNameObject, QNameObjectData>;

// The shared operations on any object's ObjectBase.
class ScriptObject {
public:
  // A new plain object (kind ScriptObject) of a class, with a prototype.
  static Object make(gc::Mutation& mc, gc::Gc<Class> cls, std::optional<avm2::Object> prototype);
  // A record of a kind that has no data of its own yet.
  static Object make_of_kind(gc::Mutation& mc, ObjectKind kind, gc::Gc<Class> cls, std::optional<avm2::Object> prototype);

  // The dynamic-property read with the prototype walk: own map (when given),
  // then each prototype's map (and an Array prototype's elements).
  static Result<std::optional<Value>> get_dynamic_by_multiname(Context& cx, const Multiname& name,
                                                               std::optional<avm2::Object> own, std::optional<avm2::Object> prototype,
                                                               gc::Gc<Class> class_for_errors);
  static bool has_own_dynamic_property(Object o, const Multiname& name);
  // String-named write and delete, for natives filling objects of dynamic classes.
  static void set_dynamic_property(gc::Mutation& mc, Object o, AvmString name, Value value);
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

}  // namespace kestrune::avm2
