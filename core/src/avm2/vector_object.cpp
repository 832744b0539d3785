// The Vector kind's answers to property access and for-in.
#include "core/avm2/vector_object.hpp"

#include <cmath>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/system_classes.hpp"

namespace kestrune::avm2 {

using error_messages::ReferenceErrorKind;

// The elements live in the storage, outside what the base class knows, so without the second call
// the collector would not reach them from here.
void VectorObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  storage_.trace(tracer);
}

Result<Object> VectorObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  const auto& param = class_object->inner_class()->param();
  // The parameter is optional twice over. A class without one and a class whose parameter is empty
  // both yield no value type, which coerce_element treats as Object.
  const std::optional<gc::Gc<Class>> type = param ? *param : std::nullopt;
  return Object(
      VectorObject(ScriptObject::instance_record<VectorObjectData>(cx.mc, class_object, VectorStorage::of_type(type))));
}

VectorObject VectorObject::from_vector(Context& cx, VectorStorage storage) {
  // The class is derived from the storage's value type, so this has to happen before the storage
  // is moved into the record.
  const ClassObject cls = ClassObject::parametrize(cx, cx.avm2.classes().generic_vector, storage.value_type(),
                                                   ScopeChain());
  return VectorObject(ScriptObject::instance_record<VectorObjectData>(cx.mc, cls.ptr, std::move(storage)));
}

// The guard is an exclusive borrow. Let it end before running anything that may touch the same
// vector, script code included.
BorrowCell<VectorStorage>::RefMut VectorObject::storage_mut(Context& cx) const {
  return (*this)->storage().borrow_mut(cx.mc, ptr);
}

namespace vector_object {

namespace {

Error out_of_range(Context& cx, double index, std::uint64_t length) {
  return error_messages::make_error_1125(cx, index, static_cast<std::uint32_t>(length));
}

}  // namespace

std::uint8_t running_swf_version(const Context& cx) { return calling_swf_version(cx.avm2); }

// Sorts a name into three cases: "3" is Exact 3, "1.5" and "-1" are Inexact and keep their number
// for error messages, and "foo" is Ordinary.
NameIndex index_of_name(const Multiname& name) {
  if (!name.is_public_plain_name()) return {NameIndex::Kind::Ordinary};
  const auto parsed = name.name()->as_wstr().parse_f64();
  if (!parsed) return {NameIndex::Kind::Ordinary};
  const double n = *parsed;
  // Clamping limits Exact to 0 through 4294967295, so the later casts to an integer are in range.
  // For -1 this gives 0, which differs from n and makes the name Inexact.
  const double exact = std::trunc(std::clamp(n, 0.0, 4294967295.0));
  if (n == exact) return {NameIndex::Kind::Exact, exact};
  return {NameIndex::Kind::Inexact, n};
}

bool has_own_property(Context&, VectorObject v, const Multiname& name) {
  const NameIndex index = index_of_name(name);
  switch (index.kind) {
    case NameIndex::Kind::Exact: return index.number < static_cast<double>(v.length());
    case NameIndex::Kind::Inexact: return false;
    case NameIndex::Kind::Ordinary: break;
  }
  // Only Ordinary names get here. Attribute names skip the class traits and are looked up among
  // the dynamic properties alone.
  if (!name.is_attribute() && v->vtable()->get_trait(name)) return true;
  return ScriptObject::has_own_dynamic_property(v, name);
}

Result<Value> get_property_local(Context& cx, VectorObject v, const Multiname& name) {
  const NameIndex index = index_of_name(name);
  if (index.kind == NameIndex::Kind::Exact) {
    if (auto element = get_index_property(v, static_cast<std::uint64_t>(index.number))) return *element;
    // A missing element is an error at once; the prototype chain is not searched for numeric
    // names.
    return std::unexpected(out_of_range(cx, index.number, v.length()));
  }
  if (index.kind == NameIndex::Kind::Inexact) {
    // From version 11 on, an Inexact number is a range error. In older movies a positive one such
    // as 1.5 is a missing property, while -1 falls through to the dynamic lookup below.
    if (running_swf_version(cx) >= 11) return std::unexpected(out_of_range(cx, index.number, v.length()));
    if (index.number > 0)
      return std::unexpected(
          error_messages::make_reference_error(cx, ReferenceErrorKind::PropertyNotFound, name, v->instance_class()));
  }
  auto found = OSTREL_TRY(
      ScriptObject::get_dynamic_by_multiname(cx, name, Object(v), v->prototype(), v->instance_class()));
  if (found) return *found;
  return std::unexpected(
      error_messages::make_reference_error(cx, ReferenceErrorKind::PropertyNotFound, name, v->instance_class()));
}

Result<void> set_property_local(Context& cx, VectorObject v, const Multiname& name, Value value) {
  const NameIndex index = index_of_name(name);
  // Vectors take no new named properties, so Ordinary names are refused here; older movies get the
  // same error for Inexact numbers.
  if (index.kind == NameIndex::Kind::Ordinary ||
      (index.kind == NameIndex::Kind::Inexact && running_swf_version(cx) <= 10))
    return std::unexpected(
        error_messages::make_reference_error(cx, ReferenceErrorKind::CreateProperty, name, v->instance_class()));
  if (index.kind == NameIndex::Kind::Inexact) return std::unexpected(out_of_range(cx, index.number, v.length()));
  return set_index_property(cx, v, static_cast<std::uint64_t>(index.number), value);
}

std::optional<Value> get_index_property(VectorObject v, std::uint64_t index) { return v.storage_ref()->get(index); }

Result<Value> coerce_element(Context& cx, const VectorStorage& storage, const Value& value) {
  const gc::Gc<Class> target = storage.value_type() ? *storage.value_type() : cx.avm2.class_defs().object;
  const Value coerced = OSTREL_TRY(value.coerce_to_type(cx, target));
  // Null and undefined are replaced after the coercion, so a result that only then became null
  // also turns into the default element.
  return coerced.is_null_or_undefined() ? storage.default_element() : coerced;
}

Result<Value> coerce_element(Context& cx, VectorObject v, const Value& value) {
  // The storage's type and default are copied out: the coercion may run
  // script code that touches this vector.
  std::optional<gc::Gc<Class>> type;
  Value default_element;
  {
    auto storage = v.storage_ref();
    type = storage->value_type();
    default_element = storage->default_element();
  }
  // The temporary storage carries just the type and the default, so no borrow of the vector is
  // held while the coercion runs.
  return coerce_element(cx, VectorStorage(type, default_element), value);
}

Result<void> set_index_property(Context& cx, VectorObject v, std::uint64_t index, Value value) {
  // Coercion comes before the mutable borrow, and the length is read after it, since script code
  // may have resized the vector in between.
  const Value stored = OSTREL_TRY(coerce_element(cx, v, value));
  enum class Outcome : std::uint8_t { Stored, Full, OutOfRange } outcome = Outcome::Stored;
  std::uint64_t length = 0;
  {
    auto storage = v.storage_mut(cx);
    length = storage->length();
    // Writing one past the end appends. With length 3, index 3 grows the vector and index 4 is out
    // of range; on a fixed vector index 3 goes to set instead.
    if (index == length && !storage->is_fixed()) {
      if (storage->can_grow(1)) storage->push(stored);
      else outcome = Outcome::Full;
    } else if (!storage->set(index, stored)) {
      outcome = Outcome::OutOfRange;
    }
  }
  // Errors are built once the borrow has ended: building one runs script code.
  if (outcome == Outcome::Stored) return {};
  if (outcome == Outcome::Full) return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
  return std::unexpected(out_of_range(cx, static_cast<double>(index), length));
}

// Enumerants count from 1 because 0 both starts and ends the loop: a vector of length 2 yields 1,
// 2, then 0.
std::uint32_t next_enumerant(VectorObject v, std::uint32_t last) { return last < v.length() ? last + 1 : 0; }

Value enumerant_name(VectorObject v, std::uint32_t index) {
  // Checked against the current length, as the vector may have shrunk since the enumerant was
  // handed out.
  if (index == 0 || index > v.length()) return Value::null();
  return Value::from_u32(index - 1);
}

}  // namespace vector_object

}  // namespace kestrune::avm2
