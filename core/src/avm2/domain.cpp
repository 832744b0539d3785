// Domains, scripts and the loading of ABC blocks into a domain.
#include "core/avm2/domain.hpp"

#include <atomic>

#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/object.hpp"
#include "swf/avm2/read.hpp"

namespace kestrune::avm2 {

namespace {

namespace abc = swf::avm2::types;

// "Vector.<Vector.<...>>" names nest; each level is one native frame.
constexpr std::uint32_t kMaxVectorNameDepth = 32;

Error corrupt(Context& cx) { return error::make_error(cx, ErrorId::CorruptAbc); }

// Walks from the given domain out to its last ancestor and returns the first hit. The result
// points into that domain's table; null means no domain on the way has the name.
template <class V, class F>
const V* find_in_chain(const Domain* d, F&& lookup) {
  for (; d; d = d->parent() ? d->parent()->get() : nullptr)
    if (const V* found = lookup(*d)) return found;
  return nullptr;
}

// Process-wide counters: domain identities, and the epoch that every new
// definition in any domain advances (lookup memos made before it are stale).
std::atomic<std::uint64_t> g_last_domain_id{0};
std::atomic<std::uint64_t> g_definitions_epoch{0};

bool starts_with(wstr::WStr s, std::string_view prefix) {
  const auto p = wstr::WStr::from_latin1(prefix);
  // The length test comes first, so the slice stays within a string shorter than the prefix.
  return s.len() >= p.len() && s.slice(0, p.len()) == p;
}

// Resolves a name to its value, peeling one Vector layer per call. "Vector.<Vector.<int>>" at
// depth 0 asks for "Vector.<int>" at depth 1, which asks for "int" at depth 2; the type is then
// applied on the way back out.
Result<Value> definition_by_name(Context& cx, gc::Gc<Domain> domain, AvmString name, std::uint32_t depth) {
  const wstr::WStr s = name.as_wstr();
  const bool vector_name = (starts_with(s, "__AS3__.vec::Vector.<") || starts_with(s, "Vector.<")) && s.len() > 0 &&
                           s[s.len() - 1] == '>';
  if (!vector_name) {
    const QName qname = QName::from_qualified_name(cx, name);
    return Domain::get_defined_value(cx, domain, qname.to_multiname());
  }
  // Depths 0 to 31 may each be a Vector, so 32 layers resolve and one more gives the
  // undefined-name error. A plain name at depth 32 still passes, as it returned above.
  if (depth >= kMaxVectorNameDepth)
    return std::unexpected(error_messages::make_error_1065(cx, Multiname::any_namespace(name)));
  // Either prefix contains ".<", so the loop ends inside the string. In "Vector.<int>" it stops at
  // 6, and the slice from 8 to 11 is "int". The dot in "__AS3__.vec" is passed over because no "<"
  // follows it.
  std::uint32_t open = 0;
  while (!(s[open] == '.' && s[open + 1] == '<')) ++open;
  const AvmString param_text = AvmString::new_wstr(cx.mc, s.slice(open + 2, s.len() - 1));
  const Value param = OSTREL_TRY(definition_by_name(cx, domain, param_text, depth + 1));
  // Null goes through to the type application; a value that is neither null nor a class is
  // rejected.
  if (!param.is_null() && !ClassObject::from(param)) return std::unexpected(corrupt(cx));
  const auto vector = cx.avm2.class_defs().filled(&SystemClassDefs::generic_vector);
  std::optional<ClassObject> generic;
  if (vector) generic = ClassObject::of(*vector);
  if (!generic) return std::unexpected(error::make_error(cx, ErrorId::TypeApplicationOnNonGeneric));
  return Value(Object(OSTREL_TRY(ClassObject::apply_type_op(cx, *generic, std::span(&param, 1), ScopeChain()))));
}

}  // namespace

void Script::trace(gc::Tracer& tracer) const {
  tracer.trace(globals_);
  tracer.trace(domain_);
  tracer.trace(init_);
  tracer.trace(tu_);
}

// Builds a script with its global object but does not run its initialiser. A bad index or a unit
// without a domain ends the process instead of raising an AS3 error, so callers must check both
// beforehand.
Result<gc::Gc<Script>> Script::from_abc_index(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index) {
  const auto& scripts = tu->abc().scripts;
  if (index >= scripts.size()) base::fatal("Script index should be valid");
  if (!tu->domain()) base::fatal("A script needs the domain of its file");
  const gc::Gc<Domain> domain = *tu->domain();
  auto init = OSTREL_TRY(TranslationUnit::load_method(cx, tu, scripts[index].init_method.value));
  std::vector<Trait> traits = OSTREL_TRY(load_traits(cx, tu, scripts[index].traits));
  for (const Trait& trait : traits)
    if (trait.kind == TraitKind::Class) Domain::export_class_as(cx.mc, domain, trait.name, *trait.cls);
  auto global_class = OSTREL_TRY(Class::for_script_global(cx, init, traits));
  OSTREL_TRY(Method::associate(cx, init, global_class, true));
  for (const Trait& trait : traits)
    if (trait.method) OSTREL_TRY(Method::associate(cx, *trait.method, global_class, false));
  // The global object's methods run over the domain's empty scope chain.
  VTable::replace_scopes_with(cx.mc, global_class->instance_vtable(), ScopeChain());
  const gc::Gc<Class> object_class = cx.avm2.class_defs().object;
  const avm2::Object globals = ScriptObject::make(cx.mc, global_class, object_class->prototype());
  auto script = cx.mc.make<Script>(globals, domain, init, tu);
  // Comes last because each definition refers to the finished script. From here on a lookup by
  // name can find it, and get_defined_value runs the initialiser when needed.
  for (const Trait& trait : traits) Domain::export_definition(cx.mc, domain, trait.name, script);
  return script;
}

Result<void> Script::run_first_initializer(Context& cx, gc::Gc<Script> script) {
  // Set before the initialiser runs, so the mark is already there for lookups the initialiser
  // makes into its own script. It also stays set if the initialiser fails.
  gc::Gc<Script>::write(cx.mc, script).initialized_ = true;
  const Value receiver(script->globals_);
  // Super operations of the initialiser go to Object.
  std::optional<gc::Gc<ClassObjectData>> object_class;
  if (auto class_object = ClassObject::of(cx.avm2.class_defs().object)) object_class = class_object->ptr;
  BoundMethod bound{script->init_, receiver, ScopeChain({Scope{receiver, false}}), object_class, std::nullopt};
  const auto saved_domain = cx.domain;
  cx.domain = script->domain_;
  Result<Value> result = function::exec(cx, bound, receiver, {});
  // Restored before the error test, so the caller's domain is back on both ways out.
  cx.domain = saved_domain;
  if (!result) return std::unexpected(std::move(result).error());
  return {};
}

// Returns the script made earlier for this index if there is one. A script is stored only after it
// was built without error, so a failed load leaves the slot empty.
Result<gc::Gc<Script>> TranslationUnit::load_script(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index) {
  if (index < tu->scripts_.size())
    if (const auto& cached = tu->scripts_[index]) return *cached;
  auto script = OSTREL_TRY(Script::from_abc_index(cx, tu, index));
  gc::Gc<TranslationUnit>::write(cx.mc, tu).scripts_[index] = script;
  return script;
}

void Domain::trace(gc::Tracer& tracer) const {
  tracer.trace(parent_);
  tracer.trace(domain_memory_);
  tracer.trace(default_domain_memory_);
  // The same condition decides whether exports below add external debt, so the tracing and the
  // exports have to keep using one test.
  if (counts_its_names()) {
    defs_.trace_counting(tracer);
    classes_.trace_counting(tracer);
  } else {
    defs_.trace(tracer);
    classes_.trace(tracer);
  }
}

// Finds a class along the chain and, for a name such as Vector.<Foo>, applies the generic class to
// its parameter. The parameter is looked up by recursion from this same domain, so it may live in
// a different ancestor than the generic class.
std::optional<gc::Gc<Class>> Domain::get_class(Context& cx, const Multiname& name) const {
  const auto* found = find_in_chain<gc::Gc<Class>>(this,
                                                   [&](const Domain& d) { return d.classes_.get_for_multiname(name); });
  if (!found) return std::nullopt;
  if (!name.has_param()) return *found;
  // A type name: the generic class applied to its parameter (none: `*`).
  std::optional<gc::Gc<Class>> param;
  const MultinameRecord* record = name.param();
  // Some compilers name the any type "*" rather than leaving the parameter out.
  const auto& local = record ? record->name.name() : std::nullopt;
  if (record && local && local->as_wstr() != wstr::WStr::from_latin1("*")) {
    param = get_class(cx, record->name);
    // An unknown parameter type fails the whole lookup; falling through would quietly give the
    // any-typed version.
    if (!param) return std::nullopt;
  }
  // The class must be generic and its application to no parameter must exist already, otherwise
  // the name counts as not found.
  if (!(*found)->is_generic() || !(*found)->application(std::nullopt)) return std::nullopt;
  return Class::with_type_param(cx, *found, param);
}

// The counter starts at 0 and one is added to its old value, so the first domain gets id 1 and
// none has id 0.
Domain::Domain(std::optional<gc::Gc<Domain>> parent)
    : id_(g_last_domain_id.fetch_add(1, std::memory_order_relaxed) + 1), parent_(parent) {}

// May run once per domain; a second call is fatal. Both fields start out as the same object, and
// the default one is kept so that set_domain_memory can return to it.
void Domain::init_default_domain_memory(Context& cx, gc::Gc<Domain> domain) {
  if (domain->domain_memory_) base::fatal("Already initialized domain memory!");
  const avm2::Object memory = ByteArrayObject::new_domain_memory(cx);
  auto& d = gc::Gc<Domain>::write(cx.mc, domain);
  d.domain_memory_ = memory;
  d.default_domain_memory_ = memory;
}

gc::Gc<Domain> Domain::movie_domain(Context& cx, gc::Gc<Domain> parent) {
  const gc::Gc<Domain> domain = cx.mc.make<Domain>(parent);
  init_default_domain_memory(cx, domain);
  return domain;
}

// Passing no memory puts the domain's default back instead of leaving it without any.
void Domain::set_domain_memory(gc::Mutation& mc, gc::Gc<Domain> domain, std::optional<avm2::Object> memory) {
  const std::optional<avm2::Object> fallback = domain->default_domain_memory_;
  gc::Gc<Domain>::write(mc, domain).domain_memory_ = memory ? memory : fallback;
}

// Lists this domain's names only; those of its ancestors are not included.
std::vector<QName> Domain::own_definition_names() const {
  std::vector<QName> names;
  defs_.for_each([&](AvmString local_name, Namespace ns, const Definition&) { names.emplace_back(ns, local_name); });
  return names;
}

std::optional<Definition> Domain::get_defining_script(const Multiname& name) const {
  const auto* found = find_in_chain<Definition>(this, [&](const Domain& d) { return d.defs_.get_for_multiname(name); });
  if (!found) return std::nullopt;
  return *found;
}

// Remembers the last answer under the domain's id and the epoch, misses included. The name is not
// part of that key, so one cache must serve a single name; with two names it would return the
// first one's definition for the second.
const Definition* Domain::get_defining_script(const Multiname& name, LookupCache& cache) const {
  // A found definition lives in this domain or an ancestor, which this
  // domain keeps alive, and stays in place until the epoch moves.
  const std::uint64_t epoch = g_definitions_epoch.load(std::memory_order_relaxed);
  if (cache.domain_id != id_ || cache.definitions_epoch != epoch) {
    cache.definition = find_in_chain<Definition>(this,
                                                 [&](const Domain& d) { return d.defs_.get_for_multiname(name); });
    cache.domain_id = id_;
    cache.definitions_epoch = epoch;
  }
  return cache.definition;
}

bool Domain::has_class(const QName& name) const {
  return find_in_chain<gc::Gc<Class>>(this, [&](const Domain& d) { return d.classes_.get_for_qname(name); }) != nullptr;
}

bool Domain::has_definition(const QName& name) const {
  return find_in_chain<Definition>(this, [&](const Domain& d) { return d.defs_.get_for_qname(name); }) != nullptr;
}

void Domain::export_class(gc::Mutation& mc, gc::Gc<Domain> domain, gc::Gc<Class> cls) {
  export_class_as(mc, domain, cls->name(), cls);
}

// The first class under a name wins. has_class looks through the ancestors too, so a name the
// parent already has is not redefined here, and the new class is dropped without an error.
void Domain::export_class_as(gc::Mutation& mc, gc::Gc<Domain> domain, const QName& name, gc::Gc<Class> cls) {
  if (domain->has_class(name)) return;
  gc::Gc<Domain>::write(mc, domain).classes_.insert(name.local_name(), name.ns(), cls);
  if (domain->counts_its_names()) mc.add_external_debt(PropertyMap<gc::Gc<Class>>::name_bytes());
}

void Domain::export_definition(gc::Mutation& mc, gc::Gc<Domain> domain, const QName& name, gc::Gc<Script> script) {
  if (domain->has_definition(name)) return;
  gc::Gc<Domain>::write(mc, domain).defs_.insert(name.local_name(), name.ns(), Definition{script, name});
  if (domain->counts_its_names()) mc.add_external_debt(PropertyMap<Definition>::name_bytes());
  // Advanced after the insertion, and only when something was inserted, so remembered answers are
  // looked up again, including misses that would now succeed. Exporting a class does not need
  // this, since the memos cover definitions alone.
  g_definitions_epoch.fetch_add(1, std::memory_order_relaxed);
}

Result<Value> Domain::get_defined_value(Context& cx, gc::Gc<Domain> domain, const Multiname& name) {
  auto def = domain->get_defining_script(name);
  if (!def) return std::unexpected(error_messages::make_error_1065(cx, name));
  // The initialiser goes first because it may be what gives the property its value. It can run
  // script, so this lookup can fail with whatever that script throws.
  OSTREL_TRY(Script::run_initializer(cx, def->script));
  return Value(def->script->globals()).get_property(name, cx);
}

Result<Value> Domain::get_definition_by_name(Context& cx, gc::Gc<Domain> domain, AvmString name) {
  return definition_by_name(cx, domain, name, 0);
}

// Parses a block and hands it to load_abc. A method index out of range is reported with the index
// and the count; other parse failures become the general corrupt-file error.
Result<std::optional<gc::Gc<Script>>> Avm2::do_abc(Context& cx, std::span<const std::uint8_t> bytes,
                                                   std::uint32_t flags, gc::Gc<Domain> domain,
                                                   std::shared_ptr<const SwfMovie> movie) {
  auto parsed = swf::avm2::read::read_abc(bytes);
  if (!parsed) {
    const auto& e = parsed.error();
    if (e.kind() == swf::avm2::read::ErrorKind::MethodInfoOutOfBounds) {
      const error_messages::ErrorArg args[] = {std::int64_t{e.method_index()}, std::int64_t{e.method_count()}};
      return std::unexpected(error::make_error_with(cx, ErrorId::MethodInfoExceedsCount, args));
    }
    return std::unexpected(corrupt(cx));
  }
  return load_abc(cx, std::make_shared<const abc::AbcFile>(std::move(*parsed)), flags, domain, std::move(movie));
}

// Loads the file's classes, then its scripts, and returns the last script as the entry point
// without running it here: with three scripts that is index 2. If the lazy flag is set, the same
// loading is done but no script is returned.
Result<std::optional<gc::Gc<Script>>> Avm2::load_abc(Context& cx, std::shared_ptr<const abc::AbcFile> file,
                                                     std::uint32_t flags, gc::Gc<Domain> domain,
                                                     std::shared_ptr<const SwfMovie> movie) {
  constexpr std::uint32_t kLazyInitialize = 1;
  // Also what makes dereferencing the last script below valid: the loop runs at least once.
  if (file->scripts.empty()) return std::unexpected(error::make_error(cx, ErrorId::NoEntryPoint));
  const bool builtins = cx.avm2.builtins_domain && cx.avm2.builtins_domain->get() == domain.get();
  // Both counts are read before the file is moved into the translation unit.
  const std::size_t class_count = file->instances.size();
  const std::size_t script_count = file->scripts.size();
  auto tu = cx.mc.make<TranslationUnit>(std::move(file), builtins, domain, std::move(movie));
  // A movie's parsed file counts against the memory budget with what its
  // scripts make: a file of a hundred thousand classes takes its memory
  // here. The built-in library is the player's own.
  if (!builtins && !cx.mc.reserve(tu->external_bytes())) return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
  const auto saved_domain = cx.domain;
  cx.domain = domain;
  // A lambda, so that an early return on an error leaves only this part and the saved domain is
  // still restored below. Classes exported before the error remain in the domain.
  auto load = [&]() -> Result<gc::Gc<Script>> {
    for (std::uint32_t i = 0; i < class_count; ++i) {
      Domain::export_class(cx.mc, domain, OSTREL_TRY(TranslationUnit::load_class(cx, tu, i)));
      // Each class's tables count as they are built; the file stops loading
      // once they pass the budget, rather than after its last class.
      if (!builtins && cx.mc.over_budget()) return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
    }
    std::optional<gc::Gc<Script>> last;
    for (std::uint32_t i = 0; i < script_count; ++i) last = OSTREL_TRY(TranslationUnit::load_script(cx, tu, i));
    return *last;
  };
  Result<gc::Gc<Script>> entry = load();
  cx.domain = saved_domain;
  if (!entry) return std::unexpected(std::move(entry).error());
  if (flags & kLazyInitialize) return std::optional<gc::Gc<Script>>();
  return std::optional<gc::Gc<Script>>(*entry);
}

}  // namespace kestrune::avm2
