/*
 * Maps a string method's name to its native form, and keeps what is needed to tell that a full
 * search would still end there. Links record where global holds the constructor, where that holds
 * its prototype, and where the prototype holds each method. remember_chain must succeed before
 * remember_method stores anything. Look-ups recheck the links against the live objects, so a
 * replaced method or prototype becomes a miss.
 */
#include "core/avm1/string_method_memo.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/property.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

std::size_t StringMethodMemo::slot_of(AvmString name) {
  const wstr::WStr units = name.as_wstr();
  if (units.is_empty()) return 0;
  // "ab" gives 2 * 7 + 97 * 3 + 98 = 403, then modulo kMethods. Different names can share a slot,
  // so method() compares the name as well.
  const std::size_t h = std::size_t{units.len()} * 7 + units.unit(0) * 3 + units.unit(units.len() - 1);
  return h % kMethods;
}

// The shape is compared before the position is used, since a position has meaning only within its
// shape. Value, getter and visibility are read afresh because the link stores none of them.
bool StringMethodMemo::holds(Object object, const Link& link, Object expected, std::uint8_t version) {
  auto data = object.cell().borrow();
  if (data->properties.shape() != link.shape || static_cast<std::uint8_t>(data->native.kind()) != link.kind)
    return false;
  // The shape held still, so the search would stop at this very entry.
  const Property& p = data->properties.entries()[link.position].value;
  return !p.is_hidden(version) && !p.getter && p.value.is_object() &&
         Object::ptr_eq(p.value.as_object_unchecked(), expected);
}

// The three objects are set together and reset together, so testing global_ first covers both
// dereferences below.
bool StringMethodMemo::chain_holds(Object global, std::uint8_t version) const {
  return global_ && version == version_ && Object::ptr_eq(*global_, global) &&
         holds(global, string_link_, *constructor_, version) &&
         holds(*constructor_, prototype_link_, *prototype_, version);
}

StringMethodMemo::Method StringMethodMemo::method(Object global, std::uint8_t version, AvmString name) const {
  const MethodEntry& entry = methods_[slot_of(name)];
  if (!entry.name || !(AvmString::ptr_eq(*entry.name, name) || *entry.name == name)) return nullptr;
  if (!chain_holds(global, version) || !holds(*prototype_, entry.link, *entry.function, version)) return nullptr;
  return entry.method;
}

std::optional<StringMethodMemo::Link> StringMethodMemo::own_link(Activation& activation, Object object,
                                                                 AvmString name, Object expected) {
  Link link;
  {
    auto data = object.cell().borrow();
    const NativeKind kind = data->native.kind();
    // A super object answers by rules of its own.
    if (kind == NativeKind::Super) return std::nullopt;
    const auto position = data->properties.find_hashed(
        name.as_wstr(), activation.avm1().key_hash_memo().hash(name), activation.is_case_sensitive());
    if (!position) return std::nullopt;
    link = Link{data->properties.shape(), static_cast<std::uint32_t>(*position), static_cast<std::uint8_t>(kind)};
  }
  // Runs after the inner block has ended its borrow. A getter, a hidden entry or a value other
  // than the expected one gives no link.
  if (!holds(object, link, expected, activation.swf_version())) return std::nullopt;
  return link;
}

void StringMethodMemo::remember_chain(Activation& activation, Object global, Object constructor, Object prototype) {
  const CommonStrings& common = activation.common();
  // Both links are made before any member changes, so a failure leaves the earlier chain and its
  // methods in place.
  const auto string_link = own_link(activation, global, common.str_String(), constructor);
  const auto prototype_link = own_link(activation, constructor, common.str_prototype(), prototype);
  if (!string_link || !prototype_link) return;
  const std::uint8_t version = activation.swf_version();
  // Method entries were checked against this prototype in this version.
  if (!prototype_ || !Object::ptr_eq(*prototype_, prototype) || version != version_) methods_ = {};
  global_ = global;
  constructor_ = constructor;
  prototype_ = prototype;
  string_link_ = *string_link;
  prototype_link_ = *prototype_link;
  version_ = version;
}

void StringMethodMemo::remember_method(Activation& activation, Object global, AvmString name, Object function,
                                       Method method) {
  if (!chain_holds(global, activation.swf_version())) return;
  // Only the prototype's own entry gives a link, so a method inherited from further up is not
  // stored.
  const auto link = own_link(activation, *prototype_, name, function);
  if (!link) return;
  methods_[slot_of(name)] = MethodEntry{name, function, method, *link};
}

void StringMethodMemo::clear() {
  global_.reset();
  constructor_.reset();
  prototype_.reset();
  methods_ = {};
}

void StringMethodMemo::trace(gc::Tracer& tracer) const {
  tracer.trace(global_);
  tracer.trace(constructor_);
  tracer.trace(prototype_);
  for (const MethodEntry& entry : methods_) {
    tracer.trace(entry.name);
    tracer.trace(entry.function);
  }
}

}  // namespace kestrune::avm1
