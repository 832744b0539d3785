#pragma once
// Read access to the names of an ABC file as the packer needs them: pool
// strings, qualified names of definitions and their text forms.
#include <optional>
#include <string>
#include <string_view>

#include "swf/avm2/types.hpp"

namespace as3pack {

namespace abc = swf::avm2::types;

// A definition's name: namespace kind, namespace URI and local name.
struct QualifiedName {
  abc::NamespaceKind kind = abc::NamespaceKind::Package;
  std::string uri;
  std::string local;
  bool operator==(const QualifiedName&) const = default;

  bool is_private() const { return kind == abc::NamespaceKind::Private; }
  // "flash.display::Sprite", or "Object" for the empty URI.
  std::string text() const { return uri.empty() ? local : uri + "::" + local; }
};

class Pool {
public:
  explicit Pool(const abc::AbcFile& file) : file_(file) {}

  // The string of a pool index; index 0 and indexes past the pool give "".
  std::string_view string(abc::Index<abc::PoolString> index) const;
  const abc::Namespace* ns(abc::Index<abc::Namespace> index) const;
  const abc::Multiname* multiname(abc::Index<abc::Multiname> index) const;
  // The name of a QName-kind multiname; none for other kinds or bad indexes.
  std::optional<QualifiedName> qname(abc::Index<abc::Multiname> index) const;
  // A multiname written as a QName or as a one-namespace multiname.
  std::optional<QualifiedName> single_name(abc::Index<abc::Multiname> index) const;
  // The metadata entry's name and the value of one of its keys ("" = the
  // unnamed first value).
  std::string_view metadata_name(abc::Index<abc::Metadata> index) const;
  std::optional<std::string_view> metadata_value(abc::Index<abc::Metadata> index, std::string_view key) const;

private:
  const abc::AbcFile& file_;
};

// Pool entries equal to the one given, added at the end when there is none
// yet; the index of the entry.
abc::Index<abc::PoolString> intern_string(abc::AbcFile& file, std::string_view s);
abc::Index<abc::Namespace> intern_namespace(abc::AbcFile& file, const abc::Namespace& ns);
abc::Index<abc::Multiname> intern_multiname(abc::AbcFile& file, const abc::Multiname& m);

// The metadata of a trait with this name, if any.
std::optional<abc::Index<abc::Metadata>> find_metadata(const Pool& pool, const abc::Trait& trait,
                                                       std::string_view name);

}  // namespace as3pack
