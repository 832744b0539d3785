// Qualified names and their text forms.
#include "core/avm2/qname.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/multiname.hpp"

namespace kestrune::avm2 {

namespace {

AvmString joined(gc::Mutation& mc, const QName& q, std::string_view separator) {
  // Without a URI there is no separator either: "Object" stays "Object".
  if (q.ns().uri().is_empty()) return q.local_name();
  wstr::WString text;
  text.push_str(q.ns().uri().as_wstr());
  text.push_utf8(separator);
  text.push_str(q.local_name().as_wstr());
  return AvmString::from_wstring(mc, std::move(text));
}

}  // namespace

QName QName::from_qualified_name(Context& cx, AvmString name) {
  const wstr::WStr s = name.as_wstr();
  std::optional<std::uint32_t> sep;
  std::uint32_t sep_len = 0;
  // Searching from the end makes the last "::" the separator, so "a::b::c" splits into "a::b" and
  // "c". Stopping at 2 keeps i - 2 from wrapping below zero.
  for (std::uint32_t i = s.len(); i >= 2; --i) {
    if (s[i - 2] == ':' && s[i - 1] == ':') {
      sep = i - 2;
      sep_len = 2;
      break;
    }
  }
  if (!sep) {
    // A dot counts only when there is no "::": "a.b.C" gives "a.b" and "C", while "a.b::C" splits
    // at the colons.
    for (std::uint32_t i = s.len(); i >= 1; --i) {
      if (s[i - 1] == '.') {
        sep = i - 1;
        sep_len = 1;
        break;
      }
    }
  }
  if (!sep) return QName(cx.avm2.namespaces.public_all(), name);
  const AvmString uri = cx.interner.intern_wstr(cx.mc, s.slice(0, *sep));
  // For "a.b::C" the separator is at 3 with length 2, so the local name starts at 5.
  const AvmString local = AvmString::new_wstr(cx.mc, s.slice_from(*sep + sep_len));
  return QName(Namespace::make(cx.mc, NamespaceKind::Namespace, uri, cx.avm2.root_api_version), local);
}

AvmString QName::to_qualified_name(gc::Mutation& mc) const { return joined(mc, *this, "::"); }

std::string QName::to_qualified_name_text() const {
  if (ns_.uri().is_empty()) return name_.display();
  return ns_.uri().display() + "::" + name_.display();
}

AvmString QName::to_dotted_name(gc::Mutation& mc) const { return joined(mc, *this, "."); }

Multiname QName::to_multiname() const { return Multiname::qualified(ns_, name_); }

}  // namespace kestrune::avm2
