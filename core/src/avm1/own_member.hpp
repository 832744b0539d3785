#pragma once
// The reads of an object's own stored member that need neither a hash nor a
// search: by the identity of the name's string, where the object keeps that
// string. A read that finds nothing here is not an answer (the member may
// sit elsewhere in the map, on a prototype, behind a getter or be hidden):
// the caller goes on to the full rule. Inline for the run loop and the
// member actions, which ask one a read.
#include "core/avm1/activation.hpp"
#include "core/avm1/property.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

// The object's record for a read of these: the cell's own borrow, called
// straight (the handle's wrapper of it, in the run loop's large unit, is
// left out of line).
[[gnu::always_inline]] inline gc::Ref<ObjectData> own_data(Object object) { return object.cell().as_gc()->borrow(); }

// The element `index` (below AvmStringInterner::kIndexNames) where arrays keep
// it, by its interned name: just past "__proto__", or past "length" too when
// the array grew. Element names have no letters, so the entry holding the
// interned name is the one match with or without case. Into `out`. With
// `as_pushed`, a display object's are refused too: a register holding one
// is pushed as its clip, whose members the full rule reads.
[[gnu::always_inline]] inline bool own_stored_element(Activation& activation, Object object, std::uint32_t index,
                                                      Value& out, bool as_pushed = false) {
  const AvmString name = activation.strings().interner.index_name(activation.mc(), index);
  auto data = own_data(object);
  const NativeKind kind = data->native.kind();
  if (kind == NativeKind::Super || (as_pushed && is_display_kind(kind))) return false;
  const Property* p = data->properties.get_identical_near(name, std::size_t{index} + 1);
  if (p == nullptr || p->getter || p->is_hidden(activation.swf_version())) return false;
  out = p->value;
  return true;
}

// The member `name` held by this very string: in a small map, any entry; in
// an array, its "length" where arrays keep it; in any map, the entry at
// either of `positions` (where the caller's last reads of a name found it;
// a find by the scan is remembered there). Only where names have case
// (without, another entry could match first). Into `out`; `as_pushed` as
// own_stored_element takes it.
// The entry own_stored_identical reads when the ones at the positions do
// not hold the name: out of line, so the reads that find it there stay
// small.
[[gnu::noinline]] inline const Property* own_stored_searched(Activation& activation, const ObjectData& data,
                                                             NativeKind kind, AvmString name,
                                                             KeyPositions& positions) {
  const Property* p = data.properties.get_identical_scanned(name, positions);
  if (p == nullptr && kind == NativeKind::Array && AvmString::ptr_eq(name, activation.common().str_length()))
    p = data.properties.get_identical_at_or_last(name, 1);
  return p;
}
[[gnu::always_inline]] inline bool own_stored_identical(Activation& activation, Object object, AvmString name,
                                                        KeyPositions& positions, Value& out,
                                                        bool as_pushed = false) {
  if (!activation.is_case_sensitive()) return false;
  auto data = own_data(object);
  const NativeKind kind = data->native.kind();
  if (kind == NativeKind::Super || (as_pushed && is_display_kind(kind))) return false;
  const Property* p = data->properties.identical_at(name, positions.first);
  if (p == nullptr) [[unlikely]]
    p = data->properties.identical_at(name, positions.second);
  if (p == nullptr) [[unlikely]] {
    p = own_stored_searched(activation, *data, kind, name, positions);
    if (p == nullptr) return false;
  }
  if (p->getter || p->is_hidden(activation.swf_version())) return false;
  out = p->value;
  return true;
}
inline bool own_stored_identical(Activation& activation, Object object, AvmString name, Value& out) {
  KeyPositions positions;
  return own_stored_identical(activation, object, name, positions, out);
}

// The store of `value` into the member `name` held by this very string, as
// Object::set makes it when the object's own plain entry takes it (no
// setter, no watcher of the name, an object of no kind that stores by rules
// of its own); false, with nothing done, otherwise. Only where names have
// case, like own_stored_identical, whose `positions` it takes too.
[[gnu::always_inline]] inline bool store_own_identical(Activation& activation, Object object, AvmString name,
                                                       KeyPositions& positions, Value value) {
  if (!activation.is_case_sensitive() || name.is_empty()) return false;
  auto data = object.cell().borrow_mut(activation.mc());
  const NativeKind kind = data->native.kind();
  if (kind == NativeKind::Super || kind == NativeKind::Array || is_display_kind(kind)) return false;
  Property* p = data->properties.get_identical_at_mut(name, positions);
  if (p == nullptr || p->setter || (!data->watchers.empty() && data->watchers.contains(name.as_wstr(), true)))
    return false;
  p->overwrite(value);
  return true;
}

// own_stored_identical of a number, then store_own_identical of that
// number plus `by` into the same member (`o.k += n`), with one look-up:
// false, with nothing done, where either would refuse or the value is no
// number.
[[gnu::always_inline]] inline bool add_to_own_identical(Activation& activation, Object object, AvmString name,
                                                        KeyPositions& positions, double by) {
  if (!activation.is_case_sensitive() || name.is_empty()) return false;
  auto data = object.cell().borrow_mut(activation.mc());
  const NativeKind kind = data->native.kind();
  if (kind == NativeKind::Super || kind == NativeKind::Array || is_display_kind(kind)) return false;
  Property* p = data->properties.identical_at_mut(name, positions.first);
  if (p == nullptr) [[unlikely]]
    p = data->properties.identical_at_mut(name, positions.second);
  if (p == nullptr) [[unlikely]] {
    // (The read's own search, out of line too; an array never comes here,
    // so its "length" rule finds nothing more. The entry is the mutable
    // record's own.)
    p = const_cast<Property*>(own_stored_searched(activation, *data, kind, name, positions));
    if (p == nullptr) return false;
  }
  if (p->getter || p->setter || p->is_hidden(activation.swf_version()) || !p->value.is_number() ||
      (!data->watchers.empty() && data->watchers.contains(name.as_wstr(), true)))
    return false;
  p->overwrite(Value(p->value.as_number_unchecked() + by));
  return true;
}

// A whole number below the count of interned index names, into `index`.
// Whole is tested by converting back (std::trunc is a library call here);
// the range test comes first, so the conversion is always defined.
inline bool small_index(Value name, std::uint32_t& index) {
  if (!name.is_number()) return false;
  const double n = name.as_number_unchecked();
  if (!(n >= 0 && n < AvmStringInterner::kIndexNames)) return false;
  const auto whole = static_cast<std::uint32_t>(n);
  if (static_cast<double>(whole) != n) return false;
  index = whole;
  return true;
}

}  // namespace kestrune::avm1
