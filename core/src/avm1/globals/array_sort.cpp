/*
 * Sorts script arrays for sort and sort_on. Both turn their arguments into a Comparison and a set
 * of option bits, then hand over to run_sort, which copies the elements into entries, runs
 * quicksort on them and either writes the values back or returns their old positions. Script may
 * run during comparisons, but it cannot disturb the order being built, because the sort works on
 * the copied entries. Errors from a comparison end the sort before the write-back, with no sorted
 * values stored.
 */
#include "core/avm1/globals/array_sort.hpp"

#include <utility>
#include <vector>

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/array.hpp"
#include "core/avm1/globals/list_conversions.hpp"
#include "core/avm1/globals/script_clock.hpp"
#include "core/avm1/native_object.hpp"

namespace kestrune::avm1::globals::array {

namespace {

constexpr std::string_view kTarget = "kestrune_core::avm1::globals::array";

enum class Order : std::int8_t { Less = -1, Equal = 0, Greater = 1 };

// The position the value had before sorting travels with it through every swap, so the indexed
// result can be read off at the end.
struct Entry {
  std::uint32_t index;
  Value value;
};

struct Field {
  AvmString name;
  std::uint32_t options;
};

// Keeps the low five bits and drops the rest, so 33 becomes 1.
std::uint32_t options_of_number(double n) { return args::to_uint32(n) & 31; }

// Relies on Less and Greater being -1 and 1, so that negation swaps them and leaves Equal alone.
Order flip(Order o) { return static_cast<Order>(-static_cast<std::int8_t>(o)); }

Result<Order> default_compare(Activation& activation, Value a, Value b, std::uint32_t options) {
  Order order = Order::Equal;
  // Numbers are compared as numbers only when both sides are numbers; a mixed pair falls back to
  // strings. 10 is greater than 9 here but sorts before it as text. A NaN on either side counts as
  // equal, since both tests fail.
  if ((options & NUMERIC) && a.is_number() && b.is_number()) {
    const double x = a.as_number_unchecked();
    const double y = b.as_number_unchecked();
    order = x < y ? Order::Less : x > y ? Order::Greater : Order::Equal;
  } else {
    const AvmString x = OSTREL_TRY(a.to_string(activation));
    const AvmString y = OSTREL_TRY(b.to_string(activation));
    const std::strong_ordering c = (options & CASEINSENSITIVE) ? x.as_wstr().cmp_ignore_case(y.as_wstr())
                                                               : x.as_wstr().cmp(y.as_wstr());
    order = c < 0 ? Order::Less : c > 0 ? Order::Greater : Order::Equal;
  }
  return (options & DESCENDING) ? flip(order) : order;
}

// One of the three comparisons, with what it captured.
class Comparison {
public:
  static Comparison by_default() { return Comparison(Kind::Default); }
  static Comparison by_function(Object function, AvmString name) {
    Comparison c(Kind::Function);
    c.function_ = function;
    c.name_ = name;
    return c;
  }
  static Comparison by_fields(std::vector<Field> fields) {
    Comparison c(Kind::Fields);
    c.fields_ = std::move(fields);
    return c;
  }

  // Each comparison counts as a step of the script clock: a compare function
  // that is itself a native runs no actions, and an inconsistent one can keep
  // the partition loop going.
  Result<Order> operator()(Activation& activation, Value a, Value b, std::uint32_t options) const {
    OSTREL_TRY(count_step(activation));
    switch (kind_) {
      case Kind::Default: return default_compare(activation, a, b, options);
      case Kind::Function: {
        const Value pair[] = {a, b};
        // The function is called with undefined as this, and only the sign of its result counts; a
        // NaN result means equal. The option bits are not applied here, so a descending order
        // comes from run_sort.
        const Value r = OSTREL_TRY(function_->call(activation, *name_, Value(), pair));
        const double n = OSTREL_TRY(r.to_number(activation));
        return n > 0 ? Order::Greater : n < 0 ? Order::Less : Order::Equal;
      }
      case Kind::Fields: return compare_fields(activation, a, b, options);
    }
    return Order::Equal;
  }

private:
  enum class Kind : std::uint8_t { Default, Function, Fields };
  explicit Comparison(Kind kind) : kind_(kind) {}

  Result<Order> compare_fields(Activation& activation, Value a, Value b, std::uint32_t options) const {
    // A pair that is not two objects is compared directly, with the options passed in, which
    // sort_on takes from the first field. Otherwise each field uses its own options, a missing
    // property counts as undefined, and the first field that differs decides.
    if (!a.is_object() || !b.is_object()) return default_compare(activation, a, b, options);
    for (const Field& field : fields_) {
      const Value x = a.as_object_unchecked().get_local_stored(activation, field.name).value_or(Value());
      const Value y = b.as_object_unchecked().get_local_stored(activation, field.name).value_or(Value());
      const Order order = OSTREL_TRY(default_compare(activation, x, y, field.options));
      if (order != Order::Equal) return order;
    }
    return Order::Equal;
  }

  Kind kind_;
  // Set together by by_function and empty for the other kinds, which is why the Function case may
  // dereference both without a check.
  std::optional<Object> function_;
  std::optional<AvmString> name_;
  std::vector<Field> fields_;
};

// In place; the pivot is the first entry of each range and the first
// argument of every comparison; the left part is sorted first.
Result<void> quicksort(Activation& activation, std::vector<Entry>& entries, const Comparison& compare,
                       std::uint32_t options) {
  // An explicit stack of inclusive ranges takes the place of recursion, so the depth of the sort
  // does not use the native stack. The right part is pushed first because the last range pushed is
  // taken next.
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  ranges.emplace_back(0, static_cast<std::int64_t>(entries.size()) - 1);
  while (!ranges.empty()) {
    const auto [lo, hi] = ranges.back();
    ranges.pop_back();
    if (lo >= hi) continue;
    const Value pivot = entries[static_cast<std::size_t>(lo)].value;
    std::int64_t i = lo + 1;
    std::int64_t j = hi;
    for (;;) {
      // For 2, 3, 1 the pivot is 2: i stops at 3, j stops at 1, and they are swapped to give 2, 1,
      // 3. Next i reaches index 2 and j falls back to index 1, so the loop ends, and swapping the
      // pivot with index 1 gives 1, 2, 3.
      while (i < j && OSTREL_TRY(compare(activation, pivot, entries[static_cast<std::size_t>(i)].value, options)) ==
                          Order::Greater)
        ++i;
      while (j > lo && OSTREL_TRY(compare(activation, pivot, entries[static_cast<std::size_t>(j)].value, options)) !=
                           Order::Greater)
        --j;
      if (i >= j) break;
      std::swap(entries[static_cast<std::size_t>(i)], entries[static_cast<std::size_t>(j)]);
    }
    // j now rests on the last entry below the pivot, or on lo if there is none, so this swap puts
    // the pivot in its final place and neither remaining range includes it.
    std::swap(entries[static_cast<std::size_t>(lo)], entries[static_cast<std::size_t>(j)]);
    ranges.emplace_back(j + 1, hi);
    if (j > 0) ranges.emplace_back(lo, j - 1);
  }
  return {};
}

Result<Value> run_sort(Activation& activation, Object self, const Comparison& compare, std::uint32_t options,
                       bool is_sort_on) {
  const std::int32_t length = std::max(0, OSTREL_TRY(avm1::length(activation, self)));
  if (length > kMaxSortEntries) {
    base::log::warn(kTarget, "Array sort of {} elements refused: more than {}", length, kMaxSortEntries);
    activation.context().timing.time_out();
    return std::unexpected(Error::sort_too_large());
  }
  // The entry list and the indices of RETURNINDEXEDARRAY, on the budget for
  // as long as the sort runs: a sort started from a comparison of another
  // counts on top of it.
  gc::WorkingMemory memory(activation.mc());
  if (!memory.take(static_cast<std::size_t>(length), sizeof(Entry) + sizeof(Value)))
    return std::unexpected(Error::memory_budget(activation.mc().budget()));
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(length));
  for (std::int32_t i = 0; i < length; ++i) {
    OSTREL_TRY(count_step(activation));
    entries.push_back({static_cast<std::uint32_t>(i), get_element(activation, self, i)});
  }
  // A plain sort takes the descending bit out of the comparisons and reverses the finished list
  // instead; doing both would cancel out for the default comparison. sort_on keeps the bit, since
  // each field may have its own direction.
  const std::uint32_t compare_options = is_sort_on ? options : options & ~DESCENDING;
  if (entries.size() >= 2) OSTREL_TRY(quicksort(activation, entries, compare, compare_options));
  if (!is_sort_on && (options & DESCENDING)) std::reverse(entries.begin(), entries.end());

  if ((options & UNIQUESORT) && entries.size() >= 2) {
    // For a plain sort neighbours are tested with the default comparison even if a compare
    // function did the sorting; sort_on tests them with its fields. A match returns 0 before
    // anything is written, so the array keeps its old order.
    const Comparison unique = is_sort_on ? compare : Comparison::by_default();
    for (std::size_t k = 0; k + 1 < entries.size(); ++k) {
      const Order order = OSTREL_TRY(unique(activation, entries[k].value, entries[k + 1].value, compare_options));
      if (order == Order::Equal) return Value(0.0);
    }
  }
  if (options & RETURNINDEXEDARRAY) {
    std::vector<Value> indices;
    indices.reserve(entries.size());
    // For 30, 10, 20 in ascending order the result is 1, 2, 0: the old positions in sorted order.
    // The array itself is not changed.
    for (const Entry& e : entries) indices.emplace_back(static_cast<double>(e.index));
    return Value(new_array(activation, indices));
  }
  for (std::size_t k = 0; k < entries.size(); ++k)
    OSTREL_TRY(set_element(activation, self, static_cast<std::int32_t>(k), entries[k].value));
  return Value(self);
}

}  // namespace

Result<Value> sort(Activation& activation, Object self, std::span<const Value> args) {
  Comparison compare = Comparison::by_default();
  std::uint32_t options = 0;
  if (!args.empty()) {
    const Value first = args[0];
    if (first.is_object()) {
      compare = Comparison::by_function(first.as_object_unchecked(), AvmString::new_utf8(activation.mc(), "[Compare]"));
      if (args.size() >= 2 && args[1].is_number()) options = options_of_number(args[1].as_number_unchecked());
    } else if (first.is_number()) {
      // When both arguments are numbers the second one supplies the options and the first is
      // ignored.
      const Value source = args.size() >= 2 && args[1].is_number() ? args[1] : first;
      options = options_of_number(source.as_number_unchecked());
    } else {
      // A first argument that is neither an object nor a number, an explicit undefined included,
      // ends the call without sorting.
      return Value();
    }
  }
  return run_sort(activation, self, compare, options, false);
}

Result<Value> sort_on(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty()) return Value();
  const Value first = args[0];
  const Value second = args::at(args, 1);
  std::vector<Field> fields;
  if (first.is_object() && !first.as_object_unchecked().native_is(NativeKind::Array)) {
    return run_sort(activation, self, Comparison::by_default(), 0, true);
  }
  if (first.is_object()) {
    const Object names_array = first.as_object_unchecked();
    const std::int32_t n = OSTREL_TRY(avm1::length(activation, names_array));
    // With no field names the array is returned unsorted; this also ensures that fields.front()
    // below has an element to read.
    if (n <= 0) return Value(self);
    for (const AvmString name : OSTREL_TRY(collect_names(activation, names_array, 0, n))) fields.push_back({name, 0});
    if (second.is_object()) {
      const Object options_array = second.as_object_unchecked();
      // Options given as an array apply field by field, and only if there are as many as names;
      // otherwise all fields keep 0. A single value is applied to every field instead.
      if (options_array.native_is(NativeKind::Array) && OSTREL_TRY(avm1::length(activation, options_array)) == n) {
        for (std::int32_t k = 0; k < n; ++k)
          fields[static_cast<std::size_t>(k)].options =
              OSTREL_TRY(get_element(activation, options_array, k).to_u32(activation)) & 31;
      }
    } else if (!second.is_movie_clip()) {
      const std::uint32_t options = OSTREL_TRY(second.to_u32(activation)) & 31;
      for (Field& f : fields) f.options = options;
    }
  } else {
    const AvmString name = OSTREL_TRY(first.to_string(activation));
    fields.push_back({name, second.is_number() ? options_of_number(second.as_number_unchecked()) : 0});
  }
  // Read before the fields are moved into the comparison. The first field's options also decide,
  // for the whole sort, on the uniqueness test and the indexed result.
  const std::uint32_t options = fields.front().options;
  return run_sort(activation, self, Comparison::by_fields(std::move(fields)), options, true);
}

}  // namespace kestrune::avm1::globals::array
