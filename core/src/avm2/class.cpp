// Class definitions: the record's invariants, load-time validation,
// interface collection and the vtable of a definition.
#include <algorithm>
#include <unordered_set>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/vtable.hpp"

namespace kestrune::avm2 {

namespace {

Error class_verify_error(Context& cx, ErrorId id, std::span<const error_messages::ErrorArg> args) {
  return error::make_error_with(cx, id, args);
}

Error illegal_override(Context& cx, const Trait& trait, const Class& cls) {
  const error_messages::ErrorArg args[] = {trait.name.to_dotted_name(cx.mc), cls.name().to_dotted_name(cx.mc)};
  return class_verify_error(cx, ErrorId::IllegalOverride, args);
}

// Whether a superclass trait `s` (of class `owner`) is found by the name of
// trait `t` of class `cls`.
bool trait_names_match(const Class& cls, const Trait& t, const Class& owner, const Trait& s) {
  const AvmString mine_name = t.name.local_name();
  const AvmString their_name = s.name.local_name();
  if (!AvmString::ptr_eq(mine_name, their_name)) {
    // Two interned names are equal only as one record: the common case of
    // this search (every trait of a class against every superclass trait)
    // then compares no characters.
    if (mine_name.is_interned() && their_name.is_interned()) return false;
    if (mine_name.as_wstr() != their_name.as_wstr()) return false;
  }
  if (s.name.ns().matches(t.name.ns())) return true;
  const auto& mine = cls.protected_namespace();
  const auto& theirs = owner.protected_namespace();
  return mine && theirs && t.name.ns() == *mine && s.name.ns() == *theirs;
}

// The superclass trait a trait overrides or collides with, by the override
// search: (owner, trait) or none. `visit` sees each match in order and says
// whether the search ends there.
template <class F>
void search_superclasses(const Class& cls, const Trait& t, F&& visit) {
  // Most traits override nothing: one lookup in the superclass's vtable
  // spares the walk over every ancestor's traits.
  if (const auto super = cls.super_class(); super && (*super)->chain_lacks_trait_name(t.name.local_name())) return;
  for (auto super = cls.super_class(); super; super = (*super)->super_class()) {
    const auto& traits = (*super)->traits();
    if (!traits) continue;
    for (const Trait& s : *traits) {
      if (!trait_names_match(cls, t, **super, s)) continue;
      switch (visit(**super, s)) {
        case 0: continue;         // ignore this one, keep searching
        case 1: return;           // the search ends
        case 2: goto next_super;  // skip the rest of this superclass
      }
    }
  next_super:;
  }
}

// What the walk in link_interfaces finds for a class that names a few
// interfaces of its own, each extending none and none implemented by its
// superclass already: its own, then its superclass's list in its order. A
// chain whose classes each add an interface then links by copying, not by
// walking the chain again. None where that does not hold (or an interface
// is not one): the walk decides.
std::optional<std::vector<gc::Gc<Class>>> own_then_inherited(const Class& cls) {
  constexpr std::size_t kMaxOwn = 8;
  const auto super = cls.super_class();
  const std::vector<gc::Gc<Class>>& own = cls.direct_interfaces();
  if (!super || !(*super)->all_interfaces() || own.size() > kMaxOwn) return std::nullopt;
  const std::vector<gc::Gc<Class>>& inherited = *(*super)->all_interfaces();
  std::vector<gc::Gc<Class>> all;
  all.reserve(own.size() + inherited.size());
  for (const gc::Gc<Class>& iface : own) {
    if (!iface->is_interface() || !iface->direct_interfaces().empty()) return std::nullopt;
    if (std::ranges::find(all, iface) != all.end()) continue;
    if (std::ranges::find(inherited, iface) != inherited.end()) return std::nullopt;
    all.push_back(iface);
  }
  all.insert(all.end(), inherited.begin(), inherited.end());
  return all;
}

}  // namespace

void Class::trace(gc::Tracer& tracer) const {
  const auto list_bytes = [](std::size_t count, std::size_t size) { return gc::allocator_size(count * size); };
  std::size_t outside = list_bytes(direct_interfaces_.capacity(), sizeof(gc::Gc<Class>));
  if (all_interfaces_) outside += list_bytes(all_interfaces_->capacity(), sizeof(gc::Gc<Class>));
  if (traits_) outside += list_bytes(traits_->capacity(), sizeof(Trait));
  tracer.count_external(outside);
  tracer.trace(name_);
  tracer.trace(super_class_);
  tracer.trace(vtable_);
  tracer.trace(other_half_);
  tracer.trace(protected_namespace_);
  tracer.trace(direct_interfaces_);
  tracer.trace(all_interfaces_);
  tracer.trace(traits_);
  if (param_) tracer.trace(*param_);
  tracer.trace(prototype_);
  tracer.trace(init_);
  tracer.trace(class_objects_);
  for (const auto& [param, specialised] : applications_) {
    tracer.trace(param);
    tracer.trace(specialised);
  }
}

bool Class::has_class_in_chain(gc::Gc<Class> other) const {
  for (const Class* c = this; c; c = c->super_class_ ? c->super_class_->get() : nullptr)
    if (c == other.get()) return true;
  if (other->is_interface() && all_interfaces_)
    for (const auto& iface : *all_interfaces_)
      if (iface.get() == other.get()) return true;
  return false;
}

AvmString Class::dollar_removed_name(gc::Mutation& mc, AvmString name) {
  const wstr::WStr w = name.as_wstr();
  if (w.len() == 0 || w[w.len() - 1] != '$') return name;
  return AvmString::new_wstr(mc, w.slice(0, w.len() - 1));
}

void Class::set_traits(gc::Mutation& mc, gc::Gc<Class> cls, std::vector<Trait> traits) {
  if (cls->traits_) return;
  gc::Gc<Class>::write(mc, cls).traits_ = std::move(traits);
}

void Class::set_builtin_type(gc::Mutation& mc, gc::Gc<Class> cls, BuiltinType type) {
  if (cls->builtin_type_) base::fatal("assertion failed: self.0.builtin_type.get().is_none()");
  gc::Gc<Class>::write(mc, cls).builtin_type_ = type;
}

void Class::link_halves(gc::Mutation& mc, gc::Gc<Class> instance_half, gc::Gc<Class> class_half) {
  if (instance_half->other_half_ || class_half->other_half_) base::fatal("Attempted to link a class twice");
  gc::Gc<Class>::write(mc, instance_half).other_half_ = class_half;
  Class& c = gc::Gc<Class>::write(mc, class_half);
  c.other_half_ = instance_half;
  c.is_class_half_ = true;
}

Result<void> Class::validate_class(Context& cx, gc::Gc<Class> cls, bool allow_class_trait) {
  const auto super = cls->super_class();
  if (!super) return {};
  if ((*super)->is_final() && !cls->i_class()) {
    const error_messages::ErrorArg args[] = {cls->name().to_qualified_name(cx.mc)};
    return std::unexpected(class_verify_error(cx, ErrorId::ExtendsFinalClass, args));
  }
  if ((*super)->is_interface()) {
    const error_messages::ErrorArg args[] = {cls->name().to_qualified_name(cx.mc),
                                             (*super)->name().to_qualified_name(cx.mc)};
    return std::unexpected(class_verify_error(cx, ErrorId::CannotExtend, args));
  }
  if (!cls->traits()) return {};
  for (const Trait& t : *cls->traits()) {
    bool matched = false;
    std::optional<Error> failure;
    search_superclasses(*cls, t, [&](const Class&, const Trait& s) -> int {
      if (t.kind == TraitKind::Class) {
        if (!allow_class_trait) {
          const error_messages::ErrorArg args[] = {std::int64_t{t.id}};
          failure = class_verify_error(cx, ErrorId::ClassInfoBeforeDefinition, args);
          return 1;
        }
        return 2;
      }
      if (t.kind == TraitKind::Slot || t.kind == TraitKind::Const) {
        matched = true;
        return 1;
      }
      const bool accessor = t.kind == TraitKind::Getter || t.kind == TraitKind::Setter;
      if (accessor && (s.kind == TraitKind::Getter || s.kind == TraitKind::Setter) && s.kind != t.kind) return 0;
      if (s.kind != t.kind || s.is_final() || !t.is_override()) failure = illegal_override(cx, t, *cls);
      matched = true;
      return 1;
    });
    if (failure) return std::unexpected(std::move(*failure));
    if (!matched && t.is_override()) return std::unexpected(illegal_override(cx, t, *cls));
  }
  return {};
}

Result<void> Class::link_interfaces(Context& cx, gc::Gc<Class> cls) {
  // A class that names no interface of its own implements exactly what its
  // superclass does, in the same order: the walk below would start over at
  // the superclass. Deep chains of such classes link in linear time.
  if (const auto super = cls->super_class(); super && cls->direct_interfaces().empty() && (*super)->all_interfaces()) {
    if (!init_vtable(cx, cls, *(*super)->all_interfaces()))
      return std::unexpected(class_verify_error(cx, ErrorId::CorruptAbc, {}));
    return {};
  }
  // Otherwise the walk: the superclass chain first, each class's own
  // interfaces in order, then what those interfaces extend, depth first.
  std::optional<std::vector<gc::Gc<Class>>> copied = own_then_inherited(*cls);
  std::vector<gc::Gc<Class>> found = copied ? std::move(*copied) : std::vector<gc::Gc<Class>>{};
  std::vector<gc::Gc<Class>> stack;
  if (!copied) stack.push_back(cls);
  std::unordered_set<const Class*> seen;
  while (!stack.empty()) {
    gc::Gc<Class> c = stack.back();
    stack.pop_back();
    for (const auto& iface : c->direct_interfaces()) {
      if (!iface->is_interface()) {
        const error_messages::ErrorArg args[] = {c->name().to_qualified_name(cx.mc),
                                                 iface->name().to_qualified_name(cx.mc)};
        return std::unexpected(class_verify_error(cx, ErrorId::CannotImplement, args));
      }
      if (seen.insert(iface.get()).second) {
        stack.push_back(iface);
        found.push_back(iface);
      }
    }
    if (auto super = c->super_class()) stack.push_back(*super);
  }
  // Each class of a chain whose classes each name an interface of their own
  // lists every interface above it: the lists grow with the depth, so they
  // are asked of the memory budget, and a chain past it fails to link.
  if (!cx.mc.reserve(gc::allocator_size(found.size() * sizeof(gc::Gc<Class>))))
    return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
  if (!init_vtable(cx, cls, std::move(found))) return std::unexpected(class_verify_error(cx, ErrorId::CorruptAbc, {}));
  return {};
}

bool Class::init_vtable(Context& cx, gc::Gc<Class> cls, std::vector<gc::Gc<Class>> all_interfaces) {
  if (!cls->traits_) base::fatal("Attempted to initialize vtable on a class that did not have its traits loaded yet");
  if (cls->all_interfaces_) base::fatal("Attempted to initialize vtable twice");
  gc::Gc<Class>::write(cx.mc, cls).all_interfaces_ = std::move(all_interfaces);
  const VTable* super_vtable = nullptr;
  if (auto super = cls->super_class()) super_vtable = (*super)->instance_vtable().get();
  auto vtable = VTable::from_instance_traits(cx, cls, std::nullopt, std::nullopt, super_vtable);
  if (!vtable) return false;
  Class& c = gc::Gc<Class>::write(cx.mc, cls);
  c.vtable_ = *vtable;
  c.vtable_names_chain_ = !cls->super_class() || (*cls->super_class())->vtable_names_chain_;
  return true;
}

Result<void> Class::validate_signatures(Context& cx, gc::Gc<Class> cls) {
  if (!cls->traits()) return {};
  for (const Trait& t : *cls->traits()) {
    if (!t.method) continue;
    std::optional<gc::Gc<Method>> overridden;
    search_superclasses(*cls, t, [&](const Class&, const Trait& s) -> int {
      if (s.kind != t.kind) return (s.kind == TraitKind::Getter || s.kind == TraitKind::Setter) ? 0 : 1;
      overridden = s.method;
      return 1;
    });
    if (!overridden) continue;
    OSTREL_TRY(Method::resolve_signature(cx, *t.method));
    OSTREL_TRY(Method::resolve_signature(cx, *overridden));
    auto return_of = [](gc::Gc<Method> m) -> const Class* {
      const auto& sig = m->signature();
      return sig && sig->return_class ? sig->return_class->get() : nullptr;
    };
    if (return_of(*t.method) != return_of(*overridden)) return std::unexpected(illegal_override(cx, t, *cls));
  }
  return {};
}

gc::Gc<Class> Class::custom_new(Context& cx, QName name, std::optional<gc::Gc<Class>> super_class,
                                std::optional<gc::Gc<Method>> init, std::vector<Trait> traits,
                                std::uint8_t attributes) {
  auto cls = cx.mc.make<Class>(name, super_class, attributes);
  Class& c = gc::Gc<Class>::write(cx.mc, cls);
  c.init_ = init;
  c.traits_ = std::move(traits);
  return cls;
}

namespace {

gc::Gc<Class> empty_final_class(Context& cx, AvmString name) {
  auto cls = Class::custom_new(cx, QName(cx.public_namespace(), name), std::nullopt, std::nullopt, {},
                               CLASS_FINAL | CLASS_SEALED);
  if (!Class::init_vtable(cx, cls, {})) base::fatal("A class without traits has a vtable");
  return cls;
}

}  // namespace

gc::Gc<Class> Class::create_null_class(Context& cx) { return empty_final_class(cx, cx.common().str_null()); }
gc::Gc<Class> Class::create_void_class(Context& cx) { return empty_final_class(cx, cx.common().str_void()); }

Result<gc::Gc<Class>> Class::for_script_global(Context& cx, gc::Gc<Method> init, std::vector<Trait> traits) {
  auto cls = custom_new(cx, QName(cx.public_namespace(), cx.intern("global")), cx.avm2.class_defs().object, init,
                        std::move(traits), CLASS_FINAL);
  OSTREL_TRY(validate_class(cx, cls, true));
  OSTREL_TRY(validate_signatures(cx, cls));
  if (!init_vtable(cx, cls, {})) return std::unexpected(class_verify_error(cx, ErrorId::CorruptAbc, {}));
  set_builtin_type(cx.mc, cls, BuiltinType::ScriptGlobal);
  return cls;
}

std::optional<gc::Gc<Class>> Class::application(std::optional<gc::Gc<Class>> param) const {
  for (const auto& [key, specialised] : applications_)
    if (key.has_value() == param.has_value() && (!key || key->get() == param->get())) return specialised;
  return std::nullopt;
}

void Class::register_application(gc::Mutation& mc, gc::Gc<Class> generic, std::optional<gc::Gc<Class>> param,
                                 gc::Gc<Class> specialised) {
  gc::Gc<Class>::write(mc, generic).applications_.emplace_back(param, specialised);
}

gc::Gc<Class> Class::with_type_param(Context& cx, gc::Gc<Class> generic, std::optional<gc::Gc<Class>> param) {
  if (auto found = generic->application(param)) return *found;
  const auto any = generic->application(std::nullopt);
  if (!any || !(*any)->c_class() || !param) base::fatal("Vector.<*> should be registered before other applications");
  const gc::Gc<Class> any_class = *any;
  wstr::WString name;
  name.push_str(wstr::WStr::from_latin1("Vector.<"));
  name.push_str((*param)->name().to_qualified_name(cx.mc).as_wstr());
  name.push_byte('>');
  const AvmString local = cx.interner.intern(cx.mc, AvmString::from_wstring(cx.mc, std::move(name)));
  auto instance_half = custom_new(cx, QName(generic->name().ns(), local), any_class, any_class->instance_init(), {}, 0);
  Class& i = gc::Gc<Class>::write(cx.mc, instance_half);
  i.param_ = param;
  i.allocator_ = any_class->allocator_;
  i.call_handler_ = any_class->call_handler_;
  wstr::WString class_name;
  class_name.push_str(local.as_wstr());
  class_name.push_byte('$');
  const AvmString class_local = cx.interner.intern(cx.mc, AvmString::from_wstring(cx.mc, std::move(class_name)));
  auto class_half = custom_new(cx, QName(generic->name().ns(), class_local), cx.avm2.class_defs().class_,
                               (*any_class->c_class())->instance_init(), {}, CLASS_FINAL);
  link_halves(cx.mc, instance_half, class_half);
  if (!init_vtable(cx, instance_half, {}) || !init_vtable(cx, class_half, {}))
    base::fatal("Specialized vector has no traits on itself");
  register_application(cx.mc, generic, param, instance_half);
  return instance_half;
}

}  // namespace kestrune::avm2
