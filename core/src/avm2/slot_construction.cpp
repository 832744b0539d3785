/*
 * Builds an instance by writing values straight into its slots, with no constructor call. The
 * class's allocator makes the object, then the values are stored in order, coerced to the slot's
 * type unless a Number meets a Number slot.
 */
#include "core/avm2/slot_construction.hpp"

#include "base/fatal.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/vtable.hpp"

namespace kestrune::avm2 {

namespace {
// Whether the slot's coercion would give the value back unchanged: a Number
// stored in a Number slot, as the geometry values are.
bool stored_as_is(const VTable& vtable, std::uint32_t slot, const Value& value) {
  if (!value.is_number()) return false;
  // The type may be recorded as the Number kind or as a class that is the builtin Number. Other
  // kinds give false and take the coercion path.
  const PropertyClass& type = vtable.slot_class(slot);
  if (type.kind == PropertyClass::Kind::Number) return true;
  return type.kind == PropertyClass::Kind::Class && (*type.cls)->builtin_type() == BuiltinType::Number;
}
}  // namespace

Result<Value> construct_by_slots(Context& cx, ClassObject class_object, std::span<const std::uint32_t> slots,
                                 std::span<const Value> args) {
  if (slots.size() != args.size()) base::fatal("A slot constructor needs one argument per slot");
  const gc::Gc<Class> cls = class_object->inner_class();
  const Allocator allocator = cls->allocator() ? cls->allocator() : &ScriptObject::allocator;
  const Object instance = OSTREL_TRY(allocator(cx, class_object.ptr));
  const gc::Gc<VTable> vtable = instance->vtable();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (stored_as_is(*vtable, slots[i], args[i])) {
      ScriptObject::set_slot(cx.mc, instance, slots[i], args[i]);
      continue;
    }
    // A failed coercion returns its error, and the partly filled instance is not handed out.
    ScriptObject::set_slot(cx.mc, instance, slots[i],
                           OSTREL_TRY(VTable::coerce_slot_value(cx, vtable, slots[i], args[i])));
  }
  return Value(instance);
}

}  // namespace kestrune::avm2
