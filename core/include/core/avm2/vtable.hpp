#pragma once
// What a name of a class resolves to (Property), the declared type of a slot
// (PropertyClass), the method table entries and the resolved member table
// (VTable). The class builder fills vtables from traits; here they are plain
// data, so that access can be built and tested on hand-made tables.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/method.hpp"
#include "core/avm2/property_map.hpp"
#include "core/avm2/scope.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

class Class;
class ClassObjectData;
struct Context;

struct Property {
  enum class Kind : std::uint8_t { Slot, ConstSlot, Method, Virtual };
  Kind kind;
  std::uint32_t id = 0;  // slot index or disp id
  std::optional<std::uint32_t> getter;
  std::optional<std::uint32_t> setter;

  static Property slot(std::uint32_t i) { return {Kind::Slot, i, {}, {}}; }
  static Property const_slot(std::uint32_t i) { return {Kind::ConstSlot, i, {}, {}}; }
  static Property method(std::uint32_t disp) { return {Kind::Method, disp, {}, {}}; }
  static Property accessor(std::optional<std::uint32_t> get, std::optional<std::uint32_t> set) {
    return {Kind::Virtual, 0, get, set};
  }
};

}  // namespace kestrune::avm2

// Properties hold ids only.
template <>
inline constexpr bool gc::no_trace<kestrune::avm2::Property> = true;

namespace kestrune::avm2 {

// The declared type of a slot: untyped, one of the primitive coercions, or a class.
struct PropertyClass {
  enum class Kind : std::uint8_t { Any, Number, Int, Uint, Boolean, String, Class };
  Kind kind = Kind::Any;
  std::optional<gc::Gc<avm2::Class>> cls;  // Kind::Class

  static PropertyClass any() { return {}; }
  static PropertyClass of(Kind k) { return {k, {}}; }
  static PropertyClass of_class(gc::Gc<avm2::Class> c) { return {Kind::Class, c}; }
  void trace(gc::Tracer& tracer) const { tracer.trace(cls); }
};

// A method of the table, with what it runs with.
struct ClassBoundMethod {
  gc::Gc<Method> method;
  std::optional<ScopeChain> scope;
  std::optional<gc::Gc<ClassObjectData>> super_class_obj;
  std::optional<gc::Gc<avm2::Class>> bound_class;
  void trace(gc::Tracer& tracer) const;
};

class VTable final : public gc::Object {
public:
  void trace(gc::Tracer& tracer) const override;

  const Property* get_trait(const Multiname& name) const { return resolved_traits_.get_for_multiname(name); }
  const PropertyMap<Property>& resolved_traits() const { return resolved_traits_; }
  const ClassBoundMethod* method_entry(std::uint32_t disp) const {
    return disp < method_table_.size() ? &method_table_[disp] : nullptr;
  }
  const std::vector<Value>& default_slots() const { return default_slots_; }
  std::size_t slot_count() const { return default_slots_.size(); }

  // Coerces a value for storing into a slot, to the slot's declared type.
  Result<Value> coerce_slot_value(Context& cx, std::uint32_t slot, Value value) const;

  // ----- building (before the vtable is shared) -----
  std::uint32_t add_slot(AvmString name, Namespace ns, PropertyClass type, Value initial, bool is_const = false);
  std::uint32_t add_method(AvmString name, Namespace ns, ClassBoundMethod entry);
  // A getter and/or setter under one name; each is a method table entry.
  void add_accessor(AvmString name, Namespace ns, std::optional<ClassBoundMethod> getter,
                    std::optional<ClassBoundMethod> setter);

private:
  PropertyMap<Property> resolved_traits_;
  std::vector<ClassBoundMethod> method_table_;
  std::vector<Value> default_slots_;
  std::vector<PropertyClass> slot_classes_;
};

// A class definition as far as values and objects need it: its name, its
// superclass, whether it is sealed, its instance vtable and the prototype of
// its instances. The class loader widens it.
class Class final : public gc::Object {
public:
  Class(QName name, std::optional<gc::Gc<Class>> super_class, gc::Gc<VTable> instance_vtable, bool sealed)
      : name_(name), super_class_(super_class), instance_vtable_(instance_vtable), sealed_(sealed) {}
  void trace(gc::Tracer& tracer) const override;

  const QName& name() const { return name_; }
  std::optional<gc::Gc<Class>> super_class() const { return super_class_; }
  gc::Gc<VTable> instance_vtable() const { return instance_vtable_; }
  bool is_sealed() const { return sealed_; }
  std::optional<avm2::Object> prototype() const { return prototype_; }
  // The method run to initialise new instances (error classes: message, id).
  std::optional<gc::Gc<Method>> instance_init() const { return instance_init_; }
  // What calling the class object as a function does (coercion); none: not callable yet.
  NativeMethod call_handler() const { return call_handler_; }

  // Whether this class is `other` or has it among its superclasses.
  bool has_class_in_chain(gc::Gc<Class> other) const;

  static void set_prototype(gc::Mutation& mc, gc::Gc<Class> cls, avm2::Object prototype) {
    gc::Gc<Class>::write(mc, cls).prototype_ = prototype;
  }
  static void set_instance_init(gc::Mutation& mc, gc::Gc<Class> cls, gc::Gc<Method> init) {
    gc::Gc<Class>::write(mc, cls).instance_init_ = init;
  }
  static void set_call_handler(gc::Mutation& mc, gc::Gc<Class> cls, NativeMethod handler) {
    gc::Gc<Class>::write(mc, cls).call_handler_ = handler;
  }

private:
  QName name_;
  std::optional<gc::Gc<Class>> super_class_;
  gc::Gc<VTable> instance_vtable_;
  bool sealed_;
  std::optional<avm2::Object> prototype_;
  std::optional<gc::Gc<Method>> instance_init_;
  NativeMethod call_handler_ = nullptr;
};

}  // namespace kestrune::avm2
