// Loading pool entries of an ABC file into runtime names.
#include "core/avm2/translation_unit.hpp"

#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/method.hpp"

namespace kestrune::avm2 {

namespace {

namespace abc = swf::avm2::types;

constexpr std::string_view kUnitLog = "kestrune_core::avm2::namespace";
// TypeNames may nest (Vector.<Vector.<int>>) but not without end.
constexpr std::uint32_t kMaxTypeNameDepth = 32;

// The count field of a pool: its stored entries plus the implied entry 0.
template <class T>
std::uint32_t unit_pool_count(const std::vector<T>& pool) {
  return static_cast<std::uint32_t>(pool.size() + 1);
}

Error out_of_range(Context& cx, std::uint32_t index, std::uint32_t count) {
  return error_messages::make_error_1032(cx, index, count);
}

// Namespace and Package become one runtime kind. Code that must tell them apart has to look at the
// pool entry's kind, as namespace_from_abc_index does.
NamespaceKind kind_of(abc::NamespaceKind kind) {
  switch (kind) {
    case abc::NamespaceKind::Namespace:
    case abc::NamespaceKind::Package: return NamespaceKind::Namespace;
    case abc::NamespaceKind::PackageInternal: return NamespaceKind::PackageInternal;
    case abc::NamespaceKind::Protected: return NamespaceKind::Protected;
    case abc::NamespaceKind::Explicit: return NamespaceKind::Explicit;
    case abc::NamespaceKind::StaticProtected: return NamespaceKind::StaticProtected;
    case abc::NamespaceKind::Private: return NamespaceKind::Private;
  }
  return NamespaceKind::Namespace;
}

// The private mark range of the built-in library's URIs, and the marks that
// name API-version indices.
constexpr std::uint32_t kMarkFirst = 0xE000, kMarkLast = 0xF8FF;
// A version index is the mark's distance from the first one, so these marks cover indices 0 to 70
// (0xE2DA - 0xE294 = 0x46) and fit a std::uint8_t.
constexpr std::uint32_t kVersionMarkFirst = 0xE294, kVersionMarkLast = 0xE2DA;

// Looks at the last code unit only and returns any mark of the private range, not just those that
// name a version; the caller separates the two. The empty test comes first because len() - 1 would
// wrap.
std::optional<std::uint32_t> version_mark(wstr::WStr uri) {
  if (uri.is_empty()) return std::nullopt;
  const std::uint16_t last = uri[uri.len() - 1];
  if (last >= kMarkFirst && last <= kMarkLast) return last;
  return std::nullopt;
}

// What a list takes from the allocator.
template <class T>
std::size_t list_bytes(const std::vector<T>& list) {
  // Capacity, not size, is what the list really occupies, including room it has reserved but not
  // filled.
  return gc::allocator_size(list.capacity() * sizeof(T));
}

std::size_t traits_bytes(const std::vector<abc::Trait>& traits) {
  std::size_t bytes = list_bytes(traits);
  for (const abc::Trait& t : traits) bytes += list_bytes(t.metadata);
  return bytes;
}

// What the parsed file holds outside the arena: every list of its records.
std::size_t parsed_bytes(const abc::AbcFile& file) {
  // Each list contributes its own buffer, and lists nested inside its elements are added in the
  // loops below. A list added to one of these records must be added here as well, or the movie's
  // memory is undercounted.
  const abc::ConstantPool& pool = file.constant_pool;
  std::size_t bytes = list_bytes(pool.ints) + list_bytes(pool.uints) + list_bytes(pool.doubles) +
                      list_bytes(pool.strings) + list_bytes(pool.namespaces) + list_bytes(pool.namespace_sets) +
                      list_bytes(pool.multinames);
  // A capacity of 15 or less is taken to fit the string's inline buffer, which the pool's list has
  // already counted. A capacity of 30 adds allocator_size(31), the extra byte being the
  // terminator.
  for (const std::string& s : pool.strings) bytes += s.capacity() > 15 ? gc::allocator_size(s.capacity() + 1) : 0;
  for (const abc::NamespaceSet& set : pool.namespace_sets) bytes += list_bytes(set.namespaces);
  for (const abc::Multiname& m : pool.multinames) bytes += list_bytes(m.parameters);
  bytes += list_bytes(file.methods) + list_bytes(file.metadata) + list_bytes(file.instances) +
           list_bytes(file.classes) + list_bytes(file.scripts) + list_bytes(file.method_bodies);
  for (const abc::Method& m : file.methods) bytes += list_bytes(m.params);
  for (const abc::Metadata& m : file.metadata) bytes += list_bytes(m.items);
  for (const abc::Instance& i : file.instances) bytes += list_bytes(i.interfaces) + traits_bytes(i.traits);
  for (const abc::Class& c : file.classes) bytes += traits_bytes(c.traits);
  for (const abc::Script& s : file.scripts) bytes += traits_bytes(s.traits);
  for (const abc::MethodBody& b : file.method_bodies)
    bytes += list_bytes(b.code) + list_bytes(b.exceptions) + traits_bytes(b.traits);
  return bytes;
}

}  // namespace

// The two functions call each other: multiname handles the cache, cycles and depth, while build
// turns one record into a name and comes back to multiname for the parts of a TypeName. All
// progress is kept in the unit, none here.
struct PoolLoader {
  static Result<gc::Gc<MultinameRecord>> multiname(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index);
  static Result<Multiname> build(Context& cx, gc::Gc<TranslationUnit> tu, const abc::Multiname& m);
};

// The initialisers read abc_, because the parameter is empty after the move; abc_ must therefore
// be declared ahead of the caches in the class. String, namespace and multiname caches have one
// extra entry so that a pool index can be used unchanged. Methods, classes and scripts count from
// 0 and need none.
TranslationUnit::TranslationUnit(std::shared_ptr<const swf::avm2::types::AbcFile> abc, bool builtins,
                                 std::optional<gc::Gc<Domain>> domain, std::shared_ptr<const SwfMovie> movie)
    : abc_(std::move(abc)),
      builtins_(builtins),
      domain_(domain),
      movie_(std::move(movie)),
      methods_(abc_->methods.size()),
      classes_(abc_->instances.size()),
      scripts_(abc_->scripts.size()),
      strings_(abc_->constant_pool.strings.size() + 1),
      namespaces_(abc_->constant_pool.namespaces.size() + 1),
      multinames_(abc_->constant_pool.multinames.size() + 1) {
  // The built-in library is the player's own, not the movie's: it is not
  // counted against the movie's memory budget.
  if (builtins_) return;
  // Computed once. The caches already have their full size, and the loaders below fill entries in
  // place, so the figure does not change with loading.
  external_bytes_ = parsed_bytes(*abc_) + list_bytes(methods_) + list_bytes(classes_) + list_bytes(scripts_) +
                    list_bytes(strings_) + list_bytes(namespaces_) + list_bytes(multinames_);
}

// Every collected object the unit caches must be reported here; one left out could be freed while
// the cache still points to it.
void TranslationUnit::trace(gc::Tracer& tracer) const {
  tracer.count_external(external_bytes_);
  tracer.trace(strings_);
  tracer.trace(namespaces_);
  tracer.trace(domain_);
  tracer.trace(methods_);
  tracer.trace(classes_);
  tracer.trace(scripts_);
  // These slots hold raw pointers, so they are traced by hand. A record is set only together with
  // the Done state, and unfinished slots are skipped.
  for (const auto& slot : multinames_)
    if (slot.record) tracer.trace_object(*slot.record);
}

Result<AvmString> TranslationUnit::pool_string(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index) {
  const auto& strings = tu->abc_->constant_pool.strings;
  // Index 0 never reaches the cache. Callers that must tell a missing string from an empty one use
  // pool_string_option.
  if (index == 0) return cx.common().empty_string();
  if (index > strings.size()) return std::unexpected(out_of_range(cx, index, unit_pool_count(strings)));
  if (const auto& cached = tu->strings_[index]) return *cached;
  const std::string& bytes = strings[index - 1];
  const AvmString s = cx.interner.intern(
      cx.mc, AvmString::new_utf8_bytes(cx.mc, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
  // tu-> serves for reading; changes to the unit go through Gc::write with the mutation context,
  // as the other cache stores in the loaders do.
  gc::Gc<TranslationUnit>::write(cx.mc, tu).strings_[index] = s;
  return s;
}

Result<std::optional<AvmString>> TranslationUnit::pool_string_option(Context& cx, gc::Gc<TranslationUnit> tu,
                                                                     std::uint32_t index) {
  if (index == 0) return std::optional<AvmString>();
  return std::optional<AvmString>(OSTREL_TRY(pool_string(cx, tu, index)));
}

// is_function matters only on the first load of an index, since later calls return the cached
// method whatever they pass. The range test guards just the cache read: the store relies on
// Method::from_abc failing for an index outside the table.
Result<gc::Gc<Method>> TranslationUnit::load_method(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index,
                                                    bool is_function) {
  if (index < tu->methods_.size())
    if (const auto& cached = tu->methods_[index]) return *cached;
  auto method = OSTREL_TRY(Method::from_abc(cx, tu, index, is_function));
  gc::Gc<TranslationUnit>::write(cx.mc, tu).methods_[index] = method;
  return method;
}

void TranslationUnit::cache_class(gc::Mutation& mc, gc::Gc<TranslationUnit> tu, std::uint32_t index,
                                  gc::Gc<Class> cls) {
  // A class entry is filled once and never replaced. A second write, or an index outside the
  // table, is a programming error and stops the program.
  if (index >= tu->classes_.size() || tu->classes_[index]) base::fatal("Class cache entry written twice");
  gc::Gc<TranslationUnit>::write(mc, tu).classes_[index] = cls;
}

Result<std::optional<Namespace>> namespace_from_abc_index(Context& cx, gc::Gc<TranslationUnit> tu,
                                                          std::uint32_t index) {
  const auto& pool = tu->abc().constant_pool.namespaces;
  // Index 0 is the any namespace, returned as an empty optional and not as an error. Each caller
  // decides whether it is allowed.
  if (index == 0) return std::optional<Namespace>();
  if (index > pool.size()) return std::unexpected(out_of_range(cx, index, unit_pool_count(pool)));
  // The cache is more than a shortcut. A private namespace matches only itself, so two names that
  // use the same private entry match only if both receive this one namespace.
  if (const auto& cached = tu->namespaces_[index]) return *cached;

  const abc::Namespace& entry = pool[index - 1];
  AvmString uri = OSTREL_TRY(TranslationUnit::pool_string(cx, tu, entry.name.value));
  const NamespaceKind kind = kind_of(entry.kind);
  // This version stands for private namespaces and for everything outside the built-in library;
  // only the built-in branch replaces it.
  std::uint8_t api_version = cx.avm2.root_api_version;
  if (kind == NamespaceKind::Private) {
    // Never shared: a private namespace matches only itself.
  } else if (tu->is_builtins()) {
    std::uint8_t version_index = 0;
    if (auto mark = version_mark(uri.as_wstr())) {
      if (*mark > kVersionMarkLast) base::fatal("Unknown version mark in the built-in library");
      // A URI ending in 0xE296 gives index 2. Marks below the version range give 0, and those
      // above it have already stopped the program.
      version_index = *mark >= kVersionMarkFirst ? static_cast<std::uint8_t>(*mark - kVersionMarkFirst) : 0;
      // The mark is not part of the real URI. It is cut off so that the name equals the same URI
      // written without a mark.
      uri = cx.interner.intern_wstr(cx.mc, uri.as_wstr().slice(0, uri.len() - 1).to_owned());
    } else if (entry.kind == abc::NamespaceKind::Package) {
      // An unmarked package gets the highest version index, except for these two URIs, which get
      // 0. Other unmarked kinds keep 0 as well, which is why the test uses entry.kind: kind no
      // longer separates Package from Namespace.
      const bool unversioned = uri.as_wstr() == wstr::WStr::from_latin1(kAs3NamespaceUri) ||
                               uri.as_wstr() == wstr::WStr::from_latin1(kFlashProxyNamespaceUri);
      version_index = unversioned ? 0 : kMaxApiVersion;
    }
    api_version = api_version_of_index(version_index, cx.avm2.player_runtime);
  } else if (version_mark(uri.as_wstr())) {
    base::log::warn(kUnitLog, "Ignoring url {} with version mark in non-builtins domain", uri);
  }
  const Namespace ns = Namespace::make(cx.mc, kind, uri, api_version);
  gc::Gc<TranslationUnit>::write(cx.mc, tu).namespaces_[index] = std::optional<Namespace>(ns);
  return std::optional<Namespace>(ns);
}

Result<NamespaceSet> namespace_set_from_abc_index(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index) {
  const auto& pool = tu->abc().constant_pool.namespace_sets;
  // Unlike a namespace index, a set index of 0 is an error. Sets are not cached, but their members
  // are.
  if (index == 0 || index > pool.size()) return std::unexpected(out_of_range(cx, index, unit_pool_count(pool)));
  const auto& members = pool[index - 1].namespaces;
  std::vector<Namespace> namespaces;
  namespaces.reserve(members.size());
  for (auto member : members) {
    auto ns = OSTREL_TRY(namespace_from_abc_index(cx, tu, member.value));
    // The any namespace may not be a member of a set.
    if (!ns) return std::unexpected(error::make_error(cx, ErrorId::IllegalNamespaceValue));
    namespaces.push_back(*ns);
  }
  // One member is stored in the Single form, so code that reads a set must handle both forms. An
  // empty set takes the list form.
  if (namespaces.size() == 1) return NamespaceSet::single(namespaces.front());
  return NamespaceSet::multiple(cx.mc, std::move(namespaces));
}

// The record's kind decides what is known now and what the flags leave to run time. A name index
// of 0 gives a Multiname without a name, which is different from an empty name.
Result<Multiname> PoolLoader::build(Context& cx, gc::Gc<TranslationUnit> tu, const abc::Multiname& m) {
  using K = abc::MultinameKind;
  auto name = [&]() { return TranslationUnit::pool_string_option(cx, tu, m.name.value); };
  // Stands in for a namespace that is known only at run time; HAS_LAZY_NS tells readers not to
  // rely on it.
  auto empty_set = [&]() { return NamespaceSet::multiple(cx.mc, {}); };
  switch (m.kind) {
    case K::QName:
    case K::QNameA: {
      auto ns = OSTREL_TRY(namespace_from_abc_index(cx, tu, m.namespace_index.value));
      std::uint8_t flags = IS_QNAME | (m.kind == K::QNameA ? ATTRIBUTE : 0);
      // ns may be empty here, which makes a name in the any namespace. qname_from_abc_multiname
      // refuses such names.
      return Multiname(NamespaceSet::single(ns), OSTREL_TRY(name()), flags);
    }
    case K::RTQName:
    case K::RTQNameA: {
      std::uint8_t flags = IS_QNAME | HAS_LAZY_NS | (m.kind == K::RTQNameA ? ATTRIBUTE : 0);
      return Multiname(empty_set(), OSTREL_TRY(name()), flags);
    }
    case K::RTQNameL:
    case K::RTQNameLA: {
      std::uint8_t flags = IS_QNAME | HAS_LAZY_NS | HAS_LAZY_NAME | (m.kind == K::RTQNameLA ? ATTRIBUTE : 0);
      return Multiname(empty_set(), std::nullopt, flags);
    }
    case K::Multiname:
    case K::MultinameA: {
      NamespaceSet set = OSTREL_TRY(namespace_set_from_abc_index(cx, tu, m.namespace_set.value));
      // The flag follows the record's kind, not the number of members, so it is set even when the
      // set was stored as Single.
      std::uint8_t flags = HAS_MULTIPLE_NS | (m.kind == K::MultinameA ? ATTRIBUTE : 0);
      return Multiname(std::move(set), OSTREL_TRY(name()), flags);
    }
    case K::MultinameL:
    case K::MultinameLA: {
      NamespaceSet set = OSTREL_TRY(namespace_set_from_abc_index(cx, tu, m.namespace_set.value));
      std::uint8_t flags = HAS_MULTIPLE_NS | HAS_LAZY_NAME | (m.kind == K::MultinameLA ? ATTRIBUTE : 0);
      return Multiname(std::move(set), std::nullopt, flags);
    }
    case K::TypeName: {
      if (m.parameters.size() != 1) return std::unexpected(error::make_error(cx, ErrorId::CorruptAbc));
      auto base = OSTREL_TRY(multiname(cx, tu, m.base_type.value));
      // Works on a copy, since the base record is cached and shared: setting a parameter on it
      // would change the plain name too. For Vector.<int>, the base is the Vector entry and the
      // parameter the int entry.
      Multiname out = base->name;
      // Parameter 0 means any type, as in Vector.<*>. It is handled here because multiname refuses
      // index 0.
      if (m.parameters.front().value == 0) {
        out.set_param(nullptr);
      } else {
        auto param = OSTREL_TRY(multiname(cx, tu, m.parameters.front().value));
        out.set_param(param.get());
      }
      return out;
    }
  }
  return std::unexpected(error::make_error(cx, ErrorId::CorruptAbc));
}

// A slot goes from Empty to InProgress to Done, or back to Empty on failure. Done entries return
// the same record on each call.
Result<gc::Gc<MultinameRecord>> PoolLoader::multiname(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index) {
  const auto& pool = tu->abc().constant_pool.multinames;
  if (index == 0 || index > pool.size()) return std::unexpected(out_of_range(cx, index, unit_pool_count(pool)));
  const TranslationUnit::MultinameSlot& slot = tu->multinames_[index];
  if (slot.state == TranslationUnit::CacheState::Done) return gc::Gc<MultinameRecord>::from_raw(slot.record);
  // An entry asked for again while it is being built leads back to itself.
  if (slot.state == TranslationUnit::CacheState::InProgress)
    return std::unexpected(error::make_error(cx, ErrorId::CorruptAbc));

  const abc::Multiname& entry = pool[index - 1];
  const bool type_name = entry.kind == abc::MultinameKind::TypeName;
  // The depth counts type names still being built, so 32 may be open at once and the next one
  // inside them is refused. This bounds the recursion for long chains that contain no cycle.
  if (type_name && tu->type_name_depth_ >= kMaxTypeNameDepth)
    return std::unexpected(error::make_error(cx, ErrorId::CorruptAbc));

  TranslationUnit& unit = gc::Gc<TranslationUnit>::write(cx.mc, tu);
  // Marked before build runs, so that an entry which reaches itself through its base or parameter
  // is caught above and does not recurse.
  unit.multinames_[index].state = TranslationUnit::CacheState::InProgress;
  if (type_name) ++unit.type_name_depth_;
  // The result is kept rather than passed to OSTREL_TRY, because an early return would leave the
  // depth raised and the slot InProgress.
  Result<Multiname> built = build(cx, tu, entry);
  if (type_name) --unit.type_name_depth_;
  if (!built) {
    // Back to Empty, so a later request tries again and reports the real error; left InProgress,
    // it would look like a cycle.
    unit.multinames_[index].state = TranslationUnit::CacheState::Empty;
    return std::unexpected(std::move(built).error());
  }
  auto record = cx.mc.make<MultinameRecord>(std::move(*built));
  unit.multinames_[index] = {TranslationUnit::CacheState::Done, record.get()};
  return record;
}

Result<gc::Gc<MultinameRecord>> multiname_from_abc_index(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index) {
  return PoolLoader::multiname(cx, tu, index);
}

Result<QName> qname_from_abc_multiname(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index) {
  auto record = OSTREL_TRY(multiname_from_abc_index(cx, tu, index));
  const Multiname& m = record->name;
  // A declared name must be fully known: no missing name, nothing left to run time, no attribute
  // and no any namespace. The last test also makes it valid to dereference single_ns() below.
  if (!m.name() || m.has_lazy_component() || m.is_attribute() || m.ns().is_single_any())
    return std::unexpected(error_messages::make_error_1033(cx));
  if (m.flags() & IS_QNAME) return QName(*m.ns().single_ns(), *m.name());
  // Only the built-in library may declare a trait under a name with a namespace set, and the first
  // namespace of the set is used. In a movie's file the same name ends in #1033, as does an empty
  // set in either.
  if (tu->is_builtins() && m.has_multiple_ns()) {
    // A one-member set is stored as Single.
    if (m.ns().is_single()) return QName(*m.ns().single_ns(), *m.name());
    if (!m.ns().list().empty()) return QName(m.ns().list().front(), *m.name());
  }
  return std::unexpected(error_messages::make_error_1033(cx));
}

}  // namespace kestrune::avm2
