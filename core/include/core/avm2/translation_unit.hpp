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

namespace kestrune {
struct SwfMovie;
}

namespace kestrune::avm2 {

struct Context;
class Class;
class Domain;
class Method;
class Script;

class TranslationUnit final : public gc::Object {
public:
  // `builtins`: the unit belongs to the built-in library's domain.
  // `movie`: the movie whose tag held the file (none for the built-in
  // library and for files made without one).
  TranslationUnit(std::shared_ptr<const swf::avm2::types::AbcFile> abc, bool builtins,
                  std::optional<gc::Gc<Domain>> domain = std::nullopt,
                  std::shared_ptr<const SwfMovie> movie = nullptr);
  void trace(gc::Tracer& tracer) const override;

  const swf::avm2::types::AbcFile& abc() const { return *abc_; }
  // What the parsed file and the unit's tables take outside the arena, as
  // the memory budget counts them.
  std::size_t external_bytes() const { return external_bytes_; }
  bool is_builtins() const { return builtins_; }
  // The domain the file's names resolve in and its classes are defined in.
  std::optional<gc::Gc<Domain>> domain() const { return domain_; }
  // The movie that loaded the file; its version rules the file's code.
  const std::shared_ptr<const SwfMovie>& movie() const { return movie_; }

  // The method of an index, loaded once (`is_function`: for a closure).
  static Result<gc::Gc<Method>> load_method(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index,
                                            bool is_function = false);
  // The instance half of a class index, loaded, validated and linked once
  // (an error leaves the class cached in the state it reached).
  static Result<gc::Gc<Class>> load_class(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index);
  // Stores the instance half of a class index (the bootstrap loads the
  // first two classes by hand); a second store is a broken invariant.
  static void cache_class(gc::Mutation& mc, gc::Gc<TranslationUnit> tu, std::uint32_t index, gc::Gc<Class> cls);
  // Script `index`, made once.
  static Result<gc::Gc<Script>> load_script(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index);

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
  std::optional<gc::Gc<Domain>> domain_;
  std::shared_ptr<const SwfMovie> movie_;
  std::vector<std::optional<gc::Gc<Method>>> methods_;
  std::vector<std::optional<gc::Gc<Class>>> classes_;
  std::vector<std::optional<gc::Gc<Script>>> scripts_;
  std::vector<std::optional<AvmString>> strings_;
  std::vector<std::optional<std::optional<Namespace>>> namespaces_;
  std::vector<MultinameSlot> multinames_;
  std::uint32_t type_name_depth_ = 0;
  std::size_t external_bytes_ = 0;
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
