#pragma once
// DynamicMap: the dynamic properties of one script object, keyed by string,
// unsigned index or object, each with an enumerable flag, and the cursor
// behind for-in. Entries keep their storage position until the map is
// compacted, so removing the entry a for-in stands on leaves the following
// ones where they were and the loop goes on with the next. (The listed hash
// maps either move entries on removal or hide their slot positions, which the
// 1-based enumeration indices are counted over.) A small map, the usual
// object of a few members, has no index at all: its slots are searched in
// order, which costs less than hashing the key; the index is built once the
// slots outgrow kMostUnindexed.
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "common/avm_string.hpp"
#include "gc/budget.hpp"
#include "core/avm2/object_handle.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

class DynamicKey {
public:
  enum class Form : std::uint8_t { String = 0, Uint = 1, Object = 2 };

  static DynamicKey string(AvmString s) { return DynamicKey(s); }
  static DynamicKey index(std::uint32_t i) { return DynamicKey(i); }
  static DynamicKey object(Object o) { return DynamicKey(o); }
  // A name becomes an index key when it reads as a decimal u32 (digits, an
  // optional "+", leading zeros allowed), else a string key.
  static DynamicKey from_name(AvmString name);
  // The decimal u32 a name reads as, if it does.
  static std::optional<std::uint32_t> parse_index(wstr::WStr name);

  Form form() const { return static_cast<Form>(v_.index()); }
  AvmString as_string() const { return std::get<AvmString>(v_); }
  std::uint32_t as_index() const { return std::get<std::uint32_t>(v_); }
  Object as_object() const { return std::get<Object>(v_); }
  // The key as a value: a String, a Number for an index, the object.
  Value to_value() const;

  std::uint64_t hash() const;
  // Inline: a small map compares the key with each of its keys in turn.
  friend bool operator==(const DynamicKey& a, const DynamicKey& b) {
    if (a.v_.index() != b.v_.index()) return false;
    if (const AvmString* x = std::get_if<AvmString>(&a.v_)) {
      const AvmString y = *std::get_if<AvmString>(&b.v_);
      if (AvmString::ptr_eq(*x, y)) return true;
      // Equal interned strings are one string.
      if (x->is_interned() && y.is_interned()) return false;
      return x->as_wstr() == y.as_wstr();
    }
    if (a.form() == Form::Uint) return a.as_index() == b.as_index();
    return a.as_object() == b.as_object();
  }

  void trace(gc::Tracer& tracer) const {
    std::visit([&](const auto& x) { tracer.trace(x); }, v_);
  }

private:
  explicit DynamicKey(AvmString s) : v_(s) {}
  explicit DynamicKey(std::uint32_t i) : v_(i) {}
  explicit DynamicKey(Object o) : v_(o) {}
  std::variant<AvmString, std::uint32_t, Object> v_;
};

class DynamicMap {
public:
  struct Entry {
    DynamicKey key;
    Value value;
    bool enumerable;
    void trace(gc::Tracer& tracer) const {
      key.trace(tracer);
      value.trace(tracer);
    }
  };
  struct Removed {
    Value value;
    bool enumerable;
  };

  bool contains_key(const DynamicKey& key) const { return slot_of(key) != kNoSlot; }
  const Value* get(const DynamicKey& key) const;

  // A new key is enumerable; a replaced value keeps its flag. True for a new
  // key.
  bool insert(const DynamicKey& key, Value value);
  // The same insertion; the bytes the map took outside the arena for it (its
  // slots or its index grown), which the caller counts against the memory
  // budget.
  std::size_t insert_counted(const DynamicKey& key, Value value);
  // What the map's slots and index take from the system allocator.
  std::size_t outside_bytes() const;
  std::optional<Removed> remove(const DynamicKey& key);
  bool set_enumerable(const DynamicKey& key, bool enumerable);
  bool is_enumerable(const DynamicKey& key) const;

  // The for-in step: 0 starts; nullopt when there is no further entry.
  std::optional<std::uint32_t> next_index(std::uint32_t last);
  // The entry at a 1-based enumeration index (the cursor's slot when the
  // index is the cursor's), without moving the cursor.
  const Entry* entry_at(std::uint32_t index) const;

  std::size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }
  // Live entries in storage order.
  template <class F>
  void for_each(F&& f) const {
    for (const auto& slot : slots_)
      if (slot) f(*slot);
  }

  void trace(gc::Tracer& tracer) const {
    tracer.count_external(outside_bytes());
    for (const auto& slot : slots_) {
      if (!slot) continue;
      if (!weak_object_keys_ || slot->key.form() != DynamicKey::Form::Object) slot->key.trace(tracer);
      slot->value.trace(tracer);
    }
  }

  // With weak object keys, trace leaves object keys out: their entries are
  // removed when the key is collected (the owner prunes them between marking
  // and sweeping, through `remove_object_keys_if`).
  void set_weak_object_keys(bool weak) { weak_object_keys_ = weak; }
  bool weak_object_keys() const { return weak_object_keys_; }
  template <class Dead>
  void remove_object_keys_if(Dead&& dead) {
    std::vector<DynamicKey> doomed;
    for (const auto& slot : slots_)
      if (slot && slot->key.form() == DynamicKey::Form::Object && dead(slot->key.as_object()))
        doomed.push_back(slot->key);
    for (const DynamicKey& key : doomed) remove(key);
  }

private:
  struct KeyHash {
    std::size_t operator()(const DynamicKey& k) const noexcept { return k.hash(); }
  };
  // The most slots searched in order before the map keeps an index.
  static constexpr std::size_t kMostUnindexed = 8;
  // The slot of a key, kNoSlot when it has none. (A plain number comes back
  // in a register; an optional one made in memory costs a stall on return.)
  static constexpr std::uint32_t kNoSlot = 0xFFFF'FFFFu;
  std::uint32_t slot_of(const DynamicKey& key) const;
  void build_index();
  std::optional<std::uint32_t> nth_enumerable_slot(std::uint32_t n) const;
  std::optional<std::uint32_t> next_enumerable_slot(std::uint32_t from) const;
  void compact();

  using Index = absl::flat_hash_map<DynamicKey, std::uint32_t, KeyHash>;

  std::vector<std::optional<Entry>> slots_;  // storage positions; nullopt: removed
  // Key to slot, kept once the slots outgrow kMostUnindexed; on its own, so
  // that the many small maps (one in every object) stay small.
  std::unique_ptr<Index> index_;
  std::uint32_t live_ = 0;
  std::uint32_t removed_ = 0;
  std::uint32_t cursor_index_ = 0;
  std::uint32_t cursor_slot_ = 0;
  bool weak_object_keys_ = false;
};

}  // namespace kestrune::avm2
