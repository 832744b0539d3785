#pragma once
// avm1::Object: a copyable handle to one script object in the player's arena.
// Two handles are the same object exactly when they point to the same record.
// The record (ObjectData: properties, watchers, interfaces, native payload) is
// in script_object.hpp; this header only declares the handle and its
// operations, so that avm1::Value can hold it.
//
// Operations on the object's own storage never consult prototypes, getters or
// watchers (own-storage group below); the access group walks the prototype
// chain and may run script code (getters, setters, watchers, __resolve), so it
// takes the running activation and can fail with any avm1::Error.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "common/avm_string.hpp"
#include "common/string_interner.hpp"
#include "core/display_object/script_handle.hpp"
#include "gc/arena.hpp"

namespace kestrune::avm1 {

class Value;
class Error;
class Activation;
class NativeObject;
struct ObjectData;
struct DisplayHandle;
enum class Attribute : std::uint16_t;
enum class ExecutionReason : std::uint8_t;
enum class NativeKind : std::uint8_t;

template <class T>
using Result = std::expected<T, Error>;

class Object {
public:
  explicit Object(gc::GcCell<ObjectData> cell) : cell_(cell) {}

  // ----- creation -----

  // A new object with "__proto__" = `proto` (DONT_ENUM | DONT_DELETE, a new
  // property id) when one is given and the native is not a super object.
  static Object make(StringContext& sc, std::optional<Value> proto, NativeObject native);
  static Object make(StringContext& sc, std::optional<Value> proto);
  // No properties at all (not even "__proto__"), native None.
  static Object bare(gc::Mutation& mc);

  // ----- own storage -----

  // Whole new property by exact name whatever the SWF version, replacing an
  // exactly matching one in place. No setter, watcher or prototype consulted.
  void define_value(gc::Mutation& mc, AvmString name, Value value, Attribute attributes) const;
  // The same with the name's property_key_hash given (a constant name's).
  void define_value(gc::Mutation& mc, AvmString name, std::uint64_t name_hash, Value value, Attribute attributes) const;
  // Room for `more` properties past those held (a table about to be applied).
  void reserve_properties(gc::Mutation& mc, std::size_t more) const;
  // Store by the version case rule: appends when absent, leaves READ_ONLY
  // alone, else replaces the value and clears the version bits.
  void set_local_value(Activation& activation, AvmString name, Value value) const;
  // The engine's accessor form: the name matched without case in every version.
  void add_property(gc::Mutation& mc, AvmString name, Object getter, std::optional<Object> setter,
                    Attribute attributes) const;
  void add_property(gc::Mutation& mc, AvmString name, std::uint64_t name_hash, Object getter,
                    std::optional<Object> setter, Attribute attributes) const;
  // Object.addProperty's form: the version case rule.
  void add_script_property(Activation& activation, AvmString name, Object getter, std::optional<Object> setter,
                           Attribute attributes) const;
  // attributes = (attributes & ~clear) | set, on the named property (without
  // case) or, without a name, on every own property.
  void set_attributes(gc::Mutation& mc, std::optional<AvmString> name, Attribute set, Attribute clear) const;
  bool delete_property(Activation& activation, AvmString name) const;
  bool has_own_property(Activation& activation, AvmString name) const;
  // The stored value when visible to the running version; display objects
  // answer through the display host.
  std::optional<Value> get_local_stored(Activation& activation, AvmString name) const;
  void watch(Activation& activation, AvmString name, Object callback, Value user_data) const;
  bool unwatch(Activation& activation, AvmString name) const;
  // The first list given stays.
  void set_interfaces(gc::Mutation& mc, std::vector<Object> interfaces) const;
  std::vector<Object> interfaces() const;

  // ----- native payload -----

  // Attaches a payload once; None is a broken invariant.
  void set_native(gc::Mutation& mc, NativeObject native) const;
  // The payload in place. It is attached once and never replaced, so the
  // reference, and a pointer taken from it, hold while the object lives.
  const NativeObject& native() const;
  // The payload's kind, read in place (no copy of the payload).
  NativeKind native_kind() const;
  bool native_is(NativeKind kind) const { return native_kind() == kind; }
  std::optional<DisplayHandle> as_display_object() const;
  bool is_super() const;
  // For a super object, the object it stands for (followed until it is none).
  Object followed() const;

  // ----- access through the chain -----

  Value proto(Activation& activation) const;
  Result<Value> get(Activation& activation, AvmString name) const;
  Result<std::optional<Value>> lookup(Activation& activation, AvmString name, bool allow_resolve) const;
  Result<Value> get_stored_on_chain(Activation& activation, AvmString name) const;
  Result<void> set(Activation& activation, AvmString name, Value value) const;
  Result<Value> call_method(Activation& activation, AvmString name, std::span<const Value> args, ExecutionReason reason,
                            std::uint32_t property_id = 0) const;
  // Calls this object as a function.
  Result<Value> call(Activation& activation, AvmString name, Value this_value, std::span<const Value> args) const;
  Result<Value> construct(Activation& activation, std::span<const Value> args) const;
  Result<void> construct_on_existing(Activation& activation, Object this_object, std::span<const Value> args) const;
  bool has_property(Activation& activation, AvmString name) const;
  // The same with the name's property_key_hash given.
  bool has_property(Activation& activation, AvmString name, std::uint64_t name_hash) const;
  std::vector<AvmString> get_keys(Activation& activation, bool include_hidden) const;
  bool is_instance_of(Activation& activation, Object prototype) const;
  bool is_prototype_of(Activation& activation, Object other) const;
  std::optional<Value> get_stored_unless_accessor(Activation& activation, AvmString name) const;
  bool has_visible_accessor(Activation& activation, AvmString name) const;
  // "__constructor__" (DONT_ENUM), and below SWF 7 also "constructor".
  void define_constructor_link(Activation& activation, Value constructor) const;

  // ----- held by a display object -----

  // The handle a display object keeps of this object, and the object behind one.
  operator Avm1ObjectHandle() const;
  static Object from_handle(Avm1ObjectHandle handle);
  static std::optional<Object> from_handle(const std::optional<Avm1ObjectHandle>& handle);

  gc::GcCell<ObjectData> cell() const { return cell_; }
  // (By address: comparing the cells themselves would need the record's
  // definition here.)
  const void* identity() const { return cell_.as_gc().get(); }
  friend bool operator==(Object a, Object b) { return a.identity() == b.identity(); }
  static bool ptr_eq(Object a, Object b) { return a.identity() == b.identity(); }

private:
  gc::GcCell<ObjectData> cell_;
};

}  // namespace kestrune::avm1

template <>
struct gc::Trace<kestrune::avm1::Object> {
  static void trace(gc::Tracer& tracer, kestrune::avm1::Object object);  // script_object.cpp
};
