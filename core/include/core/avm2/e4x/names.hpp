#pragma once
// Names on XML and XMLList objects: a name string made a multiname, an
// incoming multiname put into the form name matching understands, and the
// Namespace object of a node's namespace.
#include <cstddef>
#include <optional>

#include "common/avm_string.hpp"
#include "core/avm2/e4x/node.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::e4x {

// The index a name string spells: decimal digits after an optional "+",
// no sign "-", no overflow.
std::optional<std::size_t> index_of_string(AvmString s);
// An index name: a local name that spells an index (any namespace, any flags).
std::optional<std::size_t> index_of_name(const Multiname& name);
// Whether the name's namespace is one plain namespace with a non-empty URI
// (such a name never reads an index).
bool in_plain_namespace_with_uri(const Multiname& name);

// A plain namespace of that URI (interned).
Namespace plain_namespace(Context& cx, AvmString uri);
// The namespace a node made for a name takes: the name's one plain
// namespace when it has a URI, else none.
std::optional<E4XNamespace> node_namespace_of(const Multiname& name);

// "@x": the attribute x; "*": any name in any namespace; "@*": any
// attribute; anything else that local name in the public namespace.
Multiname name_to_multiname(Context& cx, AvmString name);

// Attribute names, wildcards and explicitly qualified names are kept; other
// names are re-read as name strings (a runtime "@a" is the attribute a) and
// put in the default XML namespace when one is set. Attribute names never
// take the default namespace: unqualified attributes have none.
Multiname handle_input_multiname(Context& cx, const Multiname& name,
                                 const std::optional<AvmString>& default_xml_namespace);

// The Namespace object of a node's namespace: #1098 for a non-empty prefix
// on the empty URI; a prefix that is no XML name is dropped.
Result<NamespaceObject> namespace_of_name(Context& cx, const E4XNamespace& ns);

}  // namespace kestrune::avm2::e4x
