#pragma once
// One loaded ABC file with per-index caches of its pool strings, namespaces
// and multinames, and the loading of those pool entries into runtime names.
// Every index is checked against its pool before use.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/namespace.hpp"
#include "core/avm2/qname.hpp"
#include "swf/avm2/types.hpp"

namespace kestrune::avm2 {

struct Context;

class TranslationUnit final : public gc::Object {
public:
  // `builtins`: the unit belongs to the built-in library's domain.
  TranslationUnit(std::shared_ptr<const swf::avm2::types::AbcFile> abc, bool builtins);
  void trace(gc::Tracer& tracer) const override;

  const swf::avm2::types::AbcFile& abc() const { return *abc_; }
  bool is_builtins() const { return builtins_; }

  // Pool string `index` (0: the empty string), interned.
  static Result<AvmString> pool_string(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index);
  // The pool string, or none for index 0.
  static Result<std::optional<AvmString>> pool_string_option(Context& cx, gc::Gc<TranslationUnit> tu,
                                                             std::uint32_t index);

private:
  friend struct PoolLoader;
  friend Result<std::optional<Namespace>> namespace_from_abc_index(Context&, gc::Gc<TranslationUnit>, std::uint32_t);
  enum class CacheState : std::uint8_t { Empty, InProgress, Done };
  struct MultinameSlot {
    CacheState state = CacheState::Empty;
    const MultinameRecord* record = nullptr;
  };

  std::shared_ptr<const swf::avm2::types::AbcFile> abc_;
  bool builtins_;
  std::vector<std::optional<AvmString>> strings_;
  std::vector<std::optional<std::optional<Namespace>>> namespaces_;
  std::vector<MultinameSlot> multinames_;
  std::uint32_t type_name_depth_ = 0;
};

// The pool loaders of the name types (one entry point per type).
Result<std::optional<Namespace>> namespace_from_abc_index(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index);
Result<NamespaceSet> namespace_set_from_abc_index(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index);
// A multiname of the pool, cached per index. A TypeName leading back to
// itself, or nested deeper than 32, is VerifyError #1107.
Result<gc::Gc<MultinameRecord>> multiname_from_abc_index(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index);
// A trait or class name: a plain qualified multiname, else VerifyError #1033.
Result<QName> qname_from_abc_multiname(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index);

}  // namespace kestrune::avm2
