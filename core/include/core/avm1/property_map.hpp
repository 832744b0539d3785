#pragma once
// avm1::PropertyMap<V>: the insertion-ordered name table behind object
// properties, watchers and the engine's name-keyed tables.
//
// The hash is always case-folded (64-bit FNV-1a over each unit lower-cased,
// two bytes low first, then a final 0xFF byte), so one table serves lookups
// with and without case; every operation takes its own case flag. Inserting a
// key that matches an entry replaces the value in place and keeps the entry's
// position and first spelling. Removal keeps the order of the rest.
//
// Small maps are scanned (hashes first); from kIndexedFrom entries an open
// addressing index of positions speeds lookups up. A removal rebuilds the index
// (removals are rare next to reads).
//
// The shape counter moves whenever an entry may come, go or move (an append,
// a removal, or mutable access to the entries as a whole); replacing a value
// in place leaves it. While it holds still, every key keeps its position, so
// a look-up remembered with it needs no search (name_lookup_cache.hpp).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <string_view>
#include <utility>
#include <vector>

#include "common/avm_string.hpp"
#include "core/avm1/inline_vector.hpp"
#include "core/avm1/key_positions.hpp"
#include "gc/budget.hpp"
#include "wstr/wstr.hpp"

namespace kestrune::avm1 {

std::uint64_t property_key_hash(wstr::WStr key);

namespace key_hash {
inline constexpr std::uint64_t kBasis = 0xcbf29ce484222325ull;
inline constexpr std::uint64_t kPrime = 0x100000001b3ull;
// An ASCII unit lower-cased has a high byte of 0, whose step (h ^ 0) * prime
// is a plain multiply: the two steps of a unit are one multiply by prime².
constexpr std::uint64_t ascii_step(std::uint64_t h, std::uint8_t unit) {
  const std::uint8_t lower = (unit >= 'A' && unit <= 'Z') ? unit + 32 : unit;
  return (h ^ lower) * (kPrime * kPrime);
}
constexpr std::uint64_t finish(std::uint64_t h) { return (h ^ 0xFF) * kPrime; }
constexpr bool is_ascii(std::string_view text) {
  for (const char c : text)
    if (static_cast<std::uint8_t>(c) >= 0x80) return false;
  return true;
}
}  // namespace key_hash

// property_key_hash of an ASCII text, for names known when the program is
// compiled (a constant's hash costs nothing at run time).
constexpr std::uint64_t ascii_property_key_hash(std::string_view ascii) {
  std::uint64_t h = key_hash::kBasis;
  for (const char c : ascii) h = key_hash::ascii_step(h, static_cast<std::uint8_t>(c));
  return key_hash::finish(h);
}

namespace key_hash {
// The links every object, function and class is made with.
inline constexpr std::uint64_t kProto = ascii_property_key_hash("__proto__");
inline constexpr std::uint64_t kConstructor = ascii_property_key_hash("constructor");
inline constexpr std::uint64_t kPrototype = ascii_property_key_hash("prototype");
}  // namespace key_hash

inline bool property_key_eq(wstr::WStr a, wstr::WStr b, bool case_sensitive) {
  return case_sensitive ? a == b : a.eq_ignore_case(b);
}

struct Property;
// How many entries a map of V keeps in its own storage before it allocates.
// An object's properties keep one: most objects (every function object, the
// built-in ones above all) hold "__proto__" alone.
template <class V>
inline constexpr std::size_t kInlineEntries = 0;
template <>
inline constexpr std::size_t kInlineEntries<Property> = 1;

template <class V>
class PropertyMap {
public:
  struct Entry {
    AvmString key;
    V value;
    std::uint64_t hash;
    void trace(gc::Tracer& tracer) const {
      tracer.trace(key);
      tracer.trace(value);
    }
  };
  using Entries =
      std::conditional_t<(kInlineEntries<V> > 0), InlineVector<Entry, std::max<std::size_t>(kInlineEntries<V>, 1)>,
                         std::vector<Entry>>;

  PropertyMap() = default;
  PropertyMap(const PropertyMap&) = default;
  PropertyMap(PropertyMap&&) noexcept = default;
  // A map given other entries as a whole moves its shape on past both.
  PropertyMap& operator=(const PropertyMap& other) {
    if (this == &other) return *this;
    entries_ = other.entries_;
    index_ = other.index_;
    shape_ = std::max(shape_, other.shape_) + 1;
    return *this;
  }
  PropertyMap& operator=(PropertyMap&& other) noexcept {
    entries_ = std::move(other.entries_);
    index_ = std::move(other.index_);
    shape_ = std::max(shape_, other.shape_) + 1;
    ++other.shape_;
    return *this;
  }

  std::size_t size() const { return entries_.size(); }
  // The bytes of the map's own storage (its entries and index).
  std::size_t storage_bytes() const {
    const std::size_t entry_bytes = kInlineEntries<V> > 0 && entries_.capacity() <= kInlineEntries<V>
                                        ? 0
                                        : gc::allocator_size(entries_.capacity() * sizeof(Entry));
    return entry_bytes + gc::allocator_size(index_.capacity() * sizeof(std::uint32_t));
  }
  bool empty() const { return entries_.empty(); }
  const Entries& entries() const { return entries_; }
  Entries& entries_mut() {
    ++shape_;
    return entries_;
  }
  std::uint64_t shape() const { return shape_; }
  // The value at a position below the map's size, for a change of the value
  // alone (the keys, and so the shape, stay).
  V& value_at_mut(std::size_t position) { return entries_[position].value; }

  // The position of the first entry (in insertion order) that matches.
  std::optional<std::size_t> find(wstr::WStr key, bool case_sensitive) const {
    return find_hashed(key, property_key_hash(key), case_sensitive);
  }
  // The same with the key's hash already computed (walks that look one name
  // up on many maps hash it once).
  const V* get_hashed(wstr::WStr key, std::uint64_t hash, bool case_sensitive) const {
    const std::size_t i = position_of(key, hash, case_sensitive);
    return i == kNotFound ? nullptr : &entries_[i].value;
  }
  // get_hashed for a key string that is most often the first entry's own
  // (the engine's "__proto__", which every object is made with): that entry
  // is checked by identity before any search.
  const V* get_first_or_hashed(AvmString key, std::uint64_t hash, bool case_sensitive) const {
    if (!entries_.empty() && AvmString::ptr_eq(entries_.front().key, key)) [[likely]]
      return &entries_.front().value;
    return get_hashed(key, hash, case_sensitive);
  }
  // The entry at `hint` or just past it whose key is this very string, if
  // any: for keys without letters (element names), whose one exact match is
  // also the first match without case. An array's element i sits just past
  // "__proto__", or past "length" too when the array grew.
  const V* get_identical_near(AvmString key, std::size_t hint) const {
    for (std::size_t i = hint; i < hint + 2 && i < entries_.size(); ++i)
      if (AvmString::ptr_eq(entries_[i].key, key)) return &entries_[i].value;
    return nullptr;
  }
  // The entry at `hint` or the last entry, if it holds this very string: an
  // array's "length" sits just past "__proto__" when the array grew from
  // empty, or after its elements when it was made from values.
  const V* get_identical_at_or_last(AvmString key, std::size_t hint) const {
    if (hint < entries_.size() && AvmString::ptr_eq(entries_[hint].key, key)) return &entries_[hint].value;
    if (!entries_.empty() && AvmString::ptr_eq(entries_.back().key, key)) return &entries_.back().value;
    return nullptr;
  }
  // A case-sensitive look-up by the key string's identity, in a small map
  // (a scan of pointers, no hash): inserting replaces an entry of the same
  // units, so an entry holding this very string is the one exact match.
  // Nothing when no entry holds it, though one may hold the same units in
  // another string.
  const V* get_identical(AvmString key) const {
    if (!index_.empty()) return nullptr;
    for (const Entry& e : entries_)
      if (AvmString::ptr_eq(e.key, key)) return &e.value;
    return nullptr;
  }
  V* get_identical_mut(AvmString key) { return const_cast<V*>(std::as_const(*this).get_identical(key)); }
  // get_identical through the positions remembered from earlier look-ups
  // (by a site that reads one name of many maps alike, such as objects made
  // by one constructor, or by two): the entry at either when it holds this
  // very string, which is then the one exact match whatever the map's size;
  // else the scan of a small map, which remembers where it found the key.
  const V* get_identical_at(AvmString key, KeyPositions& positions) const {
    if (const V* at = identical_at(key, positions.first)) [[likely]]
      return at;
    if (const V* at = identical_at(key, positions.second)) return at;
    return get_identical_scanned(key, positions);
  }
  V* get_identical_at_mut(AvmString key, KeyPositions& positions) {
    return const_cast<V*>(std::as_const(*this).get_identical_at(key, positions));
  }
  // get_identical_at's first try alone: the entry at `position` when it
  // holds this very string, else nothing (the key may sit elsewhere).
  [[gnu::always_inline]] const V* identical_at(AvmString key, std::uint32_t position) const {
    if (position < entries_.size() && AvmString::ptr_eq(entries_[position].key, key)) [[likely]]
      return &entries_[position].value;
    return nullptr;
  }
  [[gnu::always_inline]] V* identical_at_mut(AvmString key, std::uint32_t position) {
    return const_cast<V*>(std::as_const(*this).identical_at(key, position));
  }
  // get_identical_at's scan of a small map, after its tries at the
  // positions.
  const V* get_identical_scanned(AvmString key, KeyPositions& positions) const {
    if (!index_.empty()) return nullptr;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (AvmString::ptr_eq(entries_[i].key, key)) {
        positions.found_at(i);
        return &entries_[i].value;
      }
    }
    return nullptr;
  }
  const V* get(wstr::WStr key, bool case_sensitive) const {
    return get_hashed(key, property_key_hash(key), case_sensitive);
  }
  V* get_mut(wstr::WStr key, bool case_sensitive) {
    const std::size_t i = position_of(key, property_key_hash(key), case_sensitive);
    return i == kNotFound ? nullptr : &entries_[i].value;
  }
  bool contains(wstr::WStr key, bool case_sensitive) const { return find(key, case_sensitive).has_value(); }

  // Replaces a matching entry's value in place, or appends. Returns the position.
  std::size_t insert(AvmString key, V value, bool case_sensitive) {
    return insert_hashed(key, property_key_hash(key.as_wstr()), std::move(value), case_sensitive);
  }
  // The same with the key's property_key_hash given.
  std::size_t insert_hashed(AvmString key, std::uint64_t hash, V value, bool case_sensitive) {
    if (auto i = find_hashed(key.as_wstr(), hash, case_sensitive)) {
      entries_[*i].value = std::move(value);
      return *i;
    }
    // Most objects that hold more than their inline entries hold a handful
    // ("__proto__" and a few more): one allocation for them instead of a
    // growth step per property.
    if (entries_.size() == entries_.capacity() && entries_.capacity() < kFirstCapacity)
      entries_.reserve(kFirstCapacity);
    ++shape_;
    entries_.push_back(Entry{key, std::move(value), hash});
    const std::size_t pos = entries_.size() - 1;
    if (!index_.empty() || entries_.size() >= kIndexedFrom) index_add(pos);
    return pos;
  }

  // Room for `count` entries in all, and an index sized for them: a table of
  // members applied at once grows the storage once instead of step by step.
  // No entry moves, so the shape stays.
  void reserve(std::size_t count) {
    if (count <= entries_.capacity()) return;
    entries_.reserve(count);
    if (count >= kIndexedFrom) rebuild_index(count);
  }

  std::optional<V> remove(wstr::WStr key, bool case_sensitive) {
    auto i = find(key, case_sensitive);
    if (!i) return std::nullopt;
    V value = std::move(entries_[*i].value);
    ++shape_;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*i));
    rebuild_index();
    return value;
  }

  // The entries, and the storage, which counts against the arena's budget.
  void trace(gc::Tracer& tracer) const {
    tracer.count_external(storage_bytes());
    tracer.trace(entries_);
  }

  std::optional<std::size_t> find_hashed(wstr::WStr key, std::uint64_t hash, bool case_sensitive) const {
    const std::size_t i = position_of(key, hash, case_sensitive);
    if (i == kNotFound) return std::nullopt;
    return i;
  }

private:
  static constexpr std::size_t kNotFound = ~std::size_t{0};

  // The lookup itself, on every property access: a plain position (kNotFound
  // for none) keeps the loop free of optional bookkeeping.
  std::size_t position_of(wstr::WStr key, std::uint64_t hash, bool case_sensitive) const {
    if (index_.empty()) {
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.hash == hash && property_key_eq(e.key.as_wstr(), key, case_sensitive)) return i;
      }
      return kNotFound;
    }
    // Every entry with this folded hash sits in one probe run; the first in
    // insertion order among the matches wins. Inserting replaces an entry of
    // the same units, so at most one entry matches exactly: a case-sensitive
    // lookup ends at its first match.
    const std::size_t mask = index_.size() - 1;
    std::size_t best = kNotFound;
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t pos = index_[slot];
      if (pos == kEmptySlot) break;
      const Entry& e = entries_[pos];
      if (e.hash != hash) continue;
      if (case_sensitive) {
        if (e.key.as_wstr() == key) return pos;
      } else if (pos < best && key.eq_ignore_case(e.key.as_wstr())) {
        best = pos;
      }
    }
    return best;
  }

  static constexpr std::size_t kIndexedFrom = 12;
  static_assert(kIndexedFrom <= KeyPositions::kNone, "KeyPositions holds the places of a scanned map");
  static constexpr std::size_t kFirstCapacity = 4;
  static constexpr std::uint32_t kEmptySlot = 0xFFFF'FFFFu;

  void index_add(std::size_t pos) {
    if ((entries_.size() + 1) * 2 > index_.size()) {
      rebuild_index();
      return;
    }
    place(pos);
  }
  void place(std::size_t pos) {
    const std::size_t mask = index_.size() - 1;
    std::size_t slot = static_cast<std::size_t>(entries_[pos].hash) & mask;
    while (index_[slot] != kEmptySlot) slot = (slot + 1) & mask;
    index_[slot] = static_cast<std::uint32_t>(pos);
  }
  // An index for the entries, with room for `room` of them in all.
  void rebuild_index(std::size_t room = 0) {
    const std::size_t count = std::max(room, entries_.size());
    if (count < kIndexedFrom) {
      index_.clear();
      return;
    }
    std::size_t capacity = 32;
    while (capacity < count * 2 + 2) capacity *= 2;
    index_.assign(capacity, kEmptySlot);
    for (std::size_t i = 0; i < entries_.size(); ++i) place(i);
  }

  Entries entries_;
  std::vector<std::uint32_t> index_;  // empty while the map is small
  std::uint64_t shape_ = 0;
};

}  // namespace kestrune::avm1
