/*
 * Looks up names and metadata in an ABC file and adds constants to its pool. Strings, namespaces,
 * multinames and namespace sets are numbered from 1, with 0 meaning no entry, while metadata is
 * numbered from 0. Pool answers a bad index with an empty result instead of failing. The intern
 * functions reuse an equal entry or append a new one, so indexes handed out earlier keep their
 * meaning.
 */
#include "as3pack/pool.hpp"

namespace as3pack {

// The view points into the file's string list, so do not keep it across intern_string, which may
// move the strings. An index out of range reads the same as an empty string.
std::string_view Pool::string(abc::Index<abc::PoolString> index) const {
  const auto& strings = file_.constant_pool.strings;
  if (index.value == 0 || index.value > strings.size()) return {};
  return strings[index.value - 1];
}

// The pointer is into the pool's own list and may dangle once a namespace is added.
const abc::Namespace* Pool::ns(abc::Index<abc::Namespace> index) const {
  const auto& list = file_.constant_pool.namespaces;
  if (index.value == 0 || index.value > list.size()) return nullptr;
  return &list[index.value - 1];
}

// As with ns, adding a multiname may invalidate the pointer.
const abc::Multiname* Pool::multiname(abc::Index<abc::Multiname> index) const {
  const auto& list = file_.constant_pool.multinames;
  if (index.value == 0 || index.value > list.size()) return nullptr;
  return &list[index.value - 1];
}

// Copies both strings, so the result outlives later changes to the pool. A missing namespace gives
// none, but a missing string just leaves that part empty.
std::optional<QualifiedName> Pool::qname(abc::Index<abc::Multiname> index) const {
  const abc::Multiname* m = multiname(index);
  if (m == nullptr || m->kind != abc::MultinameKind::QName) return std::nullopt;
  const abc::Namespace* n = ns(m->namespace_index);
  if (n == nullptr) return std::nullopt;
  return QualifiedName{n->kind, std::string(string(n->name)), std::string(string(m->name))};
}

std::optional<QualifiedName> Pool::single_name(abc::Index<abc::Multiname> index) const {
  if (auto q = qname(index)) return q;
  const abc::Multiname* m = multiname(index);
  if (m == nullptr || m->kind != abc::MultinameKind::Multiname) return std::nullopt;
  const auto& sets = file_.constant_pool.namespace_sets;
  if (m->namespace_set.value == 0 || m->namespace_set.value > sets.size()) return std::nullopt;
  const auto& set = sets[m->namespace_set.value - 1].namespaces;
  // With two or more namespaces the name could mean several definitions, so a set of exactly one
  // is required.
  if (set.size() != 1) return std::nullopt;
  const abc::Namespace* n = ns(set.front());
  if (n == nullptr) return std::nullopt;
  return QualifiedName{n->kind, std::string(string(n->name)), std::string(string(m->name))};
}

namespace {

// T is given by the caller because the index type can differ from the stored type: strings are
// indexed as PoolString. In a list of three, a new entry gets index 4 and a repeat of the first
// gets 1.
template <class T, class Entry>
abc::Index<T> intern(std::vector<Entry>& list, const Entry& wanted) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == wanted) return abc::Index<T>(static_cast<std::uint32_t>(i + 1));
  }
  list.push_back(wanted);
  return abc::Index<T>(static_cast<std::uint32_t>(list.size()));
}

}  // namespace

abc::Index<abc::PoolString> intern_string(abc::AbcFile& file, std::string_view s) {
  return intern<abc::PoolString>(file.constant_pool.strings, std::string(s));
}

abc::Index<abc::Namespace> intern_namespace(abc::AbcFile& file, const abc::Namespace& ns) {
  return intern<abc::Namespace>(file.constant_pool.namespaces, ns);
}

abc::Index<abc::Multiname> intern_multiname(abc::AbcFile& file, const abc::Multiname& m) {
  return intern<abc::Multiname>(file.constant_pool.multinames, m);
}

std::string_view Pool::metadata_name(abc::Index<abc::Metadata> index) const {
  if (index.value >= file_.metadata.size()) return {};
  return string(file_.metadata[index.value].name);
}

// The first item with the key wins. None means the key is absent, which differs from a key present
// with an empty value.
std::optional<std::string_view> Pool::metadata_value(abc::Index<abc::Metadata> index, std::string_view key) const {
  if (index.value >= file_.metadata.size()) return std::nullopt;
  for (const abc::MetadataItem& item : file_.metadata[index.value].items) {
    if (string(item.key) == key) return string(item.value);
  }
  return std::nullopt;
}

// Returns the index of the first match in the trait's own order, ready to pass to metadata_value.
std::optional<abc::Index<abc::Metadata>> find_metadata(const Pool& pool, const abc::Trait& trait,
                                                       std::string_view name) {
  for (auto m : trait.metadata) {
    if (pool.metadata_name(m) == name) return m;
  }
  return std::nullopt;
}

}  // namespace as3pack
