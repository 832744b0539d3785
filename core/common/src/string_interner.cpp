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

AvmStringInterner::AvmStringInterner(gc::Mutation& mc) : table_(make_table(mc)), common_(make_common(mc, *this)) {}

gc::Gc<AvmStringInterner::Table> AvmStringInterner::make_table(gc::Mutation& mc) {
  const gc::Gc<Table> table = mc.make<Table>();
  gc::Gc<Table>::write(mc, table).entries.resize(kInitialSlots);
  mc.add_weak_sweeper(*table, &Table::drop_unmarked);
  return table;
}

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
  raw_insert(hash(string.as_wstr()), string);
  return string;
}

AvmStringInterner::Found AvmStringInterner::lookup_hashed(wstr::WStr key, std::uint64_t h) const {
  const std::vector<Entry>& entries = table_->entries;
  const std::size_t mask = entries.size() - 1;
  for (std::size_t i = h & mask; entries[i].string != nullptr; i = (i + 1) & mask) {
    if (entries[i].hash == h && entries[i].string->as_wstr() == key)
      return Found{AvmString(gc::Gc<AvmStringRepr>::from_raw(entries[i].string)), h};
  }
  return Found{std::nullopt, h};
}

AvmString AvmStringInterner::intern(gc::Mutation& mc, AvmString string) {
  if (string.is_interned()) return string;
  Found found = lookup(string.as_wstr());
  if (found.string) return *found.string;
  AvmString detached = AvmString::detach(mc, string);
  if (detached.owner()) [[unlikely]]
    base::fatal("bug: we interned a dependent string");
  gc::Gc<AvmStringRepr>::write(mc, detached.as_gc()).capacity_word_ |= AvmStringRepr::kInternedFlag;
  raw_insert(found.hash, detached);
  return detached;
}

AvmString AvmStringInterner::intern_wstr(gc::Mutation& mc, wstr::MaybeOwned units) {
  Found found = lookup(units.view());
  if (found.string) return *found.string;  // an owned buffer goes with `units`
  AvmString string = AvmString::new_cow_wstr(mc, std::move(units));
  gc::Gc<AvmStringRepr>::write(mc, string.as_gc()).capacity_word_ |= AvmStringRepr::kInternedFlag;
  raw_insert(found.hash, string);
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
  Found found = lookup_hashed(wstr::WStr::from_latin1(constant_bytes), hash);
  if (found.string) return *found.string;
  AvmString string = AvmString::new_static(mc, constant_bytes);
  gc::Gc<AvmStringRepr>::write(mc, string.as_gc()).capacity_word_ |= AvmStringRepr::kInternedFlag;
  raw_insert(found.hash, string);
  return string;
}

void AvmStringInterner::raw_insert(std::uint64_t hash, AvmString string) {
  if (over_load(table_->count + 1, table_->entries.size())) grow();
  place(*table_, Entry{hash, string.as_gc().get()});
}

void AvmStringInterner::place(const Table& table, Entry entry) {
  const std::size_t mask = table.entries.size() - 1;
  std::size_t i = entry.hash & mask;
  while (table.entries[i].string != nullptr) i = (i + 1) & mask;
  table.entries[i] = entry;
  ++table.count;
}

void AvmStringInterner::grow() {
  // Every entry is alive (the collections drop the others), so a full table
  // doubles.
  std::vector<Entry> old(table_->entries.size() * 2);
  old.swap(table_->entries);
  table_->count = 0;
  for (const Entry& entry : old)
    if (entry.string != nullptr) place(*table_, entry);
}

void AvmStringInterner::Table::drop_unmarked(const gc::Object& owner) {
  // Removal shifts later entries of a run back over the hole, never past the
  // slot being looked at: every entry behind it has been seen alive, so one
  // pass sees each entry once it has settled. (No allocation: the sweep's
  // rule.)
  const auto& table = static_cast<const Table&>(owner);
  for (std::size_t i = 0; i < table.entries.size();) {
    const AvmStringRepr* string = table.entries[i].string;
    if (string != nullptr && !gc::Heap::is_marked(*string)) {
      remove_at(table, i);
    } else {
      ++i;
    }
  }
}

void AvmStringInterner::remove_at(const Table& table, std::size_t index) {
  // Backward-shift deletion keeps every probe sequence unbroken without
  // tombstones.
  std::vector<Entry>& entries = table.entries;
  const std::size_t mask = entries.size() - 1;
  std::size_t hole = index;
  entries[hole] = Entry{};
  --table.count;
  for (std::size_t i = (hole + 1) & mask; entries[i].string != nullptr; i = (i + 1) & mask) {
    const std::size_t home = entries[i].hash & mask;
    // The entry at i may fill the hole unless its home lies cyclically in (hole, i].
    const bool stays = hole < i ? (home > hole && home <= i) : (home > hole || home <= i);
    if (stays) continue;
    entries[hole] = entries[i];
    entries[i] = Entry{};
    hole = i;
  }
}

}  // namespace kestrune
