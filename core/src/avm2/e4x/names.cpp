// The name operations of XML and XMLList objects.
#include "core/avm2/e4x/names.hpp"

#include <algorithm>

#include "core/avm2/context.hpp"
#include "core/avm2/e4x/is_xml_name.hpp"
#include "core/avm2/error_messages.hpp"
#include "wstr/parse.hpp"

namespace kestrune::avm2::e4x {

// Reads property names the way XML objects need them: as list indexes, as attribute names marked
// with "@", as the wildcard "*", or as names to be looked up in a set of namespaces.
// handle_input_multiname is the main path: it leaves names that are already specific alone and
// sends the rest through name_to_multiname before choosing their namespaces. The remaining
// functions convert between the namespace records of nodes and the runtime's namespace values and
// objects.
std::optional<std::size_t> index_of_string(AvmString s) {
  const auto parsed = wstr::parse_usize_radix(s.as_wstr(), 10);
  if (!parsed || *parsed > SIZE_MAX) return std::nullopt;
  return static_cast<std::size_t>(*parsed);
}

std::optional<std::size_t> index_of_name(const Multiname& name) {
  if (!name.name()) return std::nullopt;
  return index_of_string(*name.name());
}

bool in_plain_namespace_with_uri(const Multiname& name) {
  if (!name.ns().is_single()) return false;
  const auto& ns = name.ns().single_ns();
  // The single namespace can be absent, so it is tested before its kind and URI are read.
  return ns && ns->kind() == NamespaceKind::Namespace && !ns->uri().is_empty();
}

Namespace plain_namespace(Context& cx, AvmString uri) {
  return Namespace::make(cx.mc, NamespaceKind::Namespace, cx.interner.intern(cx.mc, uri));
}

std::optional<E4XNamespace> node_namespace_of(const Multiname& name) {
  if (!in_plain_namespace_with_uri(name)) return std::nullopt;
  // The prefix stays unset because a Multiname's namespace carries only a URI here.
  return E4XNamespace{name.ns().single_ns()->uri(), std::nullopt};
}

Multiname name_to_multiname(Context& cx, AvmString name) {
  std::uint8_t flags = 0;
  AvmString local = name;
  // "@id" gives the attribute name "id" and "@*" gives any attribute, since the star is tested
  // after the sign is cut off.
  if (name.as_wstr().get(0) == std::optional<std::uint16_t>('@')) {
    flags = ATTRIBUTE;
    local = AvmString::new_wstr(cx.mc, name.as_wstr().slice_from(1));
  }
  if (local.as_wstr() == wstr::WStr::from_latin1("*")) return Multiname(NamespaceSet::any(), std::nullopt, flags);
  return Multiname(NamespaceSet::single(cx.public_namespace()), local, flags);
}

Multiname handle_input_multiname(Context& cx, const Multiname& name,
                                 const std::optional<AvmString>& default_xml_namespace) {
  const NamespaceSet& set = name.ns();
  if (name.is_attribute() || !name.name() || set.is_single_any()) return name;
  if (set.is_single()) {
    const Namespace ns = *set.single_ns();
    // A namespace with a URI was chosen explicitly, so the default XML namespace must not replace
    // it.
    if (ns.kind() == NamespaceKind::Namespace && !ns.uri().is_empty()) return name;
  }
  Multiname reread = name_to_multiname(cx, *name.name());
  if (reread.ns().is_single_any()) return reread;
  // The default namespace applies to element names only; "@id" falls through and keeps the
  // namespaces it came with.
  if (default_xml_namespace && !reread.is_attribute()) {
    const Namespace dxns =
        Namespace::make(cx.mc, NamespaceKind::Namespace, cx.interner.intern(cx.mc, *default_xml_namespace));
    return Multiname(NamespaceSet::single(dxns), reread.name(), reread.flags());
  }
  std::vector<Namespace> namespaces;
  if (set.is_single())
    namespaces.push_back(*set.single_ns());
  else
    namespaces.assign(set.list().begin(), set.list().end());
  // Adding the public namespace lets the name also match nodes without a namespace.
  if (std::none_of(namespaces.begin(), namespaces.end(), [](Namespace n) { return n.is_public(); }))
    namespaces.push_back(cx.public_namespace());
  return Multiname(NamespaceSet::make(cx.mc, std::move(namespaces)), reread.name(), reread.flags());
}

Result<NamespaceObject> namespace_of_name(Context& cx, const E4XNamespace& ns) {
  const Namespace plain = plain_namespace(cx, ns.uri);
  const AvmString uri = plain.uri();
  std::optional<AvmString> prefix;
  if (ns.prefix) {
    // Without a URI only the empty prefix is legal, and a missing one becomes empty. With a URI, a
    // prefix that is no XML name is dropped without an error.
    if (uri.is_empty()) {
      if (!ns.prefix->is_empty()) {
        const error_messages::ErrorArg args[] = {*ns.prefix};
        return std::unexpected(error::make_error_with(cx, ErrorId::XmlIllegalPrefix, args));
      }
      prefix = *ns.prefix;
    } else if (ns.prefix->is_empty() || is_xml_name::is_xml_name(*ns.prefix)) {
      prefix = *ns.prefix;
    }
  } else if (uri.is_empty()) {
    prefix = cx.common().empty_string();
  }
  return NamespaceObject::from_ns_and_prefix(cx, plain, prefix);
}

}  // namespace kestrune::avm2::e4x
