// Namespace sets, multinames, their completion at run time and text forms.
#include "core/avm2/multiname.hpp"

#include <fmt/format.h>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

NamespaceSet NamespaceSet::make(gc::Mutation& mc, std::vector<Namespace> namespaces) {
  if (namespaces.size() == 1) return single(namespaces.front());
  return multiple(mc, std::move(namespaces));
}

NamespaceSet NamespaceSet::multiple(gc::Mutation& mc, std::vector<Namespace> namespaces) {
  return NamespaceSet(mc.make<NamespaceList>(std::move(namespaces)));
}

std::optional<Namespace> NamespaceSet::only() const {
  if (is_single()) return single_ns();
  if (list().size() == 1) return list().front();
  return std::nullopt;
}

bool NamespaceSet::contains_public_namespace() const {
  if (is_single()) return single_ns() && single_ns()->is_public();
  for (const Namespace& ns : list())
    if (ns.is_public()) return true;
  return false;
}

bool NamespaceSet::matched_by(const std::optional<Namespace>& stored) const {
  if (is_single()) return namespace_matches(stored, single_ns());
  if (!stored) return false;
  for (const Namespace& ns : list())
    if (stored->matches(ns)) return true;
  return false;
}

Result<Multiname> Multiname::fill_with_runtime_params(Context& cx, const std::optional<Value>& ns_operand,
                                                      const std::optional<Value>& name_operand) const {
  Multiname out = *this;
  if (flags_ & HAS_LAZY_NAME) {
    if (!name_operand) base::fatal("Lazy multiname completed without its name operand");
    if (auto qname = QNameObject::from(*name_operand)) {
      Multiname from_qname = qname.value()->name();
      from_qname.flags_ = static_cast<std::uint8_t>(from_qname.flags_ | (flags_ & ATTRIBUTE));
      return from_qname;
    }
    out.name_ = OSTREL_TRY(name_operand->coerce_to_string(cx));
  }
  if (flags_ & HAS_LAZY_NS) {
    if (!ns_operand) base::fatal("Lazy multiname completed without its namespace operand");
    auto ns_object = NamespaceObject::from(*ns_operand);
    if (!ns_object) return std::unexpected(error::make_error(cx, ErrorId::IllegalNamespaceValue));
    out.ns_ = NamespaceSet::single(ns_object.value()->ns());
  }
  out.flags_ = static_cast<std::uint8_t>(flags_ & ~(HAS_LAZY_NS | HAS_LAZY_NAME));
  return out;
}

namespace {

// The namespace part of to_qualified_name: the URI of a one-namespace set,
// "*" for any, nothing for larger sets.
std::string namespace_text(const NamespaceSet& set) {
  if (set.is_single_any()) return "*";
  if (auto only = set.only()) return only->uri().display();
  return {};
}

std::string qualified_text(const Multiname& m) {
  std::string out = namespace_text(m.ns());
  if (!m.name()) {
    out += "::*";
  } else {
    if (!out.empty()) out += "::";
    out += m.name()->display();
  }
  if (m.has_param()) {
    out += ".<";
    out += m.param() ? qualified_text(m.param()->name) : "*";
    out += ">";
  }
  return out;
}

}  // namespace

AvmString Multiname::to_qualified_name(gc::Mutation& mc) const {
  if (name_ && !has_param_ && namespace_text(ns_).empty()) return *name_;
  return AvmString::new_utf8(mc, qualified_text(*this));
}

AvmString Multiname::to_error_qualified_name(gc::Mutation& mc) const {
  const std::string local = name_ ? name_->display() : "*";
  if (ns_.is_single_any()) return AvmString::new_utf8(mc, "*::" + local);
  if (auto only = ns_.only(); only && !only->uri().is_empty())
    return AvmString::new_utf8(mc, only->uri().display() + "::" + local);
  if (name_) return *name_;
  return AvmString::new_utf8(mc, "*");
}

std::string Multiname::debug() const {
  std::string ns;
  if (ns_.is_single()) {
    ns = ns_.single_ns() ? fmt::format("Single({:?})", ns_.single_ns()->uri().as_wstr()) : "Single(Any)";
  } else {
    ns = "Multiple[";
    for (const Namespace& n : ns_.list()) ns += fmt::format("{:?},", n.uri().as_wstr());
    ns += "]";
  }
  return fmt::format("Multiname {{ ns: {}, name: {}, param: {}, flags: {:#x} }}", ns,
                     name_ ? fmt::format("{:?}", name_->as_wstr()) : std::string("None"), has_param_ ? "Some" : "None",
                     flags_);
}

}  // namespace kestrune::avm2
