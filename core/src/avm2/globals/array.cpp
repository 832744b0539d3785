// Array natives: construction, length, the stack and queue methods, and the
// index walks. Walks read the storage afresh for every index, against the
// length taken at the start, and count each step against the time limit.
#include "core/avm2/globals/array.hpp"

#include <cmath>
#include <string>

#include "core/avm2/array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/stack.hpp"
#include "core/avm2/tobject.hpp"
#include "core/avm2/globals/args.hpp"

namespace kestrune::avm2::globals::array {

namespace {

std::uint64_t length_of(ArrayObject array) { return array->storage().borrow()->length(); }

// ToNumber of a start or end argument made an index against `length`: a
// negative x counts from the end, NaN is 0, the result is within 0..length.
Result<std::uint64_t> relative_index(Context& cx, const Value& v, std::uint64_t length) {
  const double x = OSTREL_TRY(v.as_f64(cx));
  if (std::isnan(x)) return std::uint64_t{0};
  const double t = std::trunc(x);
  const double len = static_cast<double>(length);
  if (t < 0) return t + len <= 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(t + len);
  return t >= len ? length : static_cast<std::uint64_t>(t);
}

Result<void> check_growth(Context& cx, const ArrayStorage& storage, std::uint64_t extra) {
  // The storage's growth is asked of the memory budget: the dense slots it
  // grows to (beside the old ones while they move), or the nodes of a
  // sparse one.
  if (!storage.can_grow(extra)) return std::unexpected(out_of_memory(cx));
  const std::uint64_t length = storage.length();
  const ArrayStorage::Growth growth =
      storage.growth(extra <= ArrayStorage::kMaxLength - length ? length + extra : ArrayStorage::kMaxLength, extra);
  if ((growth.peak > growth.kept && !cx.mc.fits(growth.peak)) || !cx.mc.reserve(growth.kept))
    return std::unexpected(out_of_memory(cx));
  if (extra > ArrayStorage::kMaxLength - storage.length())
    return std::unexpected(error_messages::make_error_1005(cx, static_cast<double>(storage.length())));
  return {};
}

Result<Value> splice_storage(Context& cx, ArrayObject array, std::span<const Value> args) {
  if (args.empty()) return Value();
  const std::uint64_t length = length_of(array);
  const std::uint64_t start = OSTREL_TRY(relative_index(cx, args[0], length));
  // Without a count the length is the count, through ToInt32 as well.
  const std::int32_t n = OSTREL_TRY((args.size() > 1 ? args[1] : index_value(length)).coerce_to_i32(cx));
  const std::uint64_t count = n < 0 ? 0 : static_cast<std::uint64_t>(n);
  // Holes from the start on become real elements first.
  for (std::uint64_t i = start; i < length; ++i) {
    OSTREL_TRY(poll_time_limit(cx));
    const Value v = OSTREL_TRY(element_at(cx, array, i));
    OSTREL_TRY(array_object::set_element(cx, array, i, v));
  }
  const std::span<const Value> items = args.size() > 2 ? args.subspan(2) : std::span<const Value>();
  auto storage = array_object::storage_mut(cx, array);
  OSTREL_TRY(check_growth(cx, *storage, items.size()));
  ArrayStorage removed = storage->splice(std::min(start, storage->length()), count, items);
  return Value(Object(ArrayObject::from_storage(cx, std::move(removed))));
}

// Strict-equality search of every index in the given order.
template <class Indices>
Result<Value> search(Context& cx, ArrayObject array, const Value& wanted, Indices&& matches, bool backwards) {
  const std::uint64_t length = length_of(array);
  for (std::uint64_t n = 0; n < length; ++n) {
    OSTREL_TRY(poll_time_limit(cx));
    const std::uint64_t i = backwards ? length - 1 - n : n;
    const Value v = OSTREL_TRY(element_at(cx, array, i));
    if (matches(i) && v.strict_equals(wanted)) return index_value(i);
  }
  return Value(std::int32_t{-1});
}

std::int64_t search_from(std::int32_t from, std::uint64_t length) {
  if (from >= 0) return from;
  const std::int64_t f = static_cast<std::int64_t>(length) + from;
  return f < 0 ? 0 : f;
}

}  // namespace

Value index_value(std::uint64_t n) {
  return n < 0x8000'0000u ? Value(static_cast<std::int32_t>(n)) : Value(static_cast<double>(n));
}

Error out_of_memory(Context& cx) { return error::make_error(cx, ErrorId::OutOfMemory); }

Result<void> poll_time_limit(Context& cx) {
  if (cx.avm2.time_limit.expired(cx.mc)) [[unlikely]]
    return std::unexpected(Error::internal_from_str(cx.avm2.time_limit.stop_message(cx.mc)));
  return {};
}

namespace {

// What a hole reads as when every object up the chain is a plain object or
// an array of the engine's own Object and Array classes (as every array's
// chain is unless a script changed it): their index properties are their
// elements and their index keys, so the lookup needs no name for the hole.
// None when some object on the chain may answer otherwise (a getter, a
// proxy, a class of the movie's): that chain is asked by name.
std::optional<Value> hole_by_index(Context& cx, ArrayObject array, std::uint64_t index) {
  if (index >= 0xFFFF'FFFFu) return std::nullopt;
  const gc::Gc<VTable> plain = cx.avm2.classes().object->instance_vtable();
  const gc::Gc<VTable> listed = cx.avm2.classes().array->instance_vtable();
  for (std::optional<Object> p = array->prototype(); p; p = (*p)->prototype()) {
    const gc::Gc<VTable> vtable = (*p)->vtable();
    if (p->kind() == ObjectKind::ArrayObject && vtable == listed) {
      if (auto element = array_object::get_element(*ArrayObject::from(*p), index)) return *element;
    } else if (p->kind() != ObjectKind::ScriptObject || vtable != plain) {
      return std::nullopt;
    }
    if (const Value* v = (*p)->dynamic_values().borrow()->get(DynamicKey::index(static_cast<std::uint32_t>(index))))
      return *v;
  }
  return Value();
}

}  // namespace

Result<Value> resolve_array_hole(Context& cx, ArrayObject array, std::uint64_t index, std::optional<Value> slot) {
  if (slot) return *slot;
  if (auto found = hole_by_index(cx, array, index)) return *found;
  const std::optional<Object> proto = array->prototype();
  if (!proto) return Value();
  const AvmString name = AvmString::new_utf8(cx.mc, std::to_string(index));
  return Value(*proto).get_property(cx.public_name(name), cx);
}

Result<Value> element_at(Context& cx, ArrayObject array, std::uint64_t index) {
  return resolve_array_hole(cx, array, index, array_object::get_element(array, index));
}

Result<Value> _init(Context& cx, Value receiver, std::span<const Value> args) {
  const auto array = ArrayObject::from(receiver);
  const auto list = ArrayObject::from(arg(args, 0));
  if (!array || !list) return Value();
  ArrayStorage given = *(*list)->storage().borrow();
  if (given.length() == 0) return Value();
  if (given.length() == 1) {
    const Value n = *given.get(0);
    if (n.is_numeric()) {
      const double x = n.is_integer() ? n.as_integer() : n.as_number();
      // Lengths stop at 2^53, where a Number stops counting exactly.
      if (!(x >= 0) || std::trunc(x) != x || x > static_cast<double>(ArrayStorage::kMaxLength))
        return std::unexpected(error_messages::make_error_1005(cx, x));
      array_object::storage_mut(cx, *array)->set_length(static_cast<std::uint64_t>(x));
      return Value();
    }
  }
  *array_object::storage_mut(cx, *array) = std::move(given);
  return Value();
}

Result<Value> get_length(Context&, Value receiver, std::span<const Value>) {
  const auto array = ArrayObject::from(receiver);
  if (!array) return Value();
  return index_value(length_of(*array));
}

Result<Value> set_length(Context& cx, Value receiver, std::span<const Value> args) {
  const auto array = ArrayObject::from(receiver);
  if (!array) return Value();
  const std::uint32_t n = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
  array_object::storage_mut(cx, *array)->set_length(n);
  return Value();
}

Result<Value> push(Context& cx, Value receiver, std::span<const Value> args) {
  const auto array = ArrayObject::from(receiver);
  if (!array) return Value();
  auto storage = array_object::storage_mut(cx, *array);
  OSTREL_TRY(check_growth(cx, *storage, args.size()));
  for (const Value& v : args) storage->push(v);
  return index_value(storage->length());
}

Result<Value> pop(Context& cx, Value receiver, std::span<const Value>) {
  const auto array = ArrayObject::from(receiver);
  if (!array) return Value();
  return array_object::storage_mut(cx, *array)->pop();
}

Result<Value> shift(Context& cx, Value receiver, std::span<const Value>) {
  const auto array = ArrayObject::from(receiver);
  if (!array) return Value();
  return array_object::storage_mut(cx, *array)->shift().value_or(Value());
}

Result<Value> unshift(Context& cx, Value receiver, std::span<const Value> args) {
  const auto array = ArrayObject::from(receiver);
  if (!array) return Value();
  auto storage = array_object::storage_mut(cx, *array);
  OSTREL_TRY(check_growth(cx, *storage, args.size()));
  for (std::size_t i = args.size(); i > 0; --i) storage->unshift(args[i - 1]);
  return index_value(storage->length());
}

Result<Value> insert_at(Context& cx, Value receiver, std::span<const Value> args) {
  const auto array = ArrayObject::from(receiver);
  if (!array) return Value();
  const Value spliced[] = {arg(args, 0), Value(std::int32_t{0}), arg(args, 1)};
  return splice_storage(cx, *array, spliced);
}

Result<Value> remove_at(Context& cx, Value receiver, std::span<const Value> args) {
  const auto array = ArrayObject::from(receiver);
  if (!array) return Value();
  const std::int32_t index = OSTREL_TRY(arg(args, 0).coerce_to_i32(cx));
  return array_object::storage_mut(cx, *array)->remove_at(index).value_or(Value());
}

Result<Value> reverse(Context& cx, Value receiver, std::span<const Value>) {
  const auto array = ArrayObject::from(receiver);
  if (!array) return Value();
  ArrayStorage reversed;
  {
    auto storage = (*array)->storage().borrow();
    // Trailing holes stay at the end; the holes between elements go over in runs.
    std::uint64_t i = storage->end_of_present();
    while (i > 0) {
      const std::uint64_t present = *storage->prev_present(i);
      reversed.push_holes(i - 1 - present);
      reversed.push(*storage->get(present));
      i = present;
    }
    reversed.set_length(storage->length());
  }
  *array_object::storage_mut(cx, *array) = std::move(reversed);
  return receiver;
}

Result<Value> concat(Context& cx, Value receiver, std::span<const Value> args) {
  ArrayStorage out;
  if (const auto array = ArrayObject::from(receiver)) out = *(*array)->storage().borrow();
  for (const Value& v : args) {
    if (const auto other = ArrayObject::from(v)) {
      auto source = (*other)->storage().borrow();
      OSTREL_TRY(check_growth(cx, out, source->element_count()));
      if (source->length() > ArrayStorage::kMaxLength - out.length())
        return std::unexpected(error_messages::make_error_1005(cx, static_cast<double>(out.length())));
      out.append_storage(*source);
      continue;
    }
    OSTREL_TRY(check_growth(cx, out, 1));
    out.push(v);
  }
  return Value(Object(ArrayObject::from_storage(cx, std::move(out))));
}

Result<Value> join(Context& cx, Value receiver, std::span<const Value> args) {
  const auto array = ArrayObject::from(receiver);
  if (!array) return Value();
  const Value sep = arg(args, 0);
  const AvmString separator = sep.is_undefined() ? cx.common().ascii_char(',') : OSTREL_TRY(sep.coerce_to_string(cx));
  const std::uint64_t length = length_of(*array);
  wstr::WString out;
  for (std::uint64_t i = 0; i < length; ++i) {
    OSTREL_TRY(poll_time_limit(cx));
    const Value v = OSTREL_TRY(element_at(cx, *array, i));
    const AvmString text = v.is_null_or_undefined() ? cx.common().empty_string() : OSTREL_TRY(v.coerce_to_string(cx));
    const std::uint64_t added = std::uint64_t{text.as_wstr().len()} + (i > 0 ? separator.as_wstr().len() : 0);
    if (out.len() + added > wstr::WStr::MAX_LEN) return std::unexpected(out_of_memory(cx));
    // The text grows outside the arena until it is made a string: it is
    // asked of the memory budget as it grows (two bytes a unit, as a wide
    // string takes), so a join of a billion holes stops there.
    if (!cx.mc.fits(static_cast<std::size_t>(out.len() + added) * 2)) return std::unexpected(out_of_memory(cx));
    if (i > 0) out.push_str(separator.as_wstr());
    out.push_str(text.as_wstr());
  }
  return Value(AvmString::from_wstring(cx.mc, std::move(out)));
}

Result<Value> slice(Context& cx, Value receiver, std::span<const Value> args) {
  const auto array = ArrayObject::from(receiver);
  if (!array) return Value();
  const std::uint64_t length = length_of(*array);
  const std::uint64_t start = OSTREL_TRY(
      relative_index(cx, args.size() > 0 ? args[0] : Value(std::int32_t{0}), length));
  const std::uint64_t end = OSTREL_TRY(relative_index(cx, args.size() > 1 ? args[1] : Value(4294967295.0), length));
  ArrayStorage out;
  for (std::uint64_t i = start; i < end; ++i) {
    OSTREL_TRY(poll_time_limit(cx));
    if (!out.can_grow(1)) return std::unexpected(out_of_memory(cx));
    out.push(OSTREL_TRY(element_at(cx, *array, i)));
  }
  return Value(Object(ArrayObject::from_storage(cx, std::move(out))));
}

Result<Value> splice(Context& cx, Value receiver, std::span<const Value> args) {
  const auto array = ArrayObject::from(receiver);
  if (!array) return Value();
  return splice_storage(cx, *array, args);
}

Result<Value> _index_of(Context& cx, Value receiver, std::span<const Value> args) {
  const auto array = ArrayObject::from(receiver);
  if (!array) return Value();
  const std::int32_t from_arg = OSTREL_TRY(arg(args, 1).coerce_to_i32(cx));
  const std::int64_t from = search_from(from_arg, length_of(*array));
  return search(
      cx, *array, arg(args, 0), [&](std::uint64_t i) { return static_cast<std::int64_t>(i) >= from; }, false);
}

Result<Value> _last_index_of(Context& cx, Value receiver, std::span<const Value> args) {
  const auto array = ArrayObject::from(receiver);
  if (!array) return Value();
  const std::int32_t from_arg = OSTREL_TRY(arg(args, 1).coerce_to_i32(cx));
  const std::int64_t from = search_from(from_arg, length_of(*array));
  return search(
      cx, *array, arg(args, 0), [&](std::uint64_t i) { return static_cast<std::int64_t>(i) <= from; }, true);
}

Result<Value> init_custom_prototype(Context& cx, Value receiver, std::span<const Value>) {
  const auto class_object = ClassObject::from(receiver);
  if (!class_object) base::fatal("initCustomPrototype runs on a class object");
  const ArrayObject prototype = ArrayObject::for_prototype(cx, *class_object);
  ClassObject::link_prototype(cx, *class_object, prototype);
  // Arrays made by the engine reach the prototype through the definition.
  Class::set_prototype(cx.mc, (*class_object)->inner_class(), prototype);
  return Value();
}

}  // namespace kestrune::avm2::globals::array
