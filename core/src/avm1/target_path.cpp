// Target paths: clips and objects named by slash paths ("/a/b", "../c") and
// dot paths ("_root.a.b", "_parent.c"), and variable paths ("/a/b:c").
#include "core/avm1/activation.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/display_properties.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

namespace {

const wstr::WStr kThis = wstr::WStr::from_latin1("this");
const wstr::WStr kRoot = wstr::WStr::from_latin1("_root");

// ".." counts only when it is the whole rest or a separator follows: "../c" is a parent step,
// "..c" is not, and "..:c" is one only from SWF 5.
bool is_parent_step(wstr::WStr rest, std::uint8_t version) {
  if (rest.len() < 2 || rest.unit(0) != '.' || rest.unit(1) != '.') return false;
  if (rest.len() == 2) return true;
  const std::uint16_t third = rest.unit(2);
  return third == '/' || (version >= 5 && third == ':');
}

// Where the next segment ends, by version and mode; `slash` is updated when a
// "/" enters slash mode.
std::optional<std::uint32_t> segment_end(wstr::WStr rest, std::uint8_t version, bool& slash) {
  for (std::uint32_t i = 0; i < rest.len(); ++i) {
    const std::uint16_t u = rest.unit(i);
    if (u == '/') {
      slash = true;
      return i;
    }
    // Below SWF 5 only "/" ends a segment. From 5, "a.b" ends at 1, but once a "/" has been met a
    // dot belongs to the name, so in "/a.b" the segment is "a.b".
    if (version >= 5 && (u == ':' || (u == '.' && !slash))) return i;
  }
  return std::nullopt;
}

// The last separator of a variable path: ":" up to SWF 4 (unless
// `any_version`), ":" or "." from 5.
std::optional<std::uint32_t> last_separator(wstr::WStr path, std::uint8_t version, bool any_version) {
  // The last separator splits target from name: "/a/b:c" gives 4, so the target is "/a/b" and the
  // name "c".
  if (version >= 5 || any_version) return path.rfind(wstr::pattern::UnitSet(":."));
  return path.rfind(static_cast<std::uint8_t>(':'));
}

// Whether a name holds none of the path characters (':', '.', '/'): most
// names code reads are plain, and one pass over them tells.
bool is_plain_name(wstr::WStr name) {
  // An empty name counts as plain, so callers that must exclude it test for it themselves.
  for (std::uint32_t i = 0; i < name.len(); ++i) {
    const std::uint16_t u = name.unit(i);
    if (u == ':' || u == '.' || u == '/') return false;
  }
  return true;
}

}  // namespace

// Walks the path one segment at a time, with `current` as the object reached so far. An empty
// optional means the path leads nowhere, while a failed Result comes from a property read.
// `first_may_be_root` admits "_root" and level names as the first segment only; `this_allowed`
// admits "this" in any segment from SWF 5. An empty path is `start` itself.
Result<std::optional<Object>> Activation::resolve_target_path(DisplayHandle root, Object start, AvmString path,
                                                              bool first_may_be_root, bool this_allowed) {
  DisplayHost& host = context_.display;
  const std::uint8_t v = swf_version_;
  wstr::WStr rest = path.as_wstr();
  Object current = start;
  if (rest.is_empty()) return std::optional<Object>(current);
  bool slash = false;
  bool first = first_may_be_root;
  // A leading "/" starts from the `root` argument and turns slash mode on. It also uses up the
  // first position, so "/_root" looks for a member of that name.
  if (rest.unit(0) == '/') {
    current = avm1_object_or_new(context_, root);
    if (rest.len() == 1) return std::optional<Object>(current);
    rest = rest.slice_from(1);
    slash = true;
    first = false;
  }
  while (!rest.is_empty()) {
    if (v >= 5)
      while (!rest.is_empty() && rest.unit(0) == ':') rest = rest.slice_from(1);
    // Reached when only colons were left, as in "a::"; the object found so far is the answer.
    if (rest.is_empty()) break;

    // Only display objects have a parent here, so ".." from a plain object or from a clip without
    // a parent fails the whole path.
    if (is_parent_step(rest, v)) {
      const auto display = current.as_display_object();
      const auto parent = display ? host.avm1_parent(*display) : std::nullopt;
      if (!parent) return std::optional<Object>();
      current = avm1_object_or_new(context_, *parent);
      if (rest.len() > 2 && rest.unit(2) == '/') slash = true;
      // Drops the two dots and the separator: "../c" leaves "c", and a bare ".." leaves nothing,
      // which ends the loop.
      rest = rest.len() > 2 ? rest.slice_from(3) : wstr::WStr();
      first = false;
      continue;
    }

    const auto end = segment_end(rest, v, slash);
    const wstr::WStr segment = end ? rest.slice_to(*end) : rest;
    // The separator goes with the segment, so a trailing one, as in "a/", leaves an empty rest and
    // the path still resolves.
    rest = end ? rest.slice_from(*end + 1) : wstr::WStr();

    std::optional<Value> value;
    if (v >= 5 && this_allowed && segment == kThis) {
      // This is the activation's own `this_`, whatever object the walk has reached.
      value = this_;
    } else if (v >= 5 && first && segment == kRoot) {
      // "_root" is taken from the base clip, whereas a leading "/" uses the `root` argument.
      const auto root_clip = host.avm1_root(base_clip_);
      const auto root_object = root_clip ? host.avm1_object(*root_clip) : std::nullopt;
      if (!root_object) return std::optional<Object>();
      value = Value(*root_object);
    } else if (auto level = first ? resolve_level_name(*this, segment) : std::nullopt) {
      value = *level;
    } else {
      const NativeObject& native = current.native();
      // On clips and buttons a child is tried before a property, so a child hides a property of
      // the same name.
      if (native.is(NativeKind::MovieClip) || native.is(NativeKind::Button)) {
        const DisplayHandle container = *native.display_object();
        if (auto child = host.child_by_name(container, segment, is_case_sensitive())) {
          // A shape or static text stands for the clip that holds it.
          const auto object = host.avm1_object(*child) ? host.avm1_object(*child) : host.avm1_object(container);
          if (!object) return std::optional<Object>();
          value = Value(*object);
        }
      }
      if (!value) {
        const AvmString name = strings().interner.intern_wstr(mc(), segment);
        value = OSTREL_TRY(current.get(*this, name));
      }
    }

    // Each segment, the last included, must give an object or a clip reference that still
    // resolves. A number or string stored under the name fails the path.
    if (value->is_object()) {
      current = value->as_object_unchecked();
    } else if (value->is_movie_clip()) {
      auto resolved = value->as_clip_unchecked().resolve(*this);
      if (!resolved) return std::optional<Object>();
      current = resolved->object;
    } else {
      return std::optional<Object>();
    }
    first = false;
  }
  return std::optional<Object>(current);
}

// Splits at the last ":" or "." in every version and returns the object and the name without
// checking that the object has such a member. With no separator, the whole text is a name on
// `start`. For ":c" the target is empty, so the innermost scope's object is the answer.
Result<std::optional<std::pair<Object, AvmString>>> Activation::resolve_variable_path(DisplayHandle start,
                                                                                      AvmString path) {
  using Found = std::optional<std::pair<Object, AvmString>>;
  const wstr::WStr w = path.as_wstr();
  const auto separator = w.rfind(wstr::pattern::UnitSet(":."));
  if (!separator) {
    if (auto object = context_.display.avm1_object(start)) return Found(std::pair{*object, path});
    return Found();
  }
  const AvmString target = AvmString::new_wstr(mc(), w.slice_to(*separator));
  const AvmString name = AvmString::new_wstr(mc(), w.slice_from(*separator + 1));
  const DisplayHandle root = context_.display.avm1_root(start).value_or(start);
  for (std::optional<gc::Gc<Scope>> at = scope_; at; at = (*at)->parent) {
    if (auto object = OSTREL_TRY(resolve_target_path(root, (*at)->values, target, true, true)))
      return Found(std::pair{*object, name});
  }
  return Found();
}

Result<std::optional<DisplayHandle>> Activation::resolve_target_display_object(DisplayHandle start, Value value,
                                                                               bool empty_means_start) {
  // A value that already is a display object is returned as it is, without being turned into text
  // and looked up.
  if (auto object = value.as_object())
    if (auto display = object->as_display_object()) return std::optional<DisplayHandle>(display);
  const AvmString path = OSTREL_TRY(value.to_string(*this));
  // When allowed through, an empty path resolves to `start` itself in resolve_target_path.
  if (path.is_empty() && !empty_means_start) return std::optional<DisplayHandle>();
  const DisplayHandle root = context_.display.avm1_root(start).value_or(start);
  const auto object = OSTREL_TRY(resolve_target_path(root, avm1_object_or_new(context_, start), path, true, false));
  if (!object) return std::optional<DisplayHandle>();
  return object->as_display_object();
}

// ----- variables -----

bool Activation::names_this(AvmString name) const {
  if (swf_version_ < 5) return false;
  // Case counts from SWF 7, and in SWF 5 when the innermost scope is local. Otherwise "THIS" also
  // matches, as in SWF 6.
  if (swf_version_ >= 7 || (swf_version_ == 5 && scope_->scope_class == ScopeClass::Local))
    return name.as_wstr() == kThis;
  return name.as_wstr().eq_ignore_case(kThis);
}

bool Activation::has_path_separator(AvmString name, bool any_version) const {
  return last_separator(name.as_wstr(), swf_version_, any_version).has_value();
}

Result<CallableValue> Activation::get_variable(AvmString path) {
  // Only plain names other than "this" are remembered (below), and what
  // decides those depends on nothing but the name, the chain and the
  // version, which key the entry: a remembered entry is the whole read.
  // The one result is written in place (a single returned variable): a
  // remembered answer copied in whole would stall on its read-back.
  bool refused = false;
  Result<CallableValue> read(std::in_place);
  // On a hit the cache fills *read. `refused` carries its verdict into the walk, which then does
  // not remember the result.
  if (!context_.avm1.name_lookup_cache().find(*this, scope_, path, refused, *read)) [[unlikely]]
    read = walk_variable(path, refused);
  return read;
}

// Tries the readings in order: target and name, slash path, "this", then a plain scope look-up. A
// path with a separator never falls through to the later ones.
Result<CallableValue> Activation::walk_variable(AvmString path, bool refused) {
  NameLookupCache& cache = context_.avm1.name_lookup_cache();
  const wstr::WStr w = path.as_wstr();
  const bool plain = is_plain_name(w);
  if (!plain) {
    const DisplayHandle root = context_.display.avm1_root(target_clip_or_root()).value_or(target_clip_or_root());
    if (const auto separator = last_separator(w, swf_version_, false)) {
      if (*separator == 0) return CallableValue{Value(), std::nullopt};
      const AvmString target = AvmString::new_wstr(mc(), w.slice_to(*separator));
      const AvmString name = strings().interner.intern_wstr(mc(), w.slice_from(*separator + 1));
      for (std::optional<gc::Gc<Scope>> at = scope_; at; at = (*at)->parent) {
        const auto object = OSTREL_TRY(resolve_target_path(root, (*at)->values, target, true, true));
        // A target that resolves but lacks the name does not end the walk; the next scope outward
        // is tried.
        if (object && object->has_property(*this, name)) {
          const Value value = OSTREL_TRY(object->get(*this, name));
          return CallableValue{value, *object};
        }
      }
      return CallableValue{Value(), std::nullopt};
    }
    // A slash path without ":" or "." names the object itself, so the result has no holder. If no
    // scope resolves it, the whole text is looked up as a variable name.
    if (swf_version_ >= 5 && w.contains_char('/')) {
      for (std::optional<gc::Gc<Scope>> at = scope_; at; at = (*at)->parent) {
        if (auto object = OSTREL_TRY(resolve_target_path(root, (*at)->values, path, false, false)))
          return CallableValue{Value(*object), std::nullopt};
      }
    }
  }
  if (names_this(path)) return CallableValue{this_, std::nullopt};
  // Without a holder nothing is remembered, so the next read searches again. The last argument to
  // remember marks the name as storable, which set_variable relies on.
  const CallableValue found = OSTREL_TRY(Scope::resolve(*this, scope_, path));
  // ("this" is never remembered, from SWF 5 where a store of it is no variable's.)
  if (found.holder && !refused) cache.remember(*this, scope_, path, plain && !w.is_empty());
  return found;
}

Result<void> Activation::set_variable(AvmString path, Value value) {
  // A name remembered as storable (plain, not empty, not "this") whose read
  // from this chain is remembered is stored where the read finds it (the
  // walk below would stop there).
  NameLookupCache& cache = context_.avm1.name_lookup_cache();
  if (cache.store(*this, scope_, path, value)) return {};
  const wstr::WStr w = path.as_wstr();
  if (w.is_empty()) return {};
  // Assigning to "this" replaces the activation's `this_` and creates no variable.
  if (swf_version_ >= 5 && w == kThis) {
    this_ = value;
    return {};
  }
  if (is_plain_name(w)) {
    if (const Object* holder = cache.find_for_store(*this, scope_, path)) {
      // Copied before set runs, so that nothing set does to the cache can change which object is
      // written.
      const Object target = *holder;
      return target.set(*this, path, value);
    }
  }
  // Stores split at "." in every version, but reads only from SWF 5: in SWF 4, storing "a.b"
  // writes b on a, while reading it looks up a variable named "a.b".
  if (const auto separator = last_separator(w, swf_version_, true)) {
    const DisplayHandle root = context_.display.avm1_root(target_clip_or_root()).value_or(target_clip_or_root());
    const AvmString target = AvmString::new_wstr(mc(), w.slice_to(*separator));
    const AvmString name = strings().interner.intern_wstr(mc(), w.slice_from(*separator + 1));
    for (std::optional<gc::Gc<Scope>> at = scope_; at; at = (*at)->parent) {
      // The first scope where the target resolves takes the store, whether or not it already has
      // the name. If none does, the value is dropped without an error.
      if (auto object = OSTREL_TRY(resolve_target_path(root, (*at)->values, target, true, true)))
        return object->set(*this, name, value);
    }
    return {};
  }
  return Scope::set(*this, scope_, path, value);
}

Result<void> Activation::define_local(AvmString name, Value value) {
  scope();  // makes a deferred local scope, where the name then goes
  for (std::optional<gc::Gc<Scope>> at = scope_; at; at = (*at)->parent) {
    if ((*at)->scope_class == ScopeClass::Local) return Scope::define_local(*this, scope_, name, value);
    // Only scopes inside the nearest target scope count. With a local one there, "a.b" becomes a
    // local of that literal name; otherwise it is treated as a path and sets b on a.
    if ((*at)->scope_class == ScopeClass::Target) break;
  }
  if (has_path_separator(name, true)) return set_variable(name, value);
  return Scope::define_local(*this, scope_, name, value);
}

}  // namespace kestrune::avm1
