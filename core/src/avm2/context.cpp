// The Avm2 state record, the system-class table and domains' class tables.
#include "core/avm2/context.hpp"

#include <algorithm>

#include "base/fatal.hpp"
#include "common/swf_movie.hpp"
#include "core/avm2/method.hpp"
#include "core/avm2/translation_unit.hpp"

namespace kestrune::avm2 {

// The builtins domain comes first because the stage domain is constructed from it.
Avm2::Avm2(gc::Mutation& mc, AvmStringInterner& interner) : namespaces(mc, interner) {
  builtins_domain = mc.make<Domain>(std::nullopt);
  stage_domain = mc.make<Domain>(builtins_domain);
}

// Fatal until system_classes is filled, so callers need no check for an empty table but must not
// come here before that.
const SystemClasses& Avm2::classes() const {
  if (!system_classes) base::fatal("called `Option::unwrap()` on a `None` value");
  return *system_classes;
}

const SystemClassDefs& Avm2::class_defs() const {
  if (!system_class_defs) base::fatal("called `Option::unwrap()` on a `None` value");
  return *system_class_defs;
}

// A linear scan that compares the text of the names, so separate strings with equal characters
// match.
std::optional<ClassObject> class_alias_lookup(const Avm2& avm2, AvmString alias) {
  for (const auto& [name, class_object] : avm2.alias_to_class_map)
    if (name.as_wstr() == alias.as_wstr()) return class_object;
  return std::nullopt;
}

std::uint8_t method_swf_version(const Avm2& avm2, const Method& method) {
  if (const std::optional<gc::Gc<TranslationUnit>> tu = method.translation_unit())
    if (const auto& movie = (*tu)->movie()) return movie->version();
  return avm2.root_swf_version;
}

// The caller links run from the innermost call outwards; the reversal puts the outermost method
// first and the running one last.
CallStackSnapshot Avm2::call_stack() const {
  CallStackSnapshot methods;
  for (const CallRecord* call = innermost_call; call; call = call->caller) methods.push_back(call->method);
  std::reverse(methods.begin(), methods.end());
  return methods;
}

// Builtin methods and methods without a translation unit are skipped, so a builtin called from a
// movie reports that movie. The first other unit settles the answer, even if its movie is null.
std::shared_ptr<const SwfMovie> calling_movie(const Avm2& avm2) {
  for (const CallRecord* call = avm2.innermost_call; call; call = call->caller) {
    const std::optional<gc::Gc<TranslationUnit>> tu = call->method->translation_unit();
    if (tu && !(*tu)->is_builtins()) return (*tu)->movie();
  }
  return nullptr;
}

std::uint8_t calling_swf_version(const Avm2& avm2) {
  if (const auto movie = calling_movie(avm2)) return movie->version();
  return avm2.root_swf_version;
}

gc::Gc<Domain> movie_domain(const Avm2& avm2, const std::shared_ptr<const SwfMovie>& movie) {
  // When neither pointer orders before the other, both share one owner, so entries match by
  // ownership rather than by stored address.
  for (const MovieDomain& entry : avm2.movie_links.domains)
    if (!entry.movie.owner_before(movie) && !movie.owner_before(entry.movie)) return entry.domain;
  if (!avm2.stage_domain) base::fatal("AVM2 movie without a domain");
  return *avm2.stage_domain;
}

// A field added to this record that holds a collected object must be traced here too, or the
// collector may free the object while it is still in use. The alias maps need both their names and
// their classes traced.
void Avm2::trace(gc::Tracer& tracer) const {
  tracer.trace(namespaces);
  stack.trace(tracer);
  scopes.trace(tracer);
  tracer.trace(builtins_domain);
  tracer.trace(stage_domain);
  tracer.trace(toplevel_global_object);
  tracer.trace(stage_loader_info);
  for (const avm2::Object& stage3d : stage3ds) stage3d.trace(tracer);
  if (system_classes) system_classes->trace(tracer);
  if (system_class_defs) system_class_defs->trace(tracer);
  for (const auto& [name, class_object] : alias_to_class_map) {
    tracer.trace(name);
    tracer.trace(class_object.ptr);
  }
  for (const auto& [cls, name] : class_to_alias_map) {
    tracer.trace(cls);
    tracer.trace(name);
  }
  movie_links.trace(tracer);
  for (const auto& entry : shared_objects) entry.second.trace(tracer);
}

}  // namespace kestrune::avm2
