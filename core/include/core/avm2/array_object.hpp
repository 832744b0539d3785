#pragma once
// How the properties of an Array reach its element storage: an index name
// (a public plain name in the canonical decimal form of a u32 other than
// 4294967295: no sign, no leading zero)
// reaches the elements; every other name is an ordinary dynamic property.
// Each answer takes the storage borrow for its own step only, never across
// script code.
#include <cstdint>
#include <optional>

#include "core/avm2/error.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::array_object {

// The element index a name reaches, if it is an index name.
std::optional<std::uint32_t> index_of_name(const Multiname& name);
std::optional<std::uint32_t> index_of_string(AvmString name);

bool has_element(ArrayObject array, std::uint64_t index);
std::optional<Value> get_element(ArrayObject array, std::uint64_t index);
// Writes one element; Error #1000 when the storage is at its element cap.
Result<void> set_element(Context& cx, ArrayObject array, std::uint64_t index, Value value);
void delete_element(Context& cx, ArrayObject array, std::uint64_t index);

// For-in over the elements, then the dynamic properties: 1-based indices,
// 0 at the end. An index past the 32-bit range of the enumeration ends it.
std::uint32_t next_enumerant(Context& cx, ArrayObject array, std::uint32_t last);
Value enumerant_name(Context& cx, ArrayObject array, std::uint32_t index);
// Whether an index name below the length (hole or not), else none: the
// dynamic flag decides.
std::optional<bool> element_is_enumerable(ArrayObject array, AvmString name);

// The array's storage, borrowed for writing.
BorrowCell<ArrayStorage>::RefMut storage_mut(Context& cx, ArrayObject array);

}  // namespace kestrune::avm2::array_object
