#pragma once
// AS3 namespaces: a kind, an interned URI and, for public and package
// namespaces, an API version that hides newer built-in names from older
// movies. The any-namespace is not a record: it is an empty optional.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/avm_string.hpp"
#include "common/string_interner.hpp"
#include "gc/arena.hpp"

namespace kestrune::avm2 {

// The URIs of the two namespaces the built-in library declares unversioned.
// The AS3 URI is the one the compiler writes into the built-in library's ABC.
inline constexpr std::string_view kAs3NamespaceUri = "http://adobe.com/AS3/2006/builtin";
inline constexpr std::string_view kFlashProxyNamespaceUri = "http://www.adobe.com/2006/actionscript/flash/proxy";
// The package of the Vector implementation classes.
inline constexpr std::string_view kVectorPackageUri = "__AS3__.vec";

enum class NamespaceKind : std::uint8_t { Namespace, PackageInternal, Protected, Explicit, StaticProtected, Private };

// Which API-version series applies: the stand-alone player or the desktop runtime.
enum class PlayerRuntime : std::uint8_t { FlashPlayer = 0, Air = 1 };

inline constexpr std::uint8_t kMaxApiVersion = 70;
// The version of an API-version index (0-70) in a series.
std::uint8_t api_version_of_index(std::uint8_t index, PlayerRuntime runtime);

class NamespaceData final : public gc::Object {
public:
  NamespaceData(NamespaceKind kind, std::uint8_t api_version, AvmString uri)
      : kind_(kind), api_version_(api_version), uri_(uri) {}
  void trace(gc::Tracer& tracer) const override { tracer.trace(uri_); }

  NamespaceKind kind() const { return kind_; }
  std::uint8_t api_version() const { return api_version_; }
  AvmString uri() const { return uri_; }

private:
  NamespaceKind kind_;
  std::uint8_t api_version_;  // kind Namespace only
  AvmString uri_;             // interned
};

class Namespace {
public:
  // `uri` must be interned (matching compares references).
  static Namespace make(gc::Mutation& mc, NamespaceKind kind, AvmString uri, std::uint8_t api_version = 0);

  NamespaceKind kind() const { return ptr_->kind(); }
  std::uint8_t api_version() const { return ptr_->api_version(); }
  AvmString uri() const { return ptr_->uri(); }
  bool is_public() const { return kind() == NamespaceKind::Namespace && uri().is_empty(); }
  bool is_private() const { return kind() == NamespaceKind::Private; }

  // Whether this stored namespace is found by a lookup through `requested`:
  // the same record, or (neither private) same kind and URI, with the
  // requested API version at least the stored one for kind Namespace.
  bool matches(Namespace requested) const;

  gc::Gc<NamespaceData> ptr() const { return ptr_; }
  friend bool operator==(Namespace a, Namespace b) { return a.ptr_ == b.ptr_; }
  void trace(gc::Tracer& tracer) const { tracer.trace(ptr_); }

  explicit Namespace(gc::Gc<NamespaceData> ptr) : ptr_(ptr) {}

private:
  gc::Gc<NamespaceData> ptr_;
};

// A stored optional namespace against a requested one: absent matches absent only.
inline bool namespace_matches(const std::optional<Namespace>& stored, const std::optional<Namespace>& requested) {
  if (!stored || !requested) return !stored && !requested;
  return stored->matches(*requested);
}

// The namespaces made once with the Avm2 record.
class CommonNamespaces {
public:
  CommonNamespaces(gc::Mutation& mc, AvmStringInterner& interner);

  Namespace public_namespace(std::uint8_t api_version) const { return public_[api_version]; }
  // The public namespace of names built without a version (70).
  Namespace public_all() const { return public_[kMaxApiVersion]; }
  Namespace as3() const { return as3_; }
  Namespace vector_internal() const { return vector_; }

  void trace(gc::Tracer& tracer) const {
    for (const auto& ns : public_) tracer.trace(ns);
    tracer.trace(as3_);
    tracer.trace(vector_);
  }

private:
  static std::array<Namespace, kMaxApiVersion + 1> make_public(gc::Mutation& mc, AvmString empty);
  std::array<Namespace, kMaxApiVersion + 1> public_;
  Namespace as3_;
  Namespace vector_;
};

}  // namespace kestrune::avm2
