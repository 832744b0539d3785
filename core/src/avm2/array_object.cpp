// The Array kind's answers to property access and for-in.
#include "core/avm2/array_object.hpp"

#include <algorithm>

#include "core/avm2/context.hpp"
#include "core/avm2/dynamic_map.hpp"
#include "core/avm2/error_messages.hpp"

namespace kestrune::avm2::array_object {

std::optional<std::uint32_t> index_of_string(AvmString name) {
  // Only the canonical decimal form names an element: "+3" and "03" are
  // plain names, else they would answer for the element 3.
  const wstr::WStr units = name.as_wstr();
  if (units.is_empty() || units[0] == '+' || (units[0] == '0' && units.len() > 1)) return std::nullopt;
  auto index = DynamicKey::parse_index(units);
  if (!index || *index == 0xFFFF'FFFFu) return std::nullopt;
  return index;
}

std::optional<std::uint32_t> index_of_name(const Multiname& name) {
  if (!name.is_public_plain_name()) return std::nullopt;
  return index_of_string(*name.name());
}

BorrowCell<ArrayStorage>::RefMut storage_mut(Context& cx, ArrayObject array) {
  return array->storage().borrow_mut(cx.mc, array.ptr);
}

bool has_element(ArrayObject array, std::uint64_t index) { return array->storage().borrow()->get(index).has_value(); }

std::optional<Value> get_element(ArrayObject array, std::uint64_t index) {
  return array->storage().borrow()->get(index);
}

Result<void> set_element(Context& cx, ArrayObject array, std::uint64_t index, Value value) {
  auto storage = storage_mut(cx, array);
  if (!storage->get(index)) {
    // A new element is asked of the memory budget as pushes are.
    if (!storage->can_grow(1)) return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
    const ArrayStorage::Growth growth = storage->growth(std::max(index + 1, storage->length()), 1);
    if ((growth.peak > growth.kept && !cx.mc.fits(growth.peak)) || !cx.mc.reserve(growth.kept))
      return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
  }
  storage->set(index, value);
  return {};
}

void delete_element(Context& cx, ArrayObject array, std::uint64_t index) { storage_mut(cx, array)->remove(index); }

std::uint32_t next_enumerant(Context& cx, ArrayObject array, std::uint32_t last) {
  std::uint64_t length = 0;
  {
    auto storage = array->storage().borrow();
    length = storage->length();
    if (auto next = storage->next_present(last))
      return *next + 1 <= 0xFFFF'FFFFu ? static_cast<std::uint32_t>(*next + 1) : 0;
  }
  const std::uint32_t after = last < length ? 0 : static_cast<std::uint32_t>(last - length);
  const std::uint32_t d = ScriptObject::next_index(cx.mc, array, after);
  if (d == 0) return 0;
  // In 64 bits: beside a sparse array near 2^32 long the sum does not fit
  // the enumeration index, and the walk ends instead of wrapping round.
  const std::uint64_t index = length + d;
  return index <= 0xFFFF'FFFFu ? static_cast<std::uint32_t>(index) : 0;
}

Value enumerant_name(Context&, ArrayObject array, std::uint32_t index) {
  if (index == 0) return Value::null();
  const std::uint64_t length = array->storage().borrow()->length();
  if (index <= length) return Value::from_u32(index - 1);
  return ScriptObject::key_at(array, static_cast<std::uint32_t>(index - length));
}

std::optional<bool> element_is_enumerable(ArrayObject array, AvmString name) {
  auto index = index_of_string(name);
  if (index && *index < array->storage().borrow()->length()) return true;
  return std::nullopt;
}

}  // namespace kestrune::avm2::array_object
