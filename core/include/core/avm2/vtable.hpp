#pragma once
// What a name of a class resolves to (Property), the declared type of a slot
// (PropertyClass), the method table entries and the resolved member table
// (VTable). The class builder fills vtables from traits; here they are plain
// data, so that access can be built and tested on hand-made tables.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/method.hpp"
#include "core/avm2/property_map.hpp"
#include "core/avm2/scope.hpp"
#include "core/avm2/trait.hpp"
#include "core/avm2/lookup_cache.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

class Class;
class ClassObjectData;
class TranslationUnit;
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
  VTable() : shape_(new_shape()) {}
  // A copy would share the shape but not the properties its caches point to.
  VTable(const VTable&) = delete;
  VTable& operator=(const VTable&) = delete;
  void trace(gc::Tracer& tracer) const override;

  const Property* get_trait(const Multiname& name) const { return resolved_traits_.get_for_multiname(name); }
  // The same lookup for a site with a fixed name, served from the site's
  // cache when it has seen this vtable as it is now.
  const Property* get_trait(const Multiname& name, LookupCache& cache) const {
    LookupCache::Entry* places = cache.places_of(shape_);
    if (places[0].shape == shape_) return places[0].property;
    if (places[1].shape == shape_) return places[1].property;
    const Property* found = get_trait(name);
    places[1] = places[0];
    places[0] = {shape_, found};
    return found;
  }
  // Changes whenever the names of the table change; unique to this table.
  std::uint64_t shape() const { return shape_; }
  // The last shape given to any table: it moves on whenever a table is made
  // or changes its names, so while it stays, every table keeps its names.
  static std::uint64_t last_shape() { return shapes_given_.load(std::memory_order_relaxed); }
  const PropertyMap<Property>& resolved_traits() const { return resolved_traits_; }
  const ClassBoundMethod* method_entry(std::uint32_t disp) const {
    // (The bound in bytes: the count would divide by the entry's size.)
    const auto bytes = static_cast<std::size_t>(reinterpret_cast<const char*>(std::to_address(method_table_.end())) -
                                                reinterpret_cast<const char*>(method_table_.data()));
    return std::size_t{disp} * sizeof(ClassBoundMethod) < bytes ? method_table_.data() + disp : nullptr;
  }
  std::size_t method_count() const { return method_table_.size(); }
  const std::vector<Value>& default_slots() const { return default_slots_; }
  std::size_t slot_count() const { return default_slots_.size(); }
  const PropertyClass& slot_class(std::uint32_t slot) const;
  const std::optional<Namespace>& protected_namespace() const { return protected_namespace_; }
  // The metadata of the trait behind a slot or a dispatch id, if it had any.
  const std::vector<Metadata>* slot_metadata(std::uint32_t slot) const;
  const std::vector<Metadata>* disp_metadata(std::uint32_t disp) const;

  // Coerces a value for storing into a slot, to the slot's declared type. A
  // declared class named but not yet resolved is resolved now and kept.
  static Result<Value> coerce_slot_value(Context& cx, gc::Gc<VTable> vtable, std::uint32_t slot, Value value);
  static void set_slot_class(gc::Mutation& mc, gc::Gc<VTable> vtable, std::uint32_t slot, PropertyClass cls);
  static void replace_scopes_with(gc::Mutation& mc, gc::Gc<VTable> vtable, const ScopeChain& scope);

  // Builds the table of a class from its traits over its superclass's table:
  // inherited members keep their positions, own slots go where their ids
  // say (or are appended), overrides replace entries. None on a collision.
  // `super_class_obj` is what the own methods' super operations reach: the
  // superclass object of the class (for a class side, `Class`).
  static std::optional<gc::Gc<VTable>> from_traits(Context& cx, gc::Gc<Class> defining,
                                                   std::optional<gc::Gc<ClassObjectData>> super_class_obj,
                                                   std::optional<ScopeChain> scope, const VTable* super_vtable);
  // The same, then public members also answer to the names of the
  // interfaces' methods they implement.
  static std::optional<gc::Gc<VTable>> from_instance_traits(Context& cx, gc::Gc<Class> defining,
                                                            std::optional<gc::Gc<ClassObjectData>> super_class_obj,
                                                            std::optional<ScopeChain> scope,
                                                            const VTable* super_vtable);

  // ----- building by hand (before the vtable is shared) -----
  std::uint32_t add_slot(AvmString name, Namespace ns, PropertyClass type, Value initial, bool is_const = false);
  std::uint32_t add_method(AvmString name, Namespace ns, ClassBoundMethod entry);
  // A getter and/or setter under one name; each is a method table entry.
  void add_accessor(AvmString name, Namespace ns, std::optional<ClassBoundMethod> getter,
                    std::optional<ClassBoundMethod> setter);

  // What the tables take outside the arena, about, as the memory budget
  // counts it.
  std::size_t external_bytes() const;

private:
  struct Builder;
  // external_bytes() but for the traits: the method, slot and class lists.
  std::size_t list_bytes() const;
  static std::uint64_t new_shape();
  // Shared by every player in the process, so a shape names one table for
  // the life of the process; 0 is the empty cache entry.
  static std::atomic<std::uint64_t> shapes_given_;
  // After every change of resolved_traits_.
  void traits_changed() { shape_ = new_shape(); }

  std::uint64_t shape_;
  std::optional<Namespace> protected_namespace_;
  PropertyMap<Property> resolved_traits_;
  std::map<std::uint32_t, std::vector<Metadata>> slot_metadata_;
  std::map<std::uint32_t, std::vector<Metadata>> disp_metadata_;
  std::vector<ClassBoundMethod> method_table_;
  std::vector<Value> default_slots_;
  std::vector<PropertyClass> slot_classes_;
  std::optional<ScopeChain> scope_;
  // The files of this class and its ancestors whose tables hold slots, so
  // that a subclass learns whether slots come from another file without a
  // walk up its chain: none, one (kept here) or more than one.
  struct SlotFiles {
    std::uint8_t count = 0;
    std::optional<gc::Gc<TranslationUnit>> unit;
  };
  SlotFiles slot_files_;
};

// Makes the object that `new` on a class gives before its initialiser runs
// (the class object is the one being constructed); may refuse with an error.
using Allocator = Result<avm2::Object> (*)(Context& cx, gc::Gc<ClassObjectData> class_object);

enum ClassAttributes : std::uint8_t { CLASS_SEALED = 1, CLASS_FINAL = 2, CLASS_INTERFACE = 4, CLASS_GENERIC = 8 };

// The classes the engine tests values against by tag (type tests, coercion).
enum class BuiltinType : std::uint8_t { Int, Uint, Number, Boolean, Void, Object, String, ScriptGlobal };

// A class definition: its name, superclass, interfaces, traits, initialiser,
// native hooks and flags, and its vtable once linked. An ABC class gives two
// linked definitions: the instance half (the traits of instances) and the
// class half (the static traits, named with a trailing "$").
class Class final : public gc::Object {
public:
  // A definition made by the engine, with its vtable.
  Class(QName name, std::optional<gc::Gc<Class>> super_class, gc::Gc<VTable> instance_vtable, bool sealed)
      : name_(name),
        super_class_(super_class),
        vtable_(instance_vtable),
        attributes_(sealed ? CLASS_SEALED : 0),
        all_interfaces_(std::vector<gc::Gc<Class>>()) {}
  // A definition being loaded: traits, interfaces and vtable come later.
  Class(QName name, std::optional<gc::Gc<Class>> super_class, std::uint8_t attributes)
      : name_(name), super_class_(super_class), attributes_(attributes) {}
  void trace(gc::Tracer& tracer) const override;

  const QName& name() const { return name_; }
  std::optional<gc::Gc<Class>> super_class() const { return super_class_; }
  gc::Gc<VTable> instance_vtable() const {
    if (!vtable_) [[unlikely]]
      base::fatal("VTable not yet initialized!");
    return *vtable_;
  }
  bool has_vtable() const { return vtable_.has_value(); }
  // Whether no trait of this class or an ancestor has the local name, known
  // from the vtable alone; false when that cannot be known.
  bool chain_lacks_trait_name(AvmString local_name) const {
    return vtable_names_chain_ && !(*vtable_)->resolved_traits().contains_name(local_name);
  }
  std::uint8_t attributes() const { return attributes_; }
  bool is_sealed() const { return (attributes_ & CLASS_SEALED) != 0; }
  bool is_final() const { return (attributes_ & CLASS_FINAL) != 0; }
  bool is_interface() const { return (attributes_ & CLASS_INTERFACE) != 0; }
  bool is_generic() const { return (attributes_ & CLASS_GENERIC) != 0; }
  std::optional<BuiltinType> builtin_type() const { return builtin_type_; }
  const std::optional<Namespace>& protected_namespace() const { return protected_namespace_; }
  const std::vector<gc::Gc<Class>>& direct_interfaces() const { return direct_interfaces_; }
  const std::optional<std::vector<gc::Gc<Class>>>& all_interfaces() const { return all_interfaces_; }
  const std::optional<std::vector<Trait>>& traits() const { return traits_; }
  // The other half of an ABC class: the class half of an instance half and
  // the instance half of a class half.
  std::optional<gc::Gc<Class>> c_class() const { return is_class_half_ ? std::nullopt : other_half_; }
  std::optional<gc::Gc<Class>> i_class() const { return is_class_half_ ? other_half_ : std::nullopt; }
  // The type argument of a specialised generic class (inner none: `*`).
  const std::optional<std::optional<gc::Gc<Class>>>& param() const { return param_; }
  std::optional<avm2::Object> prototype() const { return prototype_; }
  // The initialiser: of instances (instance half) or of the class (class half).
  std::optional<gc::Gc<Method>> instance_init() const { return init_; }
  // What calling the class object as a function does (coercion); none: not callable yet.
  NativeMethod call_handler() const { return call_handler_; }
  NativeMethod custom_constructor() const { return custom_constructor_; }
  // The class's own allocator or the nearest superclass's; none: plain objects.
  Allocator allocator() const { return allocator_; }
  // The class objects made from this definition, oldest first.
  const std::vector<gc::Gc<ClassObjectData>>& class_objects() const { return class_objects_; }
  static void add_class_object(gc::Mutation& mc, gc::Gc<Class> cls, gc::Gc<ClassObjectData> object) {
    gc::Gc<Class>::write(mc, cls).class_objects_.push_back(object);
  }
  static void set_allocator(gc::Mutation& mc, gc::Gc<Class> cls, Allocator allocator) {
    gc::Gc<Class>::write(mc, cls).allocator_ = allocator;
  }
  static void set_attributes(gc::Mutation& mc, gc::Gc<Class> cls, std::uint8_t attributes) {
    gc::Gc<Class>::write(mc, cls).attributes_ = attributes;
  }

  // The specialisation of a generic class for a type argument (none: `*`),
  // made once: "Vector.<T>" over the `*` specialisation, which start-up
  // registers with register_application.
  static gc::Gc<Class> with_type_param(Context& cx, gc::Gc<Class> generic, std::optional<gc::Gc<Class>> param);
  static void register_application(gc::Mutation& mc, gc::Gc<Class> generic, std::optional<gc::Gc<Class>> param,
                                   gc::Gc<Class> specialised);
  std::optional<gc::Gc<Class>> application(std::optional<gc::Gc<Class>> param) const;

  // Whether this class is `other`, has it among its superclasses, or (an
  // interface `other`) implements it.
  bool has_class_in_chain(gc::Gc<Class> other) const;
  // The name of a class half without its trailing "$".
  static AvmString dollar_removed_name(gc::Mutation& mc, AvmString name);

  // ----- loading (loader.cpp) -----
  static Result<void> validate_class(Context& cx, gc::Gc<Class> cls, bool allow_class_trait);
  static Result<void> link_interfaces(Context& cx, gc::Gc<Class> cls);
  // Stores the interfaces and builds the vtable; false when the traits collide.
  static bool init_vtable(Context& cx, gc::Gc<Class> cls, std::vector<gc::Gc<Class>> all_interfaces);
  static Result<void> validate_signatures(Context& cx, gc::Gc<Class> cls);
  // A definition made by the engine (null, void, script globals).
  static gc::Gc<Class> custom_new(Context& cx, QName name, std::optional<gc::Gc<Class>> super_class,
                                  std::optional<gc::Gc<Method>> init, std::vector<Trait> traits,
                                  std::uint8_t attributes);
  static Result<gc::Gc<Class>> for_script_global(Context& cx, gc::Gc<Method> init, std::vector<Trait> traits);
  // The classes of null and undefined: final, sealed, without members.
  static gc::Gc<Class> create_null_class(Context& cx);
  static gc::Gc<Class> create_void_class(Context& cx);
  // The halves of class `index` of a file, unlinked and without traits; the
  // class half extends the system Class class. #1060 for an index past the file.
  static Result<gc::Gc<Class>> instance_from_abc_index(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index);
  static Result<gc::Gc<Class>> class_from_abc_index(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index,
                                                    gc::Gc<Class> instance_half);
  // The traits of one half of class `index` (instance or class record).
  static Result<void> load_traits_from_abc(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index,
                                           gc::Gc<Class> half, bool instance_record);

  static void set_prototype(gc::Mutation& mc, gc::Gc<Class> cls, avm2::Object prototype) {
    gc::Gc<Class>::write(mc, cls).prototype_ = prototype;
  }
  static void set_instance_init(gc::Mutation& mc, gc::Gc<Class> cls, gc::Gc<Method> init) {
    gc::Gc<Class>::write(mc, cls).init_ = init;
  }
  static void set_call_handler(gc::Mutation& mc, gc::Gc<Class> cls, NativeMethod handler) {
    gc::Gc<Class>::write(mc, cls).call_handler_ = handler;
  }
  static void set_custom_constructor(gc::Mutation& mc, gc::Gc<Class> cls, NativeMethod ctor) {
    gc::Gc<Class>::write(mc, cls).custom_constructor_ = ctor;
  }
  static void set_protected_namespace(gc::Mutation& mc, gc::Gc<Class> cls, std::optional<Namespace> ns) {
    gc::Gc<Class>::write(mc, cls).protected_namespace_ = ns;
  }
  static void set_direct_interfaces(gc::Mutation& mc, gc::Gc<Class> cls, std::vector<gc::Gc<Class>> list) {
    gc::Gc<Class>::write(mc, cls).direct_interfaces_ = std::move(list);
  }
  // Keeps the first list when called twice.
  static void set_traits(gc::Mutation& mc, gc::Gc<Class> cls, std::vector<Trait> traits);
  // Once per class; a second tag is a broken invariant.
  static void set_builtin_type(gc::Mutation& mc, gc::Gc<Class> cls, BuiltinType type);
  // Start-up renames the typed Vector classes ("Vector.<int>").
  static void set_name(gc::Mutation& mc, gc::Gc<Class> cls, QName name) { gc::Gc<Class>::write(mc, cls).name_ = name; }
  static void set_param(gc::Mutation& mc, gc::Gc<Class> cls, std::optional<gc::Gc<Class>> param) {
    gc::Gc<Class>::write(mc, cls).param_ = param;
  }
  // Links an instance half and its class half (both must be unlinked).
  static void link_halves(gc::Mutation& mc, gc::Gc<Class> instance_half, gc::Gc<Class> class_half);

private:
  QName name_;
  std::optional<gc::Gc<Class>> super_class_;
  std::optional<gc::Gc<VTable>> vtable_;
  std::uint8_t attributes_;
  std::optional<BuiltinType> builtin_type_;
  bool is_class_half_ = false;
  // Set when this vtable and every ancestor's were built from their traits:
  // the table then holds the local name of every trait of the chain.
  bool vtable_names_chain_ = false;
  std::optional<gc::Gc<Class>> other_half_;
  std::optional<Namespace> protected_namespace_;
  std::vector<gc::Gc<Class>> direct_interfaces_;
  std::optional<std::vector<gc::Gc<Class>>> all_interfaces_;
  std::optional<std::vector<Trait>> traits_;
  std::optional<std::optional<gc::Gc<Class>>> param_;
  std::optional<avm2::Object> prototype_;
  std::optional<gc::Gc<Method>> init_;
  NativeMethod call_handler_ = nullptr;
  NativeMethod custom_constructor_ = nullptr;
  Allocator allocator_ = nullptr;
  std::vector<gc::Gc<ClassObjectData>> class_objects_;
  // Type argument (none: `*`) to specialisation; a handful per generic class.
  std::vector<std::pair<std::optional<gc::Gc<Class>>, gc::Gc<Class>>> applications_;
};

}  // namespace kestrune::avm2
