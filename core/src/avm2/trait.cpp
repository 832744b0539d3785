// Loading traits, their metadata and the constants of slot defaults.
#include "core/avm2/trait.hpp"

#include <cmath>
#include <limits>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/translation_unit.hpp"

namespace kestrune::avm2 {

namespace {

namespace abc = swf::avm2::types;

Error corrupt_trait(Context& cx) { return error::make_error(cx, ErrorId::CorruptAbc); }

template <class T>
std::uint32_t pool_count(const std::vector<T>& pool) {
  // The implied entry 0 is not stored, so a pool with three stored entries reports a count of 4.
  return static_cast<std::uint32_t>(pool.size() + 1);
}

// Entry `index` (from 1) of a value pool, or #1032.
template <class T>
Result<T> pool_entry(Context& cx, const std::vector<T>& pool, std::uint32_t index) {
  // Both ends are refused before the subtraction below. With three stored entries, 1 to 3 are
  // accepted and 3 reads pool[2]; 0 would wrap round.
  if (index == 0 || index > pool.size())
    return std::unexpected(error_messages::make_error_1032(cx, index, pool_count(pool)));
  return pool[index - 1];
}

// Index 0 comes back from the lookup as an empty optional rather than an error, so it is turned
// into #1032 here. An index past the end already fails inside the lookup.
Result<Value> namespace_constant(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index) {
  auto ns = OSTREL_TRY(namespace_from_abc_index(cx, tu, index));
  if (!ns)
    return std::unexpected(error_messages::make_error_1032(cx, 0, pool_count(tu->abc().constant_pool.namespaces)));
  if (!cx.avm2.class_defs().filled(&SystemClassDefs::namespace_))
    return std::unexpected(Error::internal_from_str("Namespace constants need the Namespace class"));
  return Value(Object(NamespaceObject::from_namespace(cx, *ns)));
}

// Whether a type name is one of the public namespace's.
bool names_public(const Multiname& name) {
  const NamespaceSet& set = name.ns();
  // A single set may hold no namespace at all, which is how a QName with namespace index 0 is
  // built. It counts as not public, so the pointer-like result is tested before use.
  if (set.is_single()) return set.single_ns() && set.single_ns()->is_public();
  for (const Namespace& ns : set.list())
    if (ns.is_public()) return true;
  return false;
}

}  // namespace

// The kind selects the pool that the index refers to; the first four kinds ignore the index. Index
// 0 depends on the kind too: a string gives the empty string, a double gives NaN, and ints, uints
// and namespaces fail with #1032.
Result<Value> abc_default_value(Context& cx, gc::Gc<TranslationUnit> tu, const abc::DefaultValue& value) {
  using K = abc::DefaultValueKind;
  const abc::ConstantPool& pool = tu->abc().constant_pool;
  switch (value.kind) {
    case K::Undefined: return Value::undefined();
    case K::Null: return Value::null();
    case K::True: return Value(true);
    case K::False: return Value(false);
    case K::String: return Value(OSTREL_TRY(TranslationUnit::pool_string(cx, tu, value.index)));
    case K::Int: return Value(OSTREL_TRY(pool_entry(cx, pool.ints, value.index)));
    case K::Uint: return Value::from_u32(OSTREL_TRY(pool_entry(cx, pool.uints, value.index)));
    case K::Double:
      // Index 0 stands for NaN, the pool's implied first entry.
      if (value.index == 0) return Value(std::numeric_limits<double>::quiet_NaN());
      return Value(OSTREL_TRY(pool_entry(cx, pool.doubles, value.index)));
    // These kinds differ only in the record. The kind of the resulting namespace is read from the
    // pool entry, not from value.kind.
    case K::Private:
    case K::Namespace:
    case K::Package:
    case K::PackageInternal:
    case K::Protected:
    case K::Explicit:
    case K::StaticProtected: return namespace_constant(cx, tu, value.index);
  }
  return std::unexpected(corrupt_trait(cx));
}

// Gives the value of a slot without a constant of its own. No type gives undefined, public int
// gives 0, public Number gives NaN, and public String gives null. A class called int in a
// non-public namespace is an ordinary class here, hence null.
Value Trait::default_value_for_type(Context& cx, const std::optional<Multiname>& type_name) {
  if (!type_name) return Value::undefined();
  if (!names_public(*type_name) || !type_name->name()) return Value::null();
  const wstr::WStr local = type_name->name()->as_wstr();
  auto is = [&](std::string_view s) { return local == wstr::WStr::from_latin1(s); };
  if (is("Boolean")) return Value(false);
  if (is("Number")) return Value(std::numeric_limits<double>::quiet_NaN());
  if (is("int") || is("uint")) return Value(std::int32_t{0});
  (void)cx;
  return Value::null();
}

Result<std::vector<Metadata>> Metadata::from_abc(Context& cx, gc::Gc<TranslationUnit> tu,
                                                 std::span<const abc::Index<abc::Metadata>> indices) {
  std::vector<Metadata> out;
  const auto& table = tu->abc().metadata;
  for (auto index : indices) {
    // This table is indexed from 0, unlike the constant pools, so an index equal to the size is
    // already out of range.
    if (index.value >= table.size()) return std::unexpected(corrupt_trait(cx));
    const abc::Metadata& record = table[index.value];
    // pool_string would accept index 0 and return the empty string, so a record without a name has
    // to be refused first. Item keys and values get no such test and may be empty.
    if (record.name.value == 0)
      return std::unexpected(error_messages::make_error_1032(cx, 0, pool_count(tu->abc().constant_pool.strings)));
    Metadata md{OSTREL_TRY(TranslationUnit::pool_string(cx, tu, record.name.value)), {}};
    for (const abc::MetadataItem& item : record.items)
      md.items.emplace_back(OSTREL_TRY(TranslationUnit::pool_string(cx, tu, item.key.value)),
                            OSTREL_TRY(TranslationUnit::pool_string(cx, tu, item.value.value)));
    out.push_back(std::move(md));
  }
  return out;
}

Result<Trait> Trait::from_abc_trait(Context& cx, gc::Gc<TranslationUnit> tu, const abc::Trait& record) {
  using K = abc::TraitKind;
  const QName name = OSTREL_TRY(qname_from_abc_multiname(cx, tu, record.name.value));
  // Slot is only a starting kind; the accepted cases below set their own.
  Trait trait{TraitKind::Slot, name};
  trait.id = record.id;
  switch (record.kind) {
    case K::Slot:
    case K::Const: {
      trait.kind = record.kind == K::Slot ? TraitKind::Slot : TraitKind::Const;
      std::optional<Multiname> type_name;
      // Type index 0 means the slot is untyped: type_name stays empty and the default becomes
      // undefined.
      if (record.type_name.value != 0) {
        auto type = OSTREL_TRY(multiname_from_abc_index(cx, tu, record.type_name.value));
        // A lazy name or namespace is supplied by running code, and a declaration has none to
        // supply it.
        if (type->name.has_lazy_component())
          return std::unexpected(
              Error::internal_from_str("Multiname " + std::to_string(record.type_name.value) + " is not static"));
        trait.type = PropertyClass::of_name(type, tu->domain());
        type_name = type->name;
      }
      // The record's own constant wins; the declared type decides the default only when there is
      // no constant.
      trait.default_value = record.value ? OSTREL_TRY(abc_default_value(cx, tu, *record.value))
                                         : default_value_for_type(cx, type_name);
      break;
    }
    case K::Method:
    case K::Getter:
    case K::Setter:
      trait.kind = record.kind == K::Method   ? TraitKind::Method
                   : record.kind == K::Getter ? TraitKind::Getter
                                              : TraitKind::Setter;
      // load_method caches by index, so two traits naming the same method share one Method.
      trait.method = OSTREL_TRY(TranslationUnit::load_method(cx, tu, record.method.value));
      break;
    case K::Class:
      trait.kind = TraitKind::Class;
      trait.cls = OSTREL_TRY(TranslationUnit::load_class(cx, tu, record.class_index.value));
      break;
    case K::Function:
      // Function traits are not supported: the file is refused as corrupt_trait.
      return std::unexpected(corrupt_trait(cx));
  }
  trait.attributes = static_cast<std::uint8_t>((record.is_final ? TRAIT_FINAL : 0) |
                                               (record.is_override ? TRAIT_OVERRIDE : 0));
  // A failure here drops the trait, but a method loaded above stays in the unit's cache for the
  // next attempt.
  trait.metadata = OSTREL_TRY(Metadata::from_abc(cx, tu, record.metadata));
  return trait;
}

// The result keeps the order of the records. The first record that fails ends the load, and the
// traits built before it are discarded.
Result<std::vector<Trait>> load_traits(Context& cx, gc::Gc<TranslationUnit> tu, std::span<const abc::Trait> records,
                                       bool activation) {
  std::vector<Trait> traits;
  traits.reserve(records.size());
  for (const abc::Trait& record : records) {
    // An activation object holds the locals of a running method, so it may not declare methods or
    // accessors. Function traits are refused later, by from_abc_trait.
    if (activation && (record.kind == abc::TraitKind::Method || record.kind == abc::TraitKind::Getter ||
                       record.kind == abc::TraitKind::Setter))
      return std::unexpected(corrupt_trait(cx));
    traits.push_back(OSTREL_TRY(Trait::from_abc_trait(cx, tu, record)));
  }
  return traits;
}

}  // namespace kestrune::avm2
