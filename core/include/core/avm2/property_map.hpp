#pragma once
// PropertyMap<V>: values stored under a QName (namespace and local name) and
// found by Multiname with the namespace-matching rule. Each local name keeps
// its entries in insertion order, two inline; insertion order decides between
// two entries that a lookup's namespace set both matches.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/fatal.hpp"
#include "common/avm_string.hpp"
#include "gc/budget.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/namespace.hpp"
#include "core/avm2/qname.hpp"
#include "wstr/hash.hpp"

namespace kestrune::avm2 {

// 64-bit FNV-1a over the length and units, narrow and wide copies alike.
// Deliberately not noexcept: the standard map then keeps each name's hash in
// its node, so copying a table (every class copies its superclass's) or
// growing it does not hash every name again.
struct NameHash {
  std::size_t operator()(AvmString s) const { return wstr::fnv1a_hash(s.as_wstr()); }
};
// The same reference, or (not both interned) equal units.
struct NameEq {
  bool operator()(AvmString a, AvmString b) const noexcept {
    if (AvmString::ptr_eq(a, b)) return true;
    if (a.is_interned() && b.is_interned()) return false;
    return a.as_wstr() == b.as_wstr();
  }
};

template <class V>
class PropertyMap {
public:
  using Entry = std::pair<Namespace, V>;

  // The first entry, in insertion order, that the multiname's namespaces match.
  const V* get_for_multiname(const Multiname& name) const {
    if (name.has_lazy_component()) [[unlikely]]
      base::fatal("Lookup of an incomplete multiname: " + name.debug());
    if (!name.name() || map_.empty()) return nullptr;
    auto it = map_.find(*name.name());
    if (it == map_.end()) return nullptr;
    const NamespaceSet& set = name.ns();
    if (set.is_single()) {
      // Stored entries always have a namespace, so the any-namespace finds nothing.
      if (!set.single_ns()) return nullptr;
      return it->second.find(*set.single_ns());
    }
    const V* found = nullptr;
    it->second.for_each([&](const Entry& entry) {
      if (found) return;
      for (const Namespace& ns : set.list()) {
        if (entry.first.matches(ns)) {
          found = &entry.second;
          return;
        }
      }
    });
    return found;
  }

  const V* get_for_qname(const QName& name) const {
    auto it = map_.find(name.local_name());
    if (it == map_.end()) return nullptr;
    return it->second.find(name.ns());
  }
  bool contains_qname(AvmString local_name, Namespace ns) const {
    return get_for_qname(QName(ns, local_name)) != nullptr;
  }
  // Whether any entry has the local name, whatever its namespace.
  bool contains_name(AvmString local_name) const { return map_.find(local_name) != map_.end(); }
  // The local names held (each with one or more namespaces).
  std::size_t name_count() const { return map_.size(); }

  // What one more local name takes from the allocator: its node (the link
  // and the name's inline entries) and its share of the buckets.
  static constexpr std::size_t name_bytes() { return node_bytes() + sizeof(void*); }
  // What the map takes from the allocator: a node per local name, the
  // bucket array, and the lists of names with more than two entries. Maps
  // of many names are what a movie of many classes holds most of.
  std::size_t allocated_bytes() const { return walk(nullptr); }

  // Replaces the value of an entry the new namespace matches (keeping the
  // entry's namespace) and returns the old value, or appends a new entry.
  std::optional<V> insert(AvmString local_name, Namespace ns, V value) {
    Entries& entries = map_.try_emplace(local_name).first->second;
    if (V* existing = entries.find_mut(ns)) return std::exchange(*existing, std::move(value));
    entries.push(Entry(ns, std::move(value)));
    return std::nullopt;
  }

  bool empty() const { return map_.empty(); }
  // Every (local name, namespace, value), in the map's order.
  template <class F>
  void for_each(F&& f) const {
    for (const auto& [name, entries] : map_) entries.for_each([&](const Entry& e) { f(name, e.first, e.second); });
  }

  void trace(gc::Tracer& tracer) const { walk(&tracer); }
  // The trace, with allocated_bytes() reported to the tracer as outside
  // memory: one walk over the names for both (a map of many names is slow
  // to walk).
  void trace_counting(gc::Tracer& tracer) const { tracer.count_external(walk(&tracer)); }

private:
  // allocated_bytes(), tracing every name and entry on the way when a tracer
  // is given.
  std::size_t walk(gc::Tracer* tracer) const {
    std::size_t bytes = map_.size() * node_bytes() + gc::allocator_size(map_.bucket_count() * sizeof(void*));
    for (const auto& [name, entries] : map_) {
      bytes += entries.allocated_bytes();
      if (!tracer) continue;
      tracer->trace(name);
      entries.for_each([&](const Entry& e) {
        tracer->trace(e.first);
        tracer->trace(e.second);
      });
    }
    return bytes;
  }

  // The link, the name with its entries, and the kept hash.
  static constexpr std::size_t node_bytes() {
    return gc::allocator_size(sizeof(void*) + sizeof(typename Map::value_type) + sizeof(std::size_t));
  }

  // A local name's entries: two inline, the rest in a list.
  class Entries {
  public:
    template <class F>
    void for_each(F&& f) const {
      if (first_) f(*first_);
      if (second_) f(*second_);
      for (const Entry& e : rest_) f(e);
    }
    const V* find(Namespace requested) const {
      const V* found = nullptr;
      for_each([&](const Entry& e) {
        if (!found && e.first.matches(requested)) found = &e.second;
      });
      return found;
    }
    V* find_mut(Namespace requested) { return const_cast<V*>(find(requested)); }
    std::size_t allocated_bytes() const { return gc::allocator_size(rest_.capacity() * sizeof(Entry)); }
    void push(Entry entry) {
      if (!first_) first_.emplace(std::move(entry));
      else if (!second_) second_.emplace(std::move(entry));
      else rest_.push_back(std::move(entry));
    }

  private:
    std::optional<Entry> first_;
    std::optional<Entry> second_;
    std::vector<Entry> rest_;
  };

  using Map = std::unordered_map<AvmString, Entries, NameHash, NameEq>;
  Map map_;
};

}  // namespace kestrune::avm2
