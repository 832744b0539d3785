// Array.sort and Array.sortOn. A sort copies the element values (holes
// resolved), sorts the copy, and only after the whole sort succeeded writes
// the result back; script code run by comparisons may change the array
// freely, the write-back replaces what it did.
#include "core/avm2/globals/array_sort.hpp"

#include <cmath>

#include "core/avm2/array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/array.hpp"

namespace kestrune::avm2::globals::array {

namespace {

// Bits of the options argument, which combine freely: 18 is kNumeric with kDescending. The mask
// 0x1F is the sum of the five bits, so a new option has to widen it too.
constexpr std::uint32_t kCaseInsensitive = 1;
constexpr std::uint32_t kDescending = 2;
constexpr std::uint32_t kUniqueSort = 4;
constexpr std::uint32_t kReturnIndexedArray = 8;
constexpr std::uint32_t kNumeric = 16;
constexpr std::uint32_t kOptionMask = 0x1F;

// Only Less and Greater change places. Equal passes through, so a descending sort still sees ties
// as ties.
Order reversed(Order o) { return o == Order::Less ? Order::Greater : o == Order::Greater ? Order::Less : o; }

Order from_ordering(std::strong_ordering o) { return o < 0 ? Order::Less : o > 0 ? Order::Greater : Order::Equal; }

// An integer keeps its bit pattern, so -1 masks to 31 and turns all five options on. Other values
// go through ToUint32, which may run script and fail.
Result<std::uint32_t> sort_options(Context& cx, const Value& v) {
  const std::uint32_t bits = v.is_integer() ? static_cast<std::uint32_t>(v.as_integer())
                                            : OSTREL_TRY(v.coerce_to_u32(cx));
  return bits & kOptionMask;
}

// Both values are converted anew at every comparison, a before b, so an object's toString may run
// many times in one sort.
Result<Order> compare_strings(Context& cx, const Value& a, const Value& b, bool ignore_case) {
  const AvmString x = OSTREL_TRY(a.coerce_to_string(cx));
  const AvmString y = OSTREL_TRY(b.coerce_to_string(cx));
  return from_ordering(ignore_case ? x.as_wstr().cmp_ignore_case(y.as_wstr()) : x.as_wstr().cmp(y.as_wstr()));
}

// Numeric or string order by the options (no compare function).
Result<Order> compare_by_options(Context& cx, std::uint32_t options, const Value& a, const Value& b) {
  // kNumeric wins when both bits are set, and kCaseInsensitive then has no effect.
  if (options & kNumeric) return compare_numeric(cx, a, b);
  return compare_strings(cx, a, b, (options & kCaseInsensitive) != 0);
}

// The small-integer form of old movies' numeric order.
std::optional<std::int32_t> small_integer(const Value& v) {
  // The range is -268435456 to 268435455, the integers that still fit 32 bits once multiplied by
  // 8, as compare_numeric does with their difference.
  constexpr std::int32_t kLow = -(1 << 28), kHigh = (1 << 28) - 1;
  std::int32_t i = 0;
  if (v.is_integer()) {
    i = v.as_integer();
  } else if (v.is_number()) {
    const double x = v.as_number();
    // Negative zero compares equal to 0 and would pass as an integer, so it is turned away by its
    // sign bit.
    if (std::isnan(x) || (x == 0 && std::signbit(x))) return std::nullopt;
    // Clamping first keeps the cast defined for huge values. The round trip then refuses what is
    // not a 32-bit integer: 2.5 comes back as 2, and 3000000000 as 2147483647.
    if (static_cast<double>(static_cast<std::int32_t>(std::clamp(x, -2147483648.0, 2147483647.0))) != x)
      return std::nullopt;
    i = static_cast<std::int32_t>(x);
  } else {
    return std::nullopt;
  }
  if (i < kLow || i > kHigh) return std::nullopt;
  return i;
}

// One element of Array.sort and sortOn: its index before sorting and its value.
using Element = std::pair<std::uint64_t, Value>;

// State of one sort, handed to every comparison. The comparisons write only all_distinct. sortOn
// leaves compare_function empty and options at 0, and works from the two lists instead.
struct SortContext {
  Context& cx;
  Value receiver;
  std::optional<Value> compare_function;
  std::uint32_t options = 0;
  // Starts true and is cleared by the first tie, after which nothing sets it again. run_sort reads
  // it only when kUniqueSort is asked for.
  bool all_distinct = true;
  // sortOn only.
  std::vector<AvmString> fields{};
  // Parallel to fields and indexed without a check, so it must be at least as long as fields
  // before the sort starts.
  std::vector<std::uint32_t> field_options{};
};

// Ties in compare_elements and compare_on_fields have to be returned through here. One returned as
// a bare Order::Equal would let a kUniqueSort succeed with duplicates.
Order equal(SortContext& sort) {
  sort.all_distinct = false;
  return Order::Equal;
}

// Undefined sorts last whatever the direction; none when neither is undefined.
std::optional<Order> undefined_rule(SortContext& sort, const Value& a, const Value& b) {
  if (a.is_undefined() && b.is_undefined()) return equal(sort);
  if (a.is_undefined()) return Order::Greater;
  if (b.is_undefined()) return Order::Less;
  return std::nullopt;
}

// With to_int32 the result loses its fraction first, so a compare function returning 0.5 reports a
// tie; without it 0.5 means Greater. NaN is a tie either way.
Result<Order> call_compare_function(Context& cx, const Value& function, const Value& receiver, const Value& a,
                                    const Value& b, bool to_int32) {
  const Value args[] = {a, b};
  const Value result = OSTREL_TRY(function.call(receiver, args, cx));
  if (to_int32) {
    const std::int32_t n = OSTREL_TRY(result.coerce_to_i32(cx));
    return n < 0 ? Order::Less : n > 0 ? Order::Greater : Order::Equal;
  }
  const double n = OSTREL_TRY(result.as_f64(cx));
  return n > 0 ? Order::Greater : n < 0 ? Order::Less : Order::Equal;
}

Result<Order> compare_elements(SortContext& sort, const Element& x, const Element& y) {
  const Value& a = x.second;
  const Value& b = y.second;
  // Settled before the compare function and before the direction is applied, so script is never
  // called with undefined and a descending sort keeps undefined at the end.
  if (auto order = undefined_rule(sort, a, b)) return *order;
  Order order = Order::Equal;
  if (sort.compare_function) {
    const bool to_int32 = calling_swf_version(sort.cx.avm2) <= 12;
    order = OSTREL_TRY(call_compare_function(sort.cx, *sort.compare_function, sort.receiver, a, b, to_int32));
  } else {
    order = OSTREL_TRY(compare_by_options(sort.cx, sort.options, a, b));
  }
  // A compare function that answers 0 counts as finding a duplicate, even for two different
  // values. Its other answers are turned round by kDescending like the built-in orders.
  if (order == Order::Equal) return equal(sort);
  return sort.options & kDescending ? reversed(order) : order;
}

// Compares field by field until one differs; that field alone decides, with its own options and
// direction. With options 16 and 2, the first field sorts by number upwards and the second as text
// downwards.
Result<Order> compare_on_fields(SortContext& sort, const Element& x, const Element& y) {
  Context& cx = sort.cx;
  const Value& a = x.second;
  const Value& b = y.second;
  if (auto order = undefined_rule(sort, a, b)) return *order;
  if (sort.fields.empty()) return equal(sort);
  if (a.is_null()) return std::unexpected(error_messages::make_null_or_undefined_error(cx, a, nullptr));
  if (b.is_null()) {
    // The first field of a is read although its value is dropped: its getter still runs, and a
    // failure there is reported ahead of the null error for b.
    OSTREL_TRY(a.get_public_property(sort.fields[0], cx));
    return std::unexpected(error_messages::make_null_or_undefined_error(cx, b, nullptr));
  }
  for (std::size_t i = 0; i < sort.fields.size(); ++i) {
    const Multiname name = cx.public_name(sort.fields[i]);
    const Value pa = OSTREL_TRY(a.get_property(name, cx));
    const Value pb = OSTREL_TRY(b.get_property(name, cx));
    const Order order = OSTREL_TRY(compare_by_options(cx, sort.field_options[i], pa, pb));
    if (order != Order::Equal) return sort.field_options[i] & kDescending ? reversed(order) : order;
  }
  return equal(sort);
}

// The element values of an Array, holes resolved, from a copy of its
// storage. The copy, the list and the sorted storage written back are asked
// of the budget first, in `memory`, for as long as the sort runs: a sort
// started from a comparison of another sort counts on top of the outer one.
Result<std::optional<std::vector<Element>>> extract_values(Context& cx, const Value& v, gc::WorkingMemory& memory) {
  using Extracted = std::optional<std::vector<Element>>;
  // None means the value is not an Array, which callers keep apart from a failure.
  const auto array = ArrayObject::from(v);
  if (!array) return Extracted();
  {
    const auto borrowed = (*array)->storage().borrow();
    const ArrayStorage& storage = *borrowed;
    // The limit is on the length, not on the elements present, since the list gets an entry for
    // each hole as well.
    if (storage.length() > ArrayStorage::kMaxElements) return std::unexpected(out_of_memory(cx));
    if (!memory.take(static_cast<std::size_t>(storage.element_count()), ArrayStorage::kSparseEntryBytes) ||
        !memory.take(static_cast<std::size_t>(storage.length()), sizeof(Element) + sizeof(Value)))
      return std::unexpected(out_of_memory(cx));
  }
  // Resolving a hole may run a getter that changes the array. The copy fixes the length and the
  // elements for the whole walk; only the prototype chain is still looked up live.
  const ArrayStorage copy = *(*array)->storage().borrow();
  std::vector<Element> out;
  // The reservation stops at 65536 entries; a longer list grows as it is filled, with the time
  // limit polled on the way.
  out.reserve(std::min<std::uint64_t>(copy.length(), 1u << 16));
  for (std::uint64_t i = 0; i < copy.length(); ++i) {
    OSTREL_TRY(poll_time_limit(cx));
    out.emplace_back(i, OSTREL_TRY(resolve_array_hole(cx, *array, i, copy.get(i))));
  }
  return Extracted(std::move(out));
}

// Duplicates under kUniqueSort give 0 and leave the receiver alone. kReturnIndexedArray leaves it
// alone too and returns the old positions in sorted order: 30, 10, 20 sorted by number gives 1, 2,
// 0. Otherwise the receiver is overwritten and returned.
Result<Value> finish_sort(Context& cx, const Value& receiver, std::uint32_t options, bool distinct_ok,
                          const std::vector<Element>& sorted) {
  if (!distinct_ok) return Value(std::int32_t{0});
  if (options & kReturnIndexedArray) {
    ArrayStorage indices;
    for (const Element& e : sorted) indices.push(index_value(e.first));
    return Value(Object(ArrayObject::from_storage(cx, std::move(indices))));
  }
  // The values replace the storage whole, so former holes become real elements and the length goes
  // back to what it was when the values were copied.
  ArrayStorage values;
  for (const Element& e : sorted) values.push(e.second);
  // The receiver is an Array by now, since run_sort returns earlier when extract_values finds
  // none.
  const ArrayObject array = ArrayObject::from(receiver).value();
  *array_object::storage_mut(cx, array) = std::move(values);
  return receiver;
}

// The flags come apart from sort.options because sortOn takes them from its first field's options,
// while the comparisons use the options of each field.
template <class Compare>
Result<Value> run_sort(SortContext& sort, Compare&& compare_fn, std::uint32_t flags) {
  // Declared ahead of the elements so that the budget stays taken until finish_sort has written
  // the result.
  gc::WorkingMemory memory(sort.cx.mc);
  auto elements = OSTREL_TRY(extract_values(sort.cx, sort.receiver, memory));
  if (!elements) return Value(std::int32_t{0});
  auto compare = [&](const Element& x, const Element& y) { return compare_fn(sort, x, y); };
  OSTREL_TRY(quick_sort(std::span<Element>(*elements), compare));
  const bool distinct_ok = !(flags & kUniqueSort) || sort.all_distinct;
  return finish_sort(sort.cx, sort.receiver, flags, distinct_ok, *elements);
}

}  // namespace

// Movies of version 10 and below compare two small integers by a wrapping difference; all other
// pairs are compared as doubles.
Result<Order> compare_numeric(Context& cx, const Value& a, const Value& b) {
  if (calling_swf_version(cx.avm2) <= 10) {
    const auto x = small_integer(a);
    const auto y = small_integer(b);
    if (x && y) {
      // The unsigned arithmetic wraps on purpose, so numbers far apart can come out the wrong way
      // round: 200000000 against -200000000 gives 3200000000, which reads as -1094967296, so the
      // larger one is Less.
      const auto diff = static_cast<std::int32_t>((static_cast<std::uint32_t>(*x) - static_cast<std::uint32_t>(*y)) *
                                                  8u);
      return diff < 0 ? Order::Less : diff > 0 ? Order::Greater : Order::Equal;
    }
  }
  const double x = OSTREL_TRY(a.as_f64(cx));
  const double y = OSTREL_TRY(b.as_f64(cx));
  // NaN sorts after every number. Unlike undefined elements it follows the direction, because
  // callers reverse this result, so a descending sort puts it first.
  if (std::isnan(x)) return std::isnan(y) ? Order::Equal : Order::Greater;
  if (std::isnan(y)) return Order::Less;
  return x < y ? Order::Less : x > y ? Order::Greater : Order::Equal;
}

// The Vector counterpart of compare_elements: it has no rule for undefined and keeps the fraction
// of a compare function's result in every movie version.
Result<Order> compare_values(Context& cx, VectorSortContext& sort, const Value& a, const Value& b) {
  Order order = Order::Equal;
  if (sort.compare_function)
    order = OSTREL_TRY(call_compare_function(cx, *sort.compare_function, sort.receiver, a, b, false));
  else order = OSTREL_TRY(compare_by_options(cx, sort.options, a, b));
  if (order == Order::Equal) {
    sort.all_distinct = false;
    return order;
  }
  return sort.options & kDescending ? reversed(order) : order;
}

Result<Value> sort(Context& cx, Value receiver, std::span<const Value> args) {
  SortContext sort{cx, receiver, std::nullopt};
  if (args.size() >= 2) {
    // With two arguments the first is taken as the compare function whatever its kind. It replaces
    // the numeric and case options, while the other three still apply.
    sort.compare_function = args[0];
    sort.options = OSTREL_TRY(sort_options(cx, args[1]));
  } else if (args.size() == 1) {
    if (args[0].is_kind(ObjectKind::FunctionObject) || args[0].is_kind(ObjectKind::ClassObject))
      sort.compare_function = args[0];
    else sort.options = OSTREL_TRY(sort_options(cx, args[0]));
  }
  return run_sort(sort, compare_elements, sort.options);
}

Result<Value> sort_on(Context& cx, Value receiver, std::span<const Value> args) {
  SortContext sort{cx, receiver, std::nullopt};
  const Value names = args.size() > 0 ? args[0] : Value();
  const Value options = args.size() > 1 ? args[1] : Value(std::int32_t{0});
  if (ArrayObject::from(names)) {
    gc::WorkingMemory memory(cx.mc);
    // The dereference relies on the Array check just above, as extract_values gives none only for
    // other values. The budget for this list is returned when the block ends.
    const std::vector<Element> list = *OSTREL_TRY(extract_values(cx, names, memory));
    for (const Element& e : list) sort.fields.push_back(OSTREL_TRY(e.second.coerce_to_string(cx)));
  } else if (names.is_string()) {
    // Any other kind of names leaves the list empty, and compare_on_fields then treats all defined
    // elements as ties.
    sort.fields.push_back(names.as_string());
  }
  if (ArrayObject::from(options)) {
    gc::WorkingMemory memory(cx.mc);
    const std::vector<Element> list = *OSTREL_TRY(extract_values(cx, options, memory));
    for (const Element& e : list) sort.field_options.push_back(OSTREL_TRY(sort_options(cx, e.second)));
  } else {
    sort.field_options.push_back(OSTREL_TRY(sort_options(cx, options)));
  }
  // Only the first option entry decides uniqueness and the indexed result; those bits in later
  // entries are ignored.
  const std::uint32_t flags = sort.field_options.empty() ? 0
                                                         : sort.field_options[0] & (kUniqueSort | kReturnIndexedArray);
  // Checked only now, so the conversions of names and options have run, and may have failed, even
  // for a receiver that is no Array.
  if (!ArrayObject::from(receiver)) return Value(std::int32_t{0});
  // Fewer options than names: the last one repeats.
  const std::uint32_t last = sort.field_options.empty() ? 0 : sort.field_options.back();
  // Taking the larger count never drops an option and gives every name an entry. Three names with
  // options 16 and 2 end up with 16, 2, 2.
  sort.field_options.resize(std::max(sort.field_options.size(), sort.fields.size()), last);
  return run_sort(sort, compare_on_fields, flags);
}

}  // namespace kestrune::avm2::globals::array
