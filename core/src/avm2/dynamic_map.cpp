// Keys of dynamic properties and the map that holds them.
#include "core/avm2/dynamic_map.hpp"

#include "wstr/hash.hpp"

namespace kestrune::avm2 {

// Turns dynamic property names into keys and keeps the values in slots, in order of insertion. A
// name that reads as a decimal number up to 4294967295 becomes an index key, so "7" and "007"
// reach the same entry. Lookups go through slot_of, which scans the slots of a small map and asks
// a hash table once one exists; insert, remove and compact keep the two in step. A removed entry
// leaves an empty slot until compact closes the gaps. Enumeration passes 1-based positions between
// next_index and entry_at, which share a cursor to avoid recounting.
std::optional<std::uint32_t> DynamicKey::parse_index(wstr::WStr name) {
  std::uint32_t i = 0;
  const std::uint32_t n = name.len();
  if (n > 0 && name[0] == '+') i = 1;
  if (i == n) return std::nullopt;
  std::uint64_t value = 0;
  for (; i < n; ++i) {
    const std::uint16_t u = name[i];
    if (u < '0' || u > '9') return std::nullopt;
    value = value * 10 + (u - '0');
    if (value > 0xFFFF'FFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// The spelling is lost for index keys: "+5" becomes index 5, and to_value gives back the number 5.
DynamicKey DynamicKey::from_name(AvmString name) {
  if (auto index = parse_index(name.as_wstr())) return DynamicKey::index(*index);
  return DynamicKey::string(name);
}

Value DynamicKey::to_value() const {
  switch (form()) {
    case Form::String: return Value(as_string());
    // An index can reach 4294967295, past the range of a signed 32-bit integer, but a double holds
    // it exactly.
    case Form::Uint: return Value(static_cast<double>(as_index()));
    case Form::Object: return Value(as_object());
  }
  return Value();
}

std::uint64_t DynamicKey::hash() const {
  wstr::Fnv1a64 h;
  // The form goes in first, so equal payload bytes under different forms still feed different
  // input. Shifting writes the low byte first whatever the host's byte order: index 258 is fed as
  // 2, 1, 0, 0.
  const std::uint64_t form_number = static_cast<std::uint64_t>(form());
  std::uint8_t bytes[8];
  for (int k = 0; k < 8; ++k) bytes[k] = static_cast<std::uint8_t>(form_number >> (8 * k));
  h.write(bytes, 8);
  switch (form()) {
    case Form::String: as_string().as_wstr().hash(h); break;
    case Form::Uint: {
      const std::uint32_t i = as_index();
      for (int k = 0; k < 4; ++k) bytes[k] = static_cast<std::uint8_t>(i >> (8 * k));
      h.write(bytes, 4);
      break;
    }
    case Form::Object: {
      const std::uint64_t id = as_object().identity();
      for (int k = 0; k < 8; ++k) bytes[k] = static_cast<std::uint8_t>(id >> (8 * k));
      h.write(bytes, 8);
      break;
    }
  }
  return h.finish();
}

std::uint32_t DynamicMap::slot_of(const DynamicKey& key) const {
  if (index_) {
    // Once the table exists a miss is final, with no scan to fall back on, so it must hold the key
    // of every live slot.
    auto it = index_->find(key);
    if (it == index_->end()) return kNoSlot;
    return it->second;
  }
  for (std::uint32_t s = 0; s < slots_.size(); ++s)
    if (slots_[s] && slots_[s]->key == key) return s;
  return kNoSlot;
}

void DynamicMap::build_index() {
  // Old positions have to go first, because emplace leaves an existing key's number as it was.
  if (index_) index_->clear();
  else index_ = std::make_unique<Index>();
  index_->reserve(slots_.size() * 2);
  for (std::uint32_t s = 0; s < slots_.size(); ++s)
    if (slots_[s]) index_->emplace(slots_[s]->key, s);
}

const Value* DynamicMap::get(const DynamicKey& key) const {
  const std::uint32_t slot = slot_of(key);
  if (slot == kNoSlot) return nullptr;
  // The pointer leads into slots_, so an insertion that reallocates or a removal that compacts
  // makes it dangle.
  return &slots_[slot]->value;
}

bool DynamicMap::insert(const DynamicKey& key, Value value) {
  if (const std::uint32_t slot = slot_of(key); slot != kNoSlot) {
    // An overwritten key keeps its slot, and with it its place in the enumeration, and its
    // enumerable flag.
    slots_[slot]->value = value;
    return false;
  }
  const auto slot = static_cast<std::uint32_t>(slots_.size());
  if (slots_.empty()) slots_.reserve(4);
  slots_.emplace_back(std::in_place, key, value, true);
  ++live_;
  // An existing table takes just the new key. Otherwise the slot count, empty slots included,
  // decides whether to build one, and that build already covers the new entry.
  if (index_) {
    index_->emplace(key, slot);
  } else if (slots_.size() > kMostUnindexed) {
    build_index();
  }
  return true;
}

std::size_t DynamicMap::insert_counted(const DynamicKey& key, Value value) {
  const std::size_t before = outside_bytes();
  insert(key, value);
  const std::size_t after = outside_bytes();
  return after > before ? after - before : 0;
}

std::size_t DynamicMap::outside_bytes() const {
  // A map of one member still holds room for four (the first insertion's
  // reserve), which a count per member missed twice over in the many
  // objects of one member (every function's prototype).
  std::size_t bytes = gc::allocator_size(slots_.capacity() * sizeof(std::optional<Entry>));
  if (index_) {
    // The table's slots, a control byte each and a group of them past the end.
    constexpr std::size_t kControlTail = 16;
    bytes += gc::allocator_size(sizeof(Index)) +
             gc::allocator_size(index_->capacity() * (sizeof(Index::value_type) + 1) + kControlTail);
  }
  return bytes;
}

std::optional<DynamicMap::Removed> DynamicMap::remove(const DynamicKey& key) {
  const std::uint32_t slot = slot_of(key);
  if (slot == kNoSlot) return std::nullopt;
  if (index_) index_->erase(key);
  // Value and flag are copied out before the reset destroys the entry.
  Removed removed{slots_[slot]->value, slots_[slot]->enumerable};
  slots_[slot].reset();
  --live_;
  // Counts the slots emptied since the last compaction. With 10 entries left the 33rd removal
  // compacts, with 50 left the 51st does.
  ++removed_;
  // Removed slots are reclaimed once they outnumber the live entries; the
  // positions change then, as any growth of a hash table changes them.
  if (removed_ > 32 && removed_ > live_) compact();
  return removed;
}

bool DynamicMap::set_enumerable(const DynamicKey& key, bool enumerable) {
  const std::uint32_t slot = slot_of(key);
  if (slot == kNoSlot) return false;
  slots_[slot]->enumerable = enumerable;
  return true;
}

bool DynamicMap::is_enumerable(const DynamicKey& key) const {
  const std::uint32_t slot = slot_of(key);
  return slot != kNoSlot && slots_[slot]->enumerable;
}

std::optional<std::uint32_t> DynamicMap::next_enumerable_slot(std::uint32_t from) const {
  for (std::uint32_t s = from; s < slots_.size(); ++s)
    if (slots_[s] && slots_[s]->enumerable) return s;
  return std::nullopt;
}

// The slot of the n-th (1-based) enumerable entry.
std::optional<std::uint32_t> DynamicMap::nth_enumerable_slot(std::uint32_t n) const {
  // An n of 0 finds nothing, since seen is at least 1 whenever it is compared.
  std::uint32_t seen = 0;
  for (std::uint32_t s = 0; s < slots_.size(); ++s) {
    if (slots_[s] && slots_[s]->enumerable && ++seen == n) return s;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> DynamicMap::next_index(std::uint32_t last) {
  std::uint32_t from;
  // Here last is the position handed out before, or 0 to start. If the cursor still stands on it
  // the walk goes on from the next slot; otherwise the position is counted again from the first
  // slot.
  if (last == 0) {
    from = 0;
  } else if (last == cursor_index_) {
    from = cursor_slot_ + 1;
  } else {
    auto slot = nth_enumerable_slot(last);
    if (!slot) {
      cursor_index_ = cursor_slot_ = 0;
      return std::nullopt;
    }
    from = *slot + 1;
  }
  auto next = next_enumerable_slot(from);
  if (!next) return std::nullopt;
  cursor_index_ = last + 1;
  cursor_slot_ = *next;
  return cursor_index_;
}

const DynamicMap::Entry* DynamicMap::entry_at(std::uint32_t index) const {
  if (index == 0) return nullptr;
  if (index == cursor_index_ && cursor_slot_ < slots_.size()) {
    const auto& slot = slots_[cursor_slot_];
    // The entry under the cursor may have been removed or hidden since next_index stopped there;
    // that gives null, not the entry after it.
    return slot && slot->enumerable ? &*slot : nullptr;
  }
  auto slot = nth_enumerable_slot(index);
  return slot ? &*slots_[*slot] : nullptr;
}

void DynamicMap::compact() {
  std::vector<std::optional<Entry>> live;
  live.reserve(live_);
  for (auto& slot : slots_)
    if (slot) live.push_back(std::move(slot));
  slots_ = std::move(live);
  removed_ = 0;
  if (slots_.size() > kMostUnindexed) {
    build_index();
  } else {
    index_.reset();
  }
  // Slot numbers have changed, so the old cursor would point at the wrong entry. Position 0 means
  // no cursor, and the next step recounts.
  cursor_index_ = cursor_slot_ = 0;
}

}  // namespace kestrune::avm2
