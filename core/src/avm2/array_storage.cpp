// Array element storage: the two layouts and the operations that move
// elements between them.
#include "core/avm2/array_storage.hpp"

#include <algorithm>

#include "base/fatal.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/point_elements.hpp"

namespace kestrune::avm2 {

// Keeps array elements in one of two layouts held in data_: a vector of optional slots, where an
// empty slot is a hole, or an ordered map from index to value with its own length. The dense side
// also carries a count of filled slots, which must follow each change because the layout rule
// reads it. Operations that leave a vector too long or too thin turn it into the map, and a map
// goes back to an empty vector once its length and entries are both gone. The free functions at
// the end copy elements out as plain numbers or points.
ArrayStorage::ArrayStorage(std::vector<Value> values) {
  Dense& d = std::get<Dense>(data_);
  d.slots.reserve(values.size());
  for (const Value& v : values) d.slots.emplace_back(v);
  d.occupied = values.size();
}

std::uint64_t ArrayStorage::length() const {
  if (const Dense* d = std::get_if<Dense>(&data_)) return d->slots.size();
  return std::get<Sparse>(data_).length;
}

// Holes are not counted, so this can be less than length().
std::uint64_t ArrayStorage::element_count() const {
  if (const Dense* d = std::get_if<Dense>(&data_)) return d->occupied;
  return std::get<Sparse>(data_).entries.size();
}

// Valid only in the sparse layout. A missing key is a hole or an index past the end, and both give
// nullopt.
std::optional<Value> ArrayStorage::get_sparse(std::uint64_t index) const {
  const Sparse& s = std::get<Sparse>(data_);
  auto it = s.entries.find(index);
  if (it == s.entries.end()) return std::nullopt;
  return it->second;
}

// The search includes `from` itself. Dense slots are scanned one by one, while the map jumps
// straight to the first key not below `from`.
std::optional<std::uint64_t> ArrayStorage::next_present(std::uint64_t from) const {
  if (const Dense* d = std::get_if<Dense>(&data_)) {
    for (std::uint64_t i = from; i < d->slots.size(); ++i)
      if (d->slots[i]) return i;
    return std::nullopt;
  }
  const Sparse& s = std::get<Sparse>(data_);
  auto it = s.entries.lower_bound(from);
  if (it == s.entries.end()) return std::nullopt;
  return it->first;
}

// `before` is exclusive, so passing the length searches the whole array.
std::optional<std::uint64_t> ArrayStorage::prev_present(std::uint64_t before) const {
  if (const Dense* d = std::get_if<Dense>(&data_)) {
    // The counter stays one above the slot it tests, so the unsigned value stops at 0 instead of
    // wrapping.
    for (std::uint64_t i = std::min<std::uint64_t>(before, d->slots.size()); i > 0; --i)
      if (d->slots[i - 1]) return i - 1;
    return std::nullopt;
  }
  const Sparse& s = std::get<Sparse>(data_);
  auto it = s.entries.lower_bound(before);
  if (it == s.entries.begin()) return std::nullopt;
  return std::prev(it)->first;
}

std::uint64_t ArrayStorage::end_of_present() const {
  auto last = prev_present(length());
  return last ? *last + 1 : 0;
}

// Up to 32 slots, holes alone do not force the map. Beyond that at least a quarter must be filled:
// at length 40, 10 elements pass the test and 9 do not.
bool ArrayStorage::wants_sparse(std::uint64_t length, std::uint64_t occupied) {
  return length > kDenseLengthLimit || length > kMaxDenseSlots || (length > 32 && occupied < length / 4);
}

// The length is a parameter because set() converts with the new length before its element is in
// the map.
void ArrayStorage::make_sparse(std::uint64_t length) {
  Dense& d = std::get<Dense>(data_);
  Sparse s;
  for (std::size_t i = 0; i < d.slots.size(); ++i)
    if (d.slots[i]) s.entries.emplace_hint(s.entries.end(), i, *d.slots[i]);
  s.length = length;
  // The assignment destroys the Dense value, so references to it held here or by a caller are dead
  // afterwards. Callers fetch the Sparse side anew.
  data_ = std::move(s);
}

// Call this only while dense, and after both the slots and the filled count are up to date.
void ArrayStorage::apply_layout_rule() {
  const Dense& d = std::get<Dense>(data_);
  if (wants_sparse(d.slots.size(), d.occupied)) make_sparse(d.slots.size());
}

void ArrayStorage::dense_if_empty() {
  const Sparse& s = std::get<Sparse>(data_);
  // A map without entries but with a length still stands for that many holes, so both must be
  // zero.
  if (s.length == 0 && s.entries.empty()) data_ = Dense{};
}

// `length` is the length after the change and `added` the number of new elements. Nothing is
// changed here; the caller uses the figures to ask for memory first.
ArrayStorage::Growth ArrayStorage::growth(std::uint64_t length, std::uint64_t added) const {
  constexpr std::uint64_t kSlotBytes = sizeof(std::optional<Value>);
  const Dense* d = std::get_if<Dense>(&data_);
  if (d == nullptr || wants_sparse(length, d->occupied + added)) {
    // Each new element is a node of the map; one that turns sparse builds
    // the map of every present element beside the dense slots.
    const std::uint64_t nodes = d == nullptr ? added : d->occupied + added;
    const std::uint64_t bytes = nodes * kSparseEntryBytes;
    return {bytes, bytes};
  }
  const std::uint64_t capacity = d->slots.capacity();
  if (length <= capacity) return {};
  // The vector grows to twice its size, or to the length when that is more.
  const std::uint64_t grown = std::max<std::uint64_t>(length, 2 * d->slots.size());
  // The first figure is the net addition, the second the whole new buffer, which exists beside the
  // old one during the move. With 8 slots in a capacity of 8, length 9 grows to 16: 8 slots net,
  // 16 at the peak.
  return {(grown - capacity) * kSlotBytes, grown * kSlotBytes};
}

void ArrayStorage::set(std::uint64_t index, Value value) {
  if (index >= kMaxLength) base::fatal("an array index is below the length cap");
  if (Sparse* s = std::get_if<Sparse>(&data_)) {
    s->entries.insert_or_assign(index, value);
    if (index >= s->length) s->length = index + 1;
    return;
  }
  Dense& d = std::get<Dense>(data_);
  if (index < d.slots.size()) {
    // Only filling a hole raises the count; overwriting an element leaves it alone.
    if (!d.slots[index]) ++d.occupied;
    d.slots[index] = value;
    return;
  }
  const std::uint64_t length = index + 1;
  if (wants_sparse(length, d.occupied)) {
    make_sparse(length);
    std::get<Sparse>(data_).entries.insert_or_assign(index, value);
    return;
  }
  // The resize fills the gap with holes, so the value lands exactly at `index`. Setting index 5 on
  // 3 slots makes 3 and 4 holes and the length 6.
  d.slots.resize(index);
  d.slots.emplace_back(value);
  ++d.occupied;
}

// Leaves a hole and keeps the length. An index that holds no element changes nothing.
void ArrayStorage::remove(std::uint64_t index) {
  if (Sparse* s = std::get_if<Sparse>(&data_)) {
    s->entries.erase(index);
    dense_if_empty();
    return;
  }
  Dense& d = std::get<Dense>(data_);
  if (index >= d.slots.size() || !d.slots[index]) return;
  d.slots[index].reset();
  --d.occupied;
  apply_layout_rule();
}

// Takes the last present element, not the last slot, and shortens the array by one. From [a, b,
// hole] it returns b and leaves [a, hole]. With holes only, it drops one and returns a default
// Value.
Value ArrayStorage::pop() {
  if (Sparse* s = std::get_if<Sparse>(&data_)) {
    if (s->entries.empty()) {
      if (s->length > 0) --s->length;
      dense_if_empty();
      return Value();
    }
    auto last = std::prev(s->entries.end());
    const Value value = last->second;
    // No key lies above the erased one, so the trailing holes need no re-keying and a shorter
    // length is enough.
    s->entries.erase(last);
    --s->length;
    dense_if_empty();
    return value;
  }
  Dense& d = std::get<Dense>(data_);
  for (std::size_t p = d.slots.size(); p > 0; --p) {
    if (!d.slots[p - 1]) continue;
    const Value value = *d.slots[p - 1];
    d.slots.erase(d.slots.begin() + static_cast<std::ptrdiff_t>(p - 1));
    --d.occupied;
    apply_layout_rule();
    return value;
  }
  if (!d.slots.empty()) d.slots.pop_back();
  return Value();
}

void ArrayStorage::push(Value value) {
  if (Sparse* s = std::get_if<Sparse>(&data_)) {
    if (s->length >= kMaxLength) base::fatal("an array push stays below the length cap");
    // Keys stay below the length, so the new key is the largest and belongs at the end.
    s->entries.emplace_hint(s->entries.end(), s->length, value);
    ++s->length;
    return;
  }
  Dense& d = std::get<Dense>(data_);
  d.slots.emplace_back(value);
  ++d.occupied;
}

void ArrayStorage::push_hole() {
  if (Sparse* s = std::get_if<Sparse>(&data_)) {
    // At the cap a further hole is dropped silently, whereas push() is fatal there.
    if (s->length < kMaxLength) ++s->length;
    return;
  }
  std::get<Dense>(data_).slots.emplace_back();
  apply_layout_rule();
}

void ArrayStorage::push_holes(std::uint64_t count) {
  // Holes go in singly only while the layout is dense. With 1000 holes on an empty array, the 33rd
  // meets the thinness test (0 < 33 / 4), and the other 967 become one addition to the length.
  for (; count > 0 && is_dense(); --count) push_hole();
  if (count == 0) return;
  Sparse& s = std::get<Sparse>(data_);
  // Clamping the count first keeps the sum from overflowing.
  s.length = std::min(kMaxLength, s.length + std::min(count, kMaxLength));
}

void ArrayStorage::set_length(std::uint64_t length) {
  length = std::min(length, kMaxLength);
  if (Dense* d = std::get_if<Dense>(&data_)) {
    const std::uint64_t old = d->slots.size();
    if (length <= old) {
      // Count the smaller part: the kept slots or the dropped ones.
      auto present = [&](std::uint64_t from, std::uint64_t to) {
        return static_cast<std::uint64_t>(std::count_if(d->slots.begin() + static_cast<std::ptrdiff_t>(from),
                                                        d->slots.begin() + static_cast<std::ptrdiff_t>(to),
                                                        [](const auto& slot) { return slot.has_value(); }));
      };
      // This must run before the resize, while the dropped slots still exist. Going from 100 to 10
      // counts the 10 kept slots; going from 100 to 95 counts the 5 dropped ones and subtracts
      // them.
      d->occupied = old - length > old / 2 ? present(0, length) : d->occupied - present(length, old);
    }
    if (!wants_sparse(length, d->occupied)) {
      d->slots.resize(length);
      return;
    }
    // Converts at the old length; the code below then trims or extends the map as for any sparse
    // array.
    make_sparse(old);
  }
  Sparse& s = std::get<Sparse>(data_);
  if (length < s.length) s.entries.erase(s.entries.lower_bound(length), s.entries.end());
  s.length = length;
  dense_if_empty();
}

namespace {

// The entries re-keyed by `shift` (entries whose new key would be negative
// are dropped by the caller beforehand).
std::map<std::uint64_t, Value> rekeyed(std::map<std::uint64_t, Value>::const_iterator first,
                                       std::map<std::uint64_t, Value>::const_iterator last, std::int64_t shift) {
  // One shift for all keys keeps their order, so each goes in at the end. The result is a separate
  // map, which lets callers assign it over the source.
  std::map<std::uint64_t, Value> out;
  for (auto it = first; it != last; ++it)
    out.emplace_hint(out.end(), static_cast<std::uint64_t>(static_cast<std::int64_t>(it->first) + shift), it->second);
  return out;
}

}  // namespace

// A hole at the front and an empty array both return nullopt, but the hole still shortens the
// array.
std::optional<Value> ArrayStorage::shift() {
  if (Dense* d = std::get_if<Dense>(&data_)) {
    if (d->slots.empty()) return std::nullopt;
    const std::optional<Value> first = d->slots.front();
    d->slots.erase(d->slots.begin());
    if (first) --d->occupied;
    apply_layout_rule();
    return first;
  }
  Sparse& s = std::get<Sparse>(data_);
  std::optional<Value> first;
  auto begin = s.entries.begin();
  if (begin != s.entries.end() && begin->first == 0) {
    first = begin->second;
    ++begin;
  }
  // The entry at 0 has been stepped over, as its key would become negative. {0: a, 5: b} with
  // length 10 becomes {4: b} with length 9.
  s.entries = rekeyed(begin, s.entries.end(), -1);
  if (s.length > 0) --s.length;
  if (s.length == 0) dense_if_empty();
  return first;
}

// A negative index counts from the end, and one still negative after that means 0. With length 5,
// -1 removes index 4 and -7 removes index 0.
std::optional<Value> ArrayStorage::remove_at(std::int32_t index) {
  const std::uint64_t length = this->length();
  if (index < 0) {
    // The wrap of the 32-bit sum is kept as scripts see it.
    index = static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + static_cast<std::uint32_t>(length));
    if (index < 0) index = 0;
  }
  const auto i = static_cast<std::uint64_t>(index);
  // This also covers the empty array, so the length is at least 1 below.
  if (i >= length) return std::nullopt;
  if (Dense* d = std::get_if<Dense>(&data_)) {
    const std::optional<Value> removed = d->slots[i];
    d->slots.erase(d->slots.begin() + static_cast<std::ptrdiff_t>(i));
    if (removed) --d->occupied;
    apply_layout_rule();
    return removed;
  }
  Sparse& s = std::get<Sparse>(data_);
  std::optional<Value> removed;
  auto at = s.entries.lower_bound(i);
  auto above = at;
  if (at != s.entries.end() && at->first == i) {
    removed = at->second;
    ++above;
  }
  std::map<std::uint64_t, Value> kept(s.entries.begin(), at);
  // The moved keys start at `i` or above and the kept ones end below it, so the merge meets no
  // duplicates.
  kept.merge(rekeyed(above, s.entries.end(), -1));
  s.entries = std::move(kept);
  --s.length;
  dense_if_empty();
  return removed;
}

void ArrayStorage::unshift(Value value) {
  if (Dense* d = std::get_if<Dense>(&data_)) {
    d->slots.emplace(d->slots.begin(), value);
    ++d->occupied;
    return;
  }
  Sparse& s = std::get<Sparse>(data_);
  std::map<std::uint64_t, Value> moved;
  // Key 0 is free because each old entry moves up by one.
  moved.emplace(0, value);
  for (const auto& [k, v] : s.entries)
    if (k + 1 < kMaxLength) moved.emplace_hint(moved.end(), k + 1, v);
  s.entries = std::move(moved);
  // At the cap the length stays put, and an entry whose new key would reach the cap has been left
  // out above.
  if (s.length < kMaxLength) ++s.length;
}

// Holes in the source stay holes here. A run of them is skipped in one step through
// next_present(), which matters for long sparse sources.
void ArrayStorage::append_storage(const ArrayStorage& source) {
  const std::uint64_t source_length = source.length();
  std::uint64_t i = 0;
  while (i < source_length) {
    if (auto v = source.get(i)) {
      // push() is fatal at the cap in the sparse layout, so appending stops quietly before it.
      if (length() >= kMaxLength) return;
      push(*v);
      ++i;
      continue;
    }
    const std::uint64_t next = source.next_present(i).value_or(source_length);
    push_holes(next - i);
    i = next;
  }
}

// Cuts `count` positions from `start`, puts `items` in their place and returns the cut part in the
// layout this array had, holes included. A start past the end is fatal, while a count that is too
// large is clamped.
ArrayStorage ArrayStorage::splice(std::uint64_t start, std::uint64_t count, std::span<const Value> items) {
  const std::uint64_t length = this->length();
  if (start > length) base::fatal("a splice starts within the array");
  count = std::min(count, length - start);
  const std::uint64_t end = start + count;
  ArrayStorage removed;
  if (Dense* d = std::get_if<Dense>(&data_)) {
    Dense& out = std::get<Dense>(removed.data_);
    const auto first = d->slots.begin() + static_cast<std::ptrdiff_t>(start);
    const auto last = d->slots.begin() + static_cast<std::ptrdiff_t>(end);
    out.slots.assign(first, last);
    out.occupied = static_cast<std::uint64_t>(
        std::count_if(out.slots.begin(), out.slots.end(), [](const auto& slot) { return slot.has_value(); }));
    const auto at = d->slots.erase(first, last);
    d->slots.insert(at, items.begin(), items.end());
    // The cut part's count was taken before the erase. With 10 filled, 3 of them cut and 2 items
    // added, 9 remain.
    d->occupied = d->occupied - out.occupied + items.size();
    return removed;
  }
  Sparse& s = std::get<Sparse>(data_);
  const auto from = s.entries.lower_bound(start);
  const auto to = s.entries.lower_bound(end);
  Sparse cut;
  // The cut keys are rebased to begin at 0: with start 10, key 12 becomes 2.
  cut.entries = rekeyed(from, to, -static_cast<std::int64_t>(start));
  cut.length = count;
  removed.data_ = std::move(cut);
  // Entries behind the cut move by this much; 2 items for 5 positions gives -3.
  const std::int64_t shift = static_cast<std::int64_t>(items.size()) - static_cast<std::int64_t>(count);
  // Entries before the cut, then the items, then the shifted tail arrive in ascending key order,
  // which the end hints rely on.
  std::map<std::uint64_t, Value> joined(s.entries.begin(), from);
  for (std::size_t n = 0; n < items.size(); ++n)
    if (start + n < kMaxLength) joined.emplace_hint(joined.end(), start + n, items[n]);
  for (auto it = to; it != s.entries.end(); ++it) {
    const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::int64_t>(it->first) + shift);
    if (key < kMaxLength) joined.emplace_hint(joined.end(), key, it->second);
  }
  s.entries = std::move(joined);
  s.length = std::min(kMaxLength, static_cast<std::uint64_t>(static_cast<std::int64_t>(s.length) + shift));
  return removed;
}

void ArrayStorage::trace(gc::Tracer& tracer) const {
  if (const Dense* d = std::get_if<Dense>(&data_)) {
    // Capacity is counted rather than size, since unused slots take up memory too.
    tracer.count_external(d->slots.capacity() * sizeof(std::optional<Value>));
    for (const auto& slot : d->slots)
      if (slot) tracer.trace(*slot);
    return;
  }
  const auto& entries = std::get<Sparse>(data_).entries;
  tracer.count_external(entries.size() * kSparseEntryBytes);
  for (const auto& [index, value] : entries) tracer.trace(value);
}

// Holes read as 0.0 and integers are widened. Other values are not converted but fail the whole
// read with InvalidParameter.
Result<std::vector<double>> read_number_elements(Context& cx, const ArrayStorage& storage, std::uint64_t count) {
  count = std::min(count, storage.length());
  // The limit is checked before the reserve, so an oversized count becomes a script error rather
  // than a huge allocation.
  if (count > ArrayStorage::kMaxElements) return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
  std::vector<double> out;
  out.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::optional<Value> v = storage.get(i);
    if (!v) out.push_back(0.0);
    else if (v->is_number()) out.push_back(v->as_number());
    else if (v->is_integer()) out.push_back(static_cast<double>(v->as_integer()));
    else return std::unexpected(error::make_error(cx, ErrorId::InvalidParameter));
  }
  return out;
}

namespace {

Result<double> point_coordinate(Context& cx, const Value& v) {
  if (v.is_integer()) return static_cast<double>(v.as_integer());
  if (v.is_number()) return v.as_number();
  // Other values go through the general conversion, which can fail.
  return v.coerce_to_number(cx);
}

}  // namespace

// The length is read once, so the result has one point for each index present at the start.
// Indices that vanish meanwhile give (0, 0), and later additions are not read.
Result<std::vector<PointElement>> read_point_elements(Context& cx, ArrayObject array, gc::Gc<Class> point_class) {
  const std::uint64_t length = array->storage().borrow()->length();
  if (length > ArrayStorage::kMaxElements) return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
  std::vector<PointElement> out;
  out.reserve(length);
  // Each element is read afresh: a conversion may have changed the array.
  for (std::uint64_t i = 0; i < length; ++i) {
    // The borrow ends with this statement, before a coordinate conversion can change the array.
    const std::optional<Value> element = array->storage().borrow()->get(i);
    // The type check must come before the slot reads below, which take slots 0 and 1 as x and y.
    if (!element || !element->is_object() || !element->is_of_type(point_class)) {
      out.push_back({0.0, 0.0});
      continue;
    }
    const Object point = element->as_object();
    const double x = OSTREL_TRY(point_coordinate(cx, point->get_slot(0)));
    const double y = OSTREL_TRY(point_coordinate(cx, point->get_slot(1)));
    out.push_back({x, y});
  }
  return out;
}

}  // namespace kestrune::avm2
