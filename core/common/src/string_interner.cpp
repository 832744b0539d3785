#include "common/string_interner.hpp"

#include <bit>

#include <fmt/format.h>

#include "base/fatal.hpp"

namespace kestrune {

namespace {
// Room for the common strings and the names of a player's two global
// environments, so that building them never grows the table.
constexpr std::size_t kInitialSlots = 2048;
// At most three quarters of the slots are used, keeping linear probes short.
constexpr bool over_load(std::size_t count, std::size_t slots) { return 4 * count > 3 * slots; }
}  // namespace

AvmStringInterner::AvmStringInterner(gc::Mutation& mc) : entries_(kInitialSlots), common_(make_common(mc, *this)) {}

CommonStrings AvmStringInterner::make_common(gc::Mutation& mc, AvmStringInterner& interner) {
  std::vector<AvmString> strings;
  strings.reserve(CommonStrings::kCount);
  // The common strings are all distinct: no lookups needed.
  for (std::size_t i = 0; i < CommonStrings::kCount; ++i) {
    strings.push_back(interner.insert_static(mc, CommonStrings::text_of(i)));
  }
  return CommonStrings(std::move(strings));
}

AvmString AvmStringInterner::insert_static(gc::Mutation& mc, std::string_view constant_bytes) {
  AvmString string = AvmString::new_static(mc, constant_bytes);
  gc::Gc<AvmStringRepr>::write(mc, string.as_gc()).capacity_word_ |= AvmStringRepr::kInternedFlag;
  raw_insert(mc, hash(string.as_wstr()), string);
  return string;
}

AvmStringInterner::Found AvmStringInterner::lookup_hashed(const gc::Mutation& mc, wstr::WStr key, std::uint64_t h) {
  const std::size_t mask = entries_.size() - 1;
restart:
  for (std::size_t i = h & mask; !entries_[i].string.is_empty(); i = (i + 1) & mask) {
    if (entries_[i].hash != h) continue;
    std::optional<gc::Gc<AvmStringRepr>> live = entries_[i].string.upgrade(mc);
    if (!live) {
      // Freed (or about to be): drop the entry; the shift may move entries
      // behind it forward, so probe again from the start.
      remove_at(i);
      goto restart;
    }
    if ((*live)->as_wstr() == key) return Found{AvmString(*live), h};
  }
  return Found{std::nullopt, h};
}

AvmString AvmStringInterner::intern(gc::Mutation& mc, AvmString string) {
  if (string.is_interned()) return string;
  Found found = lookup(mc, string.as_wstr());
  if (found.string) return *found.string;
  AvmString detached = AvmString::detach(mc, string);
  if (detached.owner()) [[unlikely]]
    base::fatal("bug: we interned a dependent string");
  gc::Gc<AvmStringRepr>::write(mc, detached.as_gc()).capacity_word_ |= AvmStringRepr::kInternedFlag;
  raw_insert(mc, found.hash, detached);
  return detached;
}

AvmString AvmStringInterner::intern_wstr(gc::Mutation& mc, wstr::MaybeOwned units) {
  Found found = lookup(mc, units.view());
  if (found.string) return *found.string;  // an owned buffer goes with `units`
  AvmString string = AvmString::new_cow_wstr(mc, std::move(units));
  gc::Gc<AvmStringRepr>::write(mc, string.as_gc()).capacity_word_ |= AvmStringRepr::kInternedFlag;
  raw_insert(mc, found.hash, string);
  return string;
}

AvmString AvmStringInterner::make_index_names(gc::Mutation& mc, std::uint32_t index) {
  if (index >= kIndexNames) [[unlikely]]
    base::fatal("index name out of range");
  while (index_names_.size() <= index) {
    const auto next = static_cast<std::uint32_t>(index_names_.size());
    if (next <= 9) {
      index_names_.push_back(common_.ascii_char(static_cast<std::uint8_t>('0' + next)));
      continue;
    }
    char digits[4];
    const auto end = fmt::format_to(digits, "{}", next);
    index_names_.push_back(intern_wstr(mc, wstr::WStr::from_latin1(std::string_view(digits, end))));
  }
  return index_names_[index];
}

AvmString AvmStringInterner::intern_static(gc::Mutation& mc, std::string_view constant_bytes) {
  const wstr::WStr units = wstr::WStr::from_latin1(constant_bytes);
  return intern_static(mc, constant_bytes, hash(units));
}

AvmString AvmStringInterner::intern_static(gc::Mutation& mc, std::string_view constant_bytes, std::uint64_t hash) {
  Found found = lookup_hashed(mc, wstr::WStr::from_latin1(constant_bytes), hash);
  if (found.string) return *found.string;
  AvmString string = AvmString::new_static(mc, constant_bytes);
  gc::Gc<AvmStringRepr>::write(mc, string.as_gc()).capacity_word_ |= AvmStringRepr::kInternedFlag;
  raw_insert(mc, found.hash, string);
  return string;
}

void AvmStringInterner::raw_insert(gc::Mutation& mc, std::uint64_t hash, AvmString string) {
  if (over_load(count_ + 1, entries_.size())) make_room(mc);
  place(Entry{hash, string.downgrade(mc)});
}

void AvmStringInterner::place(Entry&& entry) {
  const std::size_t mask = entries_.size() - 1;
  std::size_t i = entry.hash & mask;
  while (!entries_[i].string.is_empty()) i = (i + 1) & mask;
  entries_[i] = std::move(entry);
  ++count_;
}

void AvmStringInterner::make_room(const gc::Mutation& mc) {
  // Drop every dead entry first. Grow only when at least half of the entries
  // were alive; otherwise the freed room is enough.
  const std::size_t before = count_;
  std::vector<Entry> live;
  live.reserve(count_);
  for (Entry& entry : entries_) {
    if (!entry.string.is_empty() && entry.string.upgrade(mc)) live.push_back(std::move(entry));
  }
  std::size_t slots = entries_.size();
  if (2 * live.size() >= before) {
    while (over_load(before + 1, slots)) slots *= 2;
  }
  while (over_load(live.size() + 1, slots)) slots *= 2;
  entries_.clear();
  entries_.resize(slots);
  count_ = 0;
  for (Entry& entry : live) place(std::move(entry));
}

void AvmStringInterner::remove_at(std::size_t index) {
  // Backward-shift deletion keeps every probe sequence unbroken without
  // tombstones.
  const std::size_t mask = entries_.size() - 1;
  std::size_t hole = index;
  entries_[hole] = Entry{};
  --count_;
  for (std::size_t i = (hole + 1) & mask; !entries_[i].string.is_empty(); i = (i + 1) & mask) {
    const std::size_t home = entries_[i].hash & mask;
    // The entry at i may fill the hole unless its home lies cyclically in (hole, i].
    const bool stays = hole < i ? (home > hole && home <= i) : (home > hole || home <= i);
    if (stays) continue;
    entries_[hole] = std::move(entries_[i]);
    entries_[i] = Entry{};
    hole = i;
  }
}

}  // namespace kestrune
