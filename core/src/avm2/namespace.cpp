// Namespaces, their matching rule, the API-version series and the shared
// namespaces of the runtime.
#include "core/avm2/namespace.hpp"

#include <array>

namespace kestrune::avm2 {

namespace {

using VersionTable = std::array<std::uint8_t, kMaxApiVersion + 1>;

VersionTable player_series() {
  VersionTable t{};
  for (int i = 0; i <= kMaxApiVersion; ++i) {
    int v;
    switch (i) {
      case 0: v = 0; break;
      case 2: v = 2; break;
      case 5: v = 5; break;
      case 7: v = 7; break;
      case 1:
      case 3:
      case 4:
      case 6:
      case 8:
      case 9: v = 70; break;
      default: v = (i < kMaxApiVersion && i % 2 == 0) ? i : 70; break;
    }
    t[i] = static_cast<std::uint8_t>(v);
  }
  return t;
}

VersionTable desktop_series() {
  static constexpr std::uint8_t kFirst[14] = {0, 1, 3, 3, 4, 6, 6, 8, 8, 9, 11, 11, 12, 13};
  VersionTable t{};
  for (int i = 0; i <= kMaxApiVersion; ++i) {
    int v;
    if (i < 14) v = kFirst[i];
    else if (i == kMaxApiVersion) v = 70;
    else v = i % 2 == 0 ? i + 1 : i;
    t[i] = static_cast<std::uint8_t>(v);
  }
  return t;
}

}  // namespace

std::uint8_t api_version_of_index(std::uint8_t index, PlayerRuntime runtime) {
  // Built on first use, once per process (function-local statics are
  // initialised once, thread-safely).
  static const VersionTable player = player_series();
  static const VersionTable desktop = desktop_series();
  if (index > kMaxApiVersion) index = kMaxApiVersion;
  return runtime == PlayerRuntime::FlashPlayer ? player[index] : desktop[index];
}

Namespace Namespace::make(gc::Mutation& mc, NamespaceKind kind, AvmString uri, std::uint8_t api_version) {
  return Namespace(mc.make<NamespaceData>(kind, kind == NamespaceKind::Namespace ? api_version : 0, uri));
}

bool Namespace::matches(Namespace requested) const {
  if (ptr_ == requested.ptr_) return true;
  if (is_private() || requested.is_private()) return false;
  if (kind() != requested.kind() || !AvmString::ptr_eq(uri(), requested.uri())) return false;
  return kind() != NamespaceKind::Namespace || requested.api_version() >= api_version();
}

std::array<Namespace, kMaxApiVersion + 1> CommonNamespaces::make_public(gc::Mutation& mc, AvmString empty) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Namespace, kMaxApiVersion + 1>{
        Namespace::make(mc, NamespaceKind::Namespace, empty, static_cast<std::uint8_t>(I))...};
  }
  (std::make_index_sequence<kMaxApiVersion + 1>());
}

CommonNamespaces::CommonNamespaces(gc::Mutation& mc, AvmStringInterner& interner)
    : public_(make_public(mc, interner.common().empty_string())),
      as3_(Namespace::make(mc, NamespaceKind::Namespace, interner.intern_static(mc, kAs3NamespaceUri), 0)),
      vector_(Namespace::make(mc, NamespaceKind::PackageInternal, interner.intern_static(mc, kVectorPackageUri))) {}

}  // namespace kestrune::avm2
