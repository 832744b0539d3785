// Vector natives: length and the fixed flag, the stack and queue methods,
// splice, slice and reverse, and the conversion call.
#include "core/avm2/globals/vector.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/avm2/array_iter.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/array.hpp"
#include "core/avm2/globals/args.hpp"

namespace kestrune::avm2::globals::vector {

namespace {

// Every value coerced to the receiver's element class, before anything is
// stored; the first failure ends the native with the vector unchanged.
Result<std::vector<Value>> coerce_all(Context& cx, VectorObject v, std::span<const Value> values) {
  // Coercion can run script code that changes the vector, so callers have to read its length and
  // fixed flag after this returns.
  std::vector<Value> out;
  out.reserve(values.size());
  for (const Value& value : values) out.push_back(OSTREL_TRY(vector_object::coerce_element(cx, v, value)));
  return out;
}

// The empty-vector answer of pop and shift: int 0 for the numeric classes,
// undefined for the others.
Value empty_answer(const VectorStorage& storage) {
  return storage.default_element().is_null() ? Value() : storage.default_element();
}

Result<std::uint64_t> resolved_index(Context& cx, const Value& v, std::uint64_t length) {
  return vector_index::resolve(OSTREL_TRY(index_arg(cx, v)), length);
}

}  // namespace

Error fixed_error(Context& cx) { return error::make_error(cx, ErrorId::FixedVectorLength); }

static bool vector_has_room(Context& cx, const VectorStorage& storage, std::uint64_t extra) {
  // The permitted length is tested first, so an impossible one is not put to the memory
  // accounting. can_grow takes the added count, growth_bytes the new total.
  return storage.can_grow(extra) && cx.mc.reserve(storage.growth_bytes(storage.length() + extra));
}

Result<void> check_growth(Context& cx, const VectorStorage& storage, std::uint64_t extra) {
  if (!vector_has_room(cx, storage, extra)) return std::unexpected(array::out_of_memory(cx));
  return {};
}

Result<std::int32_t> index_arg(Context& cx, const Value& v) {
  // An integer is taken as it is; other values go through a number coercion, which can fail and
  // end the native.
  if (v.is_integer()) return v.as_integer();
  return vector_index::to_i32(OSTREL_TRY(v.as_f64(cx)));
}

Result<Value> get_length(Context&, Value receiver, std::span<const Value>) {
  const auto v = VectorObject::from(receiver);
  // A receiver that is no vector gives undefined, not an error. The other natives on a vector
  // receiver do the same.
  if (!v) return Value();
  return array::index_value(v->length());
}

Result<Value> set_length(Context& cx, Value receiver, std::span<const Value> args) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  // The coercion may run script code, so it has to finish before the storage is borrowed and its
  // flag read.
  const std::uint32_t n = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
  bool fixed = false;
  {
    auto storage = v->storage_mut(cx);
    // The flag is copied out because it chooses the error after the block, when the borrow has
    // ended.
    fixed = storage->is_fixed();
    // A length over the maximum and a refused reservation both end as out of memory. Shrinking
    // takes this path too.
    if (!fixed && n <= VectorStorage::kMaxLength && cx.mc.reserve(storage->growth_bytes(n))) {
      storage->resize(n);
      return Value();
    }
  }
  return std::unexpected(fixed ? fixed_error(cx) : array::out_of_memory(cx));
}

Result<Value> get_fixed(Context&, Value receiver, std::span<const Value>) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  return Value(v->storage_ref()->is_fixed());
}

Result<Value> set_fixed(Context& cx, Value receiver, std::span<const Value> args) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  v->storage_mut(cx)->set_fixed(arg(args, 0).coerce_to_boolean());
  return Value();
}

Result<Value> push(Context& cx, Value receiver, std::span<const Value> args) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  // This test comes before any coercion, so pushing to a fixed vector runs no script code. Even a
  // push without arguments fails here.
  if (v->storage_ref()->is_fixed()) return std::unexpected(fixed_error(cx));
  if (args.size() == 1) {
    // The common case, without a temporary list.
    const Value value = OSTREL_TRY(vector_object::coerce_element(cx, *v, args[0]));
    bool fixed = false;
    {
      auto storage = v->storage_mut(cx);
      // The flag is read a second time, because the coercion since the first test may have changed
      // it.
      fixed = storage->is_fixed();
      if (!fixed && vector_has_room(cx, *storage, 1)) {
        storage->push(value);
        return array::index_value(storage->length());
      }
    }
    return std::unexpected(fixed ? fixed_error(cx) : array::out_of_memory(cx));
  }
  // Reached with no argument or with at least two. With none the list is empty, and the answer is
  // the current length.
  const std::vector<Value> values = OSTREL_TRY(coerce_all(cx, *v, args));
  // A coercion may have run script code that fixed the vector.
  if (v->storage_ref()->is_fixed() && !values.empty()) return std::unexpected(fixed_error(cx));
  // Room for the whole list is checked at once, so the vector is not left with just a part of the
  // arguments.
  OSTREL_TRY(check_growth(cx, *v->storage_ref(), values.size()));
  auto storage = v->storage_mut(cx);
  for (const Value& value : values) storage->push(value);
  return array::index_value(storage->length());
}

Result<Value> unshift(Context& cx, Value receiver, std::span<const Value> args) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  const std::vector<Value> values = OSTREL_TRY(coerce_all(cx, *v, args));
  // Unlike push, this tests the flag only after the coercions, so a failed coercion is reported
  // first. A call without arguments succeeds even on a fixed vector.
  if (v->storage_ref()->is_fixed() && !values.empty()) return std::unexpected(fixed_error(cx));
  OSTREL_TRY(check_growth(cx, *v->storage_ref(), values.size()));
  auto storage = v->storage_mut(cx);
  // Inserting the list in one step keeps the order of the arguments: unshift(1, 2) on [3] gives
  // [1, 2, 3].
  storage->splice(0, 0, values);
  return array::index_value(storage->length());
}

Result<Value> pop(Context& cx, Value receiver, std::span<const Value>) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  if (v->storage_ref()->is_fixed()) return std::unexpected(fixed_error(cx));
  auto storage = v->storage_mut(cx);
  // An empty vector is no error. The fallback is computed in either case, but it reads just the
  // default element.
  return storage->pop().value_or(empty_answer(*storage));
}

Result<Value> shift(Context& cx, Value receiver, std::span<const Value>) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  if (v->storage_ref()->is_fixed()) return std::unexpected(fixed_error(cx));
  auto storage = v->storage_mut(cx);
  return storage->shift().value_or(empty_answer(*storage));
}

Result<Value> insert_at(Context& cx, Value receiver, std::span<const Value> args) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  // The value is coerced first, then the flag is tested, then the index is coerced. When several
  // of them would fail, the first in this order is the error reported.
  const Value value = OSTREL_TRY(vector_object::coerce_element(cx, *v, arg(args, 1)));
  if (v->storage_ref()->is_fixed()) return std::unexpected(fixed_error(cx));
  const std::int32_t index = OSTREL_TRY(index_arg(cx, arg(args, 0)));
  OSTREL_TRY(check_growth(cx, *v->storage_ref(), 1));
  auto storage = v->storage_mut(cx);
  // The index is resolved against the length at this moment, since either coercion above may have
  // changed it.
  storage->insert(vector_index::resolve(index, storage->length()), value);
  return Value();
}

Result<Value> remove_at(Context& cx, Value receiver, std::span<const Value> args) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  if (v->storage_ref()->is_fixed()) return std::unexpected(fixed_error(cx));
  const Value given = arg(args, 0);
  // The index stays a double, so a large number such as 5e9 is found out of range instead of being
  // wrapped to 32 bits.
  double index = 0;
  if (given.is_integer()) {
    index = given.as_integer();
  } else {
    const double x = OSTREL_TRY(given.as_f64(cx));
    // NaN and the infinities count as 0.
    index = std::isfinite(x) ? std::trunc(x) : 0;
  }
  const std::uint64_t length = v->length();
  // A negative index counts from the end and stops at 0: with three elements, -1 names index 2 and
  // -5 names index 0.
  if (index < 0) index = std::max(0.0, index + static_cast<double>(length));
  // In an empty vector index 0 is already out of range, so removal fails whatever the argument.
  if (index >= static_cast<double>(length))
    return std::unexpected(error_messages::make_error_1125(cx, index, static_cast<std::uint32_t>(length)));
  return v->storage_mut(cx)->remove(static_cast<std::uint64_t>(index));
}

Result<Value> splice(Context& cx, Value receiver, std::span<const Value> args) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  // start and end are worked out from this one reading of the length, although the coercions that
  // follow may change the vector.
  const std::uint64_t length = v->length();
  const std::uint64_t start = OSTREL_TRY(resolved_index(cx, arg(args, 0), length));
  const std::int32_t count = OSTREL_TRY(index_arg(cx, arg(args, 1)));
  std::uint64_t end = 0;
  // A count of 0 or more is added in 64 bits and cannot wrap. A negative one sets the end from the
  // back: with length 5, a count of -1 gives end 4.
  if (count >= 0) {
    end = start + static_cast<std::uint64_t>(count);
  } else {
    const std::int64_t from_end = static_cast<std::int64_t>(length) + count;
    end = from_end < 0 ? 0 : static_cast<std::uint64_t>(from_end);
  }
  // This keeps end between start and the length, so an end before start removes nothing. With
  // length 5, start 3 and count 10, end falls from 13 to 5. The inner max keeps the upper bound
  // from dropping below the lower one, which std::clamp requires.
  end = std::clamp(end, start, std::max(start, length));
  // With fewer than three arguments the span is empty, and the call just removes.
  const std::vector<Value> items = OSTREL_TRY(
      coerce_all(cx, *v, args.size() > 2 ? args.subspan(2) : args.subspan(args.size())));
  std::optional<VectorStorage> result;
  {
    auto storage = v->storage_mut(cx);
    // A coercion may have shortened the vector: the range is cut to what is left.
    const std::uint64_t now = storage->length();
    const std::uint64_t lo = std::min(start, now);
    const std::uint64_t hi = std::min(end, now);
    // hi - lo elements leave and items.size() arrive. Growth is asked for only when more arrive
    // than leave, and testing that first keeps the unsigned subtraction from wrapping.
    if (items.size() <= hi - lo || storage->can_grow(items.size() - (hi - lo))) {
      result.emplace(storage->value_type(), storage->default_element());
      // The storage's splice hands back the removed elements, and they become the content of the
      // new vector, which has the same element type.
      result->replace(storage->splice(lo, hi, items));
    }
  }
  if (!result) return std::unexpected(array::out_of_memory(cx));
  return Value(Object(VectorObject::from_vector(cx, std::move(*result))));
}

Result<Value> slice(Context& cx, Value receiver, std::span<const Value> args) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  const std::uint64_t length = v->length();
  const std::uint64_t start = OSTREL_TRY(resolved_index(cx, arg(args, 0), length));
  // A missing end is replaced by the largest int32, which stands for the end of the vector.
  const std::uint64_t end = OSTREL_TRY(resolved_index(cx, args.size() > 1 ? args[1] : Value(2147483647.0), length));
  std::optional<VectorStorage> result;
  {
    auto storage = v->storage_ref();
    // The result takes its element type and default from the receiver; its fixed flag is not
    // passed on here.
    result.emplace(storage->value_type(), storage->default_element());
    result->replace(storage->slice(start, end));
  }
  return Value(Object(VectorObject::from_vector(cx, std::move(*result))));
}

Result<Value> reverse(Context& cx, Value receiver, std::span<const Value>) {
  const auto v = VectorObject::from(receiver);
  if (!v) return Value();
  // The order changes in place and the length does not, so the fixed flag is not consulted. The
  // receiver itself is returned, not a copy.
  v->storage_mut(cx)->reverse();
  return receiver;
}

Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args) {
  const auto class_object = ClassObject::from(receiver);
  if (!class_object) base::fatal("A vector conversion runs on a class object");
  const gc::Gc<Class> cls = (*class_object)->inner_class();
  if (args.size() != 1) {
    const error_messages::ErrorArg count[] = {static_cast<std::int64_t>(args.size())};
    return std::unexpected(error::make_error_with(cx, ErrorId::CoercionArgumentCount, count));
  }
  const Value& given = args[0];
  if (!given.is_object()) return std::unexpected(error_messages::make_error_1034(cx, given, cls));
  // An object of exactly this class is returned as it is, without a copy. Changes through the
  // result therefore show in the original.
  if (given.as_object()->instance_class().get() == cls.get()) return given;
  const AvmString length_name = cx.common().str_length();
  // The length is read twice, here as a signed hint for the reservation and below as the unsigned
  // bound of the loop, so a script getter runs twice.
  const std::int32_t hint = OSTREL_TRY(
      OSTREL_TRY(given.get_property(cx.public_name(length_name), cx)).coerce_to_i32(cx));
  if (hint > 0 && static_cast<std::uint64_t>(hint) > VectorStorage::kMaxLength)
    return std::unexpected(array::out_of_memory(cx));
  const auto& param = cls->param();
  // A class with no parameter and one whose parameter is `*` both give storage without an element
  // class.
  VectorStorage out = VectorStorage::of_type(param ? *param : std::nullopt);
  // The hint is only a hint: a hostile length claims no memory up front.
  constexpr std::int32_t kMaxReserve = 1 << 16;
  // A hint of 1000000 reserves 65536 places, and the rest is added as elements arrive.
  if (hint > 0) out.reserve(static_cast<std::uint64_t>(std::min(hint, kMaxReserve)));
  const std::uint32_t end = OSTREL_TRY(
      OSTREL_TRY(given.get_property(cx.public_name(length_name), cx)).coerce_to_u32(cx));
  ArrayIter iter(given.as_object(), 0, end);
  for (;;) {
    auto step = OSTREL_TRY(iter.next(cx));
    if (!step) break;
    // Room is checked for each element, because the reservation above may cover just a part of
    // them.
    OSTREL_TRY(check_growth(cx, out, 1));
    // Elements are coerced to the type of the new storage. If one fails, the partly filled storage
    // is dropped and no vector object is made.
    out.push(OSTREL_TRY(vector_object::coerce_element(cx, out, step->second)));
  }
  return Value(Object(VectorObject::from_vector(cx, std::move(out))));
}

}  // namespace kestrune::avm2::globals::vector
