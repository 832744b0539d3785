#pragma once
// What a bytecode instruction or a native asks for: a namespace or a set of
// them, an optional local name (absent: any name), an optional Vector type
// parameter, and flags. A multiname with a lazy part is completed from the
// operand stack before any lookup.
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "common/avm_string.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/namespace.hpp"

namespace kestrune::avm2 {

class Value;
struct Context;

class NamespaceList final : public gc::Object {
public:
  explicit NamespaceList(std::vector<Namespace> namespaces) : namespaces(std::move(namespaces)) {}
  void trace(gc::Tracer& tracer) const override { tracer.trace(namespaces); }
  const std::vector<Namespace> namespaces;
};

class NamespaceSet {
public:
  // One optional namespace (absent: any).
  static NamespaceSet single(std::optional<Namespace> ns) { return NamespaceSet(ns); }
  static NamespaceSet any() { return NamespaceSet(std::optional<Namespace>()); }
  // A list of exactly one becomes Single; any other list a Multiple.
  static NamespaceSet make(gc::Mutation& mc, std::vector<Namespace> namespaces);
  static NamespaceSet multiple(gc::Mutation& mc, std::vector<Namespace> namespaces);

  bool is_single() const { return std::holds_alternative<std::optional<Namespace>>(v_); }
  // The Single namespace (absent for any). Only for Single sets.
  const std::optional<Namespace>& single_ns() const { return std::get<std::optional<Namespace>>(v_); }
  // The namespaces of a Multiple set (empty for Single).
  std::span<const Namespace> list() const {
    if (auto* l = std::get_if<gc::Gc<NamespaceList>>(&v_)) return (*l)->namespaces;
    return {};
  }
  // Members counted as the text forms count them (a Single counts one).
  std::size_t len() const { return is_single() ? 1 : list().size(); }
  // The only namespace of a Single or one-element set; nullopt otherwise or for any.
  std::optional<Namespace> only() const;
  bool is_single_any() const { return is_single() && !single_ns(); }

  bool contains_public_namespace() const;
  // Whether a stored namespace matches any requested member.
  bool matched_by(const std::optional<Namespace>& stored) const;

  void trace(gc::Tracer& tracer) const {
    std::visit([&](const auto& x) { tracer.trace(x); }, v_);
  }

private:
  explicit NamespaceSet(std::optional<Namespace> ns) : v_(ns) {}
  explicit NamespaceSet(gc::Gc<NamespaceList> l) : v_(l) {}
  std::variant<std::optional<Namespace>, gc::Gc<NamespaceList>> v_;
};

enum MultinameFlags : std::uint8_t {
  HAS_LAZY_NS = 0x01,
  HAS_LAZY_NAME = 0x02,
  ATTRIBUTE = 0x04,
  IS_QNAME = 0x08,
  HAS_MULTIPLE_NS = 0x10,
};

class MultinameRecord;

class Multiname {
public:
  Multiname(NamespaceSet ns, std::optional<AvmString> name, std::uint8_t flags = 0)
      : ns_(std::move(ns)), name_(name), flags_(flags) {}
  // A qualified name in one namespace.
  static Multiname qualified(Namespace ns, AvmString name) {
    return Multiname(NamespaceSet::single(ns), name, IS_QNAME);
  }
  // Any namespace, with a name.
  static Multiname any_namespace(AvmString name) { return Multiname(NamespaceSet::any(), name, 0); }

  const NamespaceSet& ns() const { return ns_; }
  const std::optional<AvmString>& name() const { return name_; }
  std::uint8_t flags() const { return flags_; }
  // The Vector type parameter: none, or a parameter that is itself absent
  // ("*") or a multiname.
  bool has_param() const { return has_param_; }
  const MultinameRecord* param() const { return param_; }
  void set_param(const MultinameRecord* param) {
    has_param_ = true;
    param_ = param;
  }

  bool is_attribute() const { return (flags_ & ATTRIBUTE) != 0; }
  bool has_lazy_component() const { return (flags_ & (HAS_LAZY_NS | HAS_LAZY_NAME)) != 0; }
  bool has_multiple_ns() const { return (flags_ & HAS_MULTIPLE_NS) != 0; }
  bool is_public_name() const { return !is_attribute() && ns_.contains_public_namespace(); }
  // A public name with a local name: the names that can be dynamic properties.
  bool is_public_plain_name() const { return is_public_name() && name_.has_value(); }

  // Completes the lazy parts from values the caller popped: `name_operand`
  // for HAS_LAZY_NAME, `ns_operand` for HAS_LAZY_NS.
  Result<Multiname> fill_with_runtime_params(Context& cx, const std::optional<Value>& ns_operand,
                                             const std::optional<Value>& name_operand) const;

  // The text forms used in messages (see multiname.cpp).
  AvmString to_qualified_name(gc::Mutation& mc) const;
  AvmString to_error_qualified_name(gc::Mutation& mc) const;
  // The debug form: every field, for fatal messages.
  std::string debug() const;

  void trace(gc::Tracer& tracer) const;

private:
  NamespaceSet ns_;
  std::optional<AvmString> name_;
  const MultinameRecord* param_ = nullptr;  // arena record, traced through trace_object
  bool has_param_ = false;
  std::uint8_t flags_;
};

// A multiname kept in the arena (pool caches, Vector parameters).
class MultinameRecord final : public gc::Object {
public:
  explicit MultinameRecord(Multiname name) : name(std::move(name)) {}
  void trace(gc::Tracer& tracer) const override { name.trace(tracer); }
  const Multiname name;
};

inline void Multiname::trace(gc::Tracer& tracer) const {
  ns_.trace(tracer);
  tracer.trace(name_);
  if (param_) tracer.trace_object(*param_);
}

}  // namespace kestrune::avm2
