#pragma once
// The per-player string interner: interning makes equal strings one object, so
// that names of properties, classes and namespaces compare and hash cheaply
// and are stored once. It holds the CommonStrings strongly and every other
// interned string weakly: a string nothing else references is collected, and
// the collection drops its entry just before it frees the string (the table
// is an arena object that sweeps its own entries after marking). So every
// entry is a live string, and an entry costs no weak handle.
//
// The interner lives in the player's arena root (it is traced with it):
//
//   struct PlayerRoot { kestrune::AvmStringInterner strings; ...
//     void trace(gc::Tracer& t) const { t.trace(strings); ... } };
//   PlayerRoot{kestrune::AvmStringInterner(mc), ...}
//
// Every interned string carries the interned flag and has no owner.
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/avm_string.hpp"
#include "common/common_strings.hpp"
#include "gc/arena.hpp"
#include "wstr/wstr.hpp"

namespace kestrune {

class AvmStringInterner {
public:
  explicit AvmStringInterner(gc::Mutation& mc);
  AvmStringInterner(AvmStringInterner&&) = default;
  AvmStringInterner& operator=(AvmStringInterner&&) = default;

  // The interned string equal to `string`. A string that is already interned
  // comes back at once; otherwise an equal interned string is returned, or the
  // string itself is interned (a dependent string as an owned copy).
  AvmString intern(gc::Mutation& mc, AvmString string);
  // The interned string with these units; an owned buffer is taken over when a
  // new string is needed and released otherwise.
  AvmString intern_wstr(gc::Mutation& mc, wstr::MaybeOwned units);
  // The interned string of constant ASCII bytes (not copied when new).
  AvmString intern_static(gc::Mutation& mc, std::string_view constant_bytes);
  // The same for bytes whose hash_of_latin1 was worked out beforehand
  // (names in the program's tables, hashed when it was compiled).
  AvmString intern_static(gc::Mutation& mc, std::string_view constant_bytes, std::uint64_t hash);

  const CommonStrings& common() const { return common_; }

  // The interned decimal name of a small index ("0" … "1023"), kept alive
  // from its first use: every array, arguments object and element read names
  // its elements by these, so they are made once per player, not per array.
  // Inline for the names made already: element reads ask one a read.
  static constexpr std::uint32_t kIndexNames = 1024;
  AvmString index_name(gc::Mutation& mc, std::uint32_t index) {
    if (index < index_names_.size()) [[likely]]
      return index_names_[index];
    return make_index_names(mc, index);
  }

  // Entries in the table (each a live string).
  std::size_t entry_count() const { return table_->count; }

  // The interner's string hash: 64-bit FNV-1a of WStr::hash's byte sequence.
  static std::uint64_t hash(wstr::WStr units) { return wstr::fnv1a_hash(units); }
  // hash of the narrow string of these bytes, as a constant expression: the
  // length word's four bytes, low first, then the bytes.
  static constexpr std::uint64_t hash_of_latin1(std::string_view bytes) {
    constexpr std::uint64_t kPrime = 0x100000001b3ull;
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto n = static_cast<std::uint32_t>(bytes.size());
    for (int shift = 0; shift < 32; shift += 8) h = (h ^ ((n >> shift) & 0xFF)) * kPrime;
    for (const char c : bytes) h = (h ^ static_cast<std::uint8_t>(c)) * kPrime;
    return h;
  }

  void trace(gc::Tracer& tracer) const {
    tracer.trace(table_);
    tracer.trace(common_);
    tracer.trace(index_names_);
  }

private:
  struct Entry {
    std::uint64_t hash = 0;
    const AvmStringRepr* string = nullptr;  // null in a free slot; not traced
  };
  // Open addressing, linear probing; the size a power of two. The entries
  // are weak: the collector calls drop_unmarked after marking.
  class Table final : public gc::Object {
  public:
    void trace(gc::Tracer&) const override {}
    static void drop_unmarked(const gc::Object& owner);
    // Changed by the sweep, which sees the table as const.
    mutable std::vector<Entry> entries;
    mutable std::size_t count = 0;
  };
  struct Found {
    std::optional<AvmString> string;
    std::uint64_t hash;
  };

  // The interned string equal to `key` or, when there is none, its hash.
  Found lookup(wstr::WStr key) const { return lookup_hashed(key, hash(key)); }
  Found lookup_hashed(wstr::WStr key, std::uint64_t hash) const;
  static gc::Gc<Table> make_table(gc::Mutation& mc);
  AvmString insert_static(gc::Mutation& mc, std::string_view constant_bytes);
  // index_name past the names made so far: makes them up to `index`.
  AvmString make_index_names(gc::Mutation& mc, std::uint32_t index);
  void raw_insert(std::uint64_t hash, AvmString string);
  void grow();
  static void remove_at(const Table& table, std::size_t index);
  static void place(const Table& table, Entry entry);
  static CommonStrings make_common(gc::Mutation& mc, AvmStringInterner& interner);

  gc::Gc<Table> table_;
  CommonStrings common_;  // made after the table, which it fills
  std::vector<AvmString> index_names_;  // by index, made up to the highest asked
};

// What string operations that may hand out common strings need: the mutation
// and the player's interner.
struct StringContext {
  gc::Mutation& mc;
  AvmStringInterner& interner;
  const CommonStrings& common() const { return interner.common(); }
};

}  // namespace kestrune
