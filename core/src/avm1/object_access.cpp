// Reading, writing, calling and enumerating members through the prototype
// chain. Getters, setters, watchers and __resolve run script code, so no
// borrow of an object record is held across a call.
#include <unordered_set>
#include <utility>

#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/display_properties.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/number.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm1/super_object.hpp"
#include "own_member.hpp"

namespace kestrune::avm1 {

namespace {

// The read walks examine at most this many objects; the other walks stop
// there too, so a cyclic chain a script built always ends.
constexpr int kMaxChainLength = 255;

// The depth counts prototype steps from the start of the walk to the holder. call_method passes it
// on to the function it runs; a member supplied by __resolve reports 0.
struct Found {
  Value value;
  std::uint8_t depth;
};

// The accessor of a property visible to the running version.
struct Accessor {
  std::optional<Object> getter;
  std::optional<Object> setter;
  std::uint32_t id;
};

// Copies the accessor out, so the borrow has ended before the caller runs the getter or setter. A
// property with a setter but no getter is not reported; Object::set handles that one when it is
// the object's own.
std::optional<Accessor> visible_accessor(Activation& activation, Object object, AvmString name) {
  const Object target = object.followed();
  auto data = target.cell().borrow();
  const Property* p = data->properties.get(name, activation.is_case_sensitive());
  if (p == nullptr || !p->getter || p->is_hidden(activation.swf_version())) return std::nullopt;
  return Accessor{p->getter, p->setter, p->id};
}

// A callee without function data yields a default Value instead of an error.
Result<Value> exec_function(Activation& activation, Object function, Value this_value, std::uint8_t depth,
                            std::span<const Value> args, ExecutionReason reason, std::uint32_t property_id) {
  auto data = as_function(function);
  if (!data) return Value();
  return (*data)->call.exec(activation, this_value, depth, args, reason, property_id, function);
}

// Runs an accessor function (getter or setter) with `this` = the receiver.
Result<Value> call_accessor(Activation& activation, Object function, Object receiver, std::span<const Value> args,
                            std::uint8_t depth, std::uint32_t property_id) {
  return exec_function(activation, function, Value(receiver), depth, args, ExecutionReason::Accessor, property_id);
}

// A function object, a super object, or nothing that can be called.
Result<Value> call_callable(Activation& activation, Object callee, Value this_value, std::uint8_t depth,
                            std::span<const Value> args, ExecutionReason reason, std::uint32_t property_id) {
  if (auto data = as_function(callee))
    return (*data)->call.exec(activation, this_value, depth, args, reason, property_id, callee);
  // The super object picks its own `this`, so this_value, depth, reason and property_id are not
  // handed on.
  if (callee.is_super()) return super_object::call(activation, callee, args);
  return Value();
}

// What one object on a read walk holds for a name.
struct Examined {
  bool is_super = false;  // a super object: the walk asks it through its own rules
  std::optional<Accessor> accessor;
  std::optional<Value> stored;
  std::optional<DisplayHandle> display;  // when nothing is stored
  Value next;                            // "__proto__", when nothing is stored
};

// The name and "__proto__" hashed once for a whole walk.
struct WalkKey {
  wstr::WStr name;
  std::uint64_t hash;
  AvmString proto_name;
  bool case_sensitive;
  std::uint8_t version;

  WalkKey(Activation& activation, wstr::WStr name) : WalkKey(activation, name, property_key_hash(name)) {}
  // The hash must be the one property_key_hash gives for these same units; another would make the
  // map lookups miss.
  WalkKey(Activation& activation, wstr::WStr name, std::uint64_t hash)
      : name(name),
        hash(hash),
        proto_name(activation.common().str_dunder_proto()),
        case_sensitive(activation.is_case_sensitive()),
        version(activation.swf_version()) {}
};

// Gathers all a walk step needs under one borrow, which ends on return, so search_prototype can
// run script on the copy.
Examined examine(const WalkKey& key, Object object) {
  const std::uint64_t proto_hash = key_hash::kProto;
  Examined e;
  auto data = object.cell().borrow();
  if (data->native.is(NativeKind::Super)) {
    e.is_super = true;
    return e;
  }
  // A member hidden from the running version counts as absent, and the walk goes on to the
  // prototype.
  if (const Property* p = data->properties.get_hashed(key.name, key.hash, key.case_sensitive);
      p && !p->is_hidden(key.version)) {
    if (p->getter) e.accessor = Accessor{p->getter, p->setter, p->id};
    // Set for an accessor property too: the walk falls back on this value when the getter cannot
    // be called.
    e.stored = p->value;
    return e;
  }
  e.display = data->native.display_object();
  if (const Property* proto = data->properties.get_first_or_hashed(key.proto_name, proto_hash, key.case_sensitive))
    e.next = proto->value;
  return e;
}

Result<std::optional<Found>> search_prototype(Activation& activation, Value start, AvmString name, Object receiver,
                                              bool allow_resolve) {
  // Hashed only when the walk examines an object.
  std::optional<WalkKey> key;
  // Two walks follow. The first looks for the name itself; only if it finds nothing does the
  // second look for a __resolve member to ask. An empty optional means neither answered, an error
  // that the chain was too long or script failed.
  Value current = start;
  std::uint8_t depth = 0;
  int examined = 0;
  PrototypeLookupCache& cache = activation.avm1().prototype_lookup_cache();
  bool remembered = false;
  // What the remembered entry says the walk's first object (its holder)
  // holds, so that object is not searched again.
  std::optional<Examined> answered;
  if (start.is_object()) {
    // A stored member the start object holds by this very string is what
    // the walk finds first (a method of a built-in object called by a pool
    // name), with neither the cache nor a hash.
    if (Value own; own_stored_identical(activation, start.as_object_unchecked(), name, own)) return Found{own, 0};
    if (const auto hit = cache.find(activation, start.as_object_unchecked(), name)) {
      // A stored value is the answer; an accessor is called by the walk from
      // its holder on.
      const Property& p = *hit->property;
      // A stored value needs no walk. For an accessor the walk resumes at its holder, with depth
      // and the examined count set as if the objects before it had been visited, so the depth
      // result and the chain limit stay the same.
      if (!p.getter) return Found{p.value, hit->depth};
      current = Value(hit->holder);
      depth = hit->depth;
      examined = depth;
      remembered = true;
      // Copied before the getter runs, since script may change the property. `display` and `next`
      // may stay empty: `stored` is set, so the walk needs them only if the getter removes the
      // member, and then it reads the prototype anew.
      answered.emplace();
      answered->accessor = Accessor{p.getter, p.setter, p.id};
      answered->stored = p.value;
    }
  }
  // A member found on a prototype is remembered for the next read (one of the
  // start object's own is found at once without it).
  const auto found_at = [&](Value value) -> Found {
    // Depth above 0 means the start is an object with a prototype, so the unchecked cast holds. An
    // entry that came from the cache is not put back.
    if (!remembered && depth > 0) cache.remember(activation, start.as_object_unchecked(), name);
    return Found{value, depth};
  };
  while (current.is_object()) {
    // Examines 255 objects at most; a chain that still continues is an error here, not a missing
    // member.
    if (examined++ == kMaxChainLength) return std::unexpected(Error::prototype_recursion_limit());
    const Object object = current.as_object_unchecked();
    // The hash is put off until an object has to be searched. A step answered by the cache needs
    // none, but if the walk goes past it the key is made on the next round.
    if (!key && !answered) key.emplace(activation, name.as_wstr(), activation.avm1().key_hash_memo().hash(name));
    auto [is_super, accessor, stored, display, next] =
        answered ? *std::exchange(answered, std::nullopt) : examine(*key, object);
    // examine reports only the flag for a super object, so its accessor is read from the object it
    // follows to; without a callable one the walk continues from its proto().
    if (is_super) accessor = visible_accessor(activation, object, name);
    if (accessor && is_callable(*accessor->getter)) {
      // The getter sees the receiver as `this`, not the prototype that holds it. Its result goes
      // through found_at, which remembers where the member is and not what the getter returned.
      auto got = call_accessor(activation, *accessor->getter, receiver, {}, 1, accessor->id);
      if (got) return found_at(*got);
      // A thrown value and the function recursion limit go to the caller. A getter that has
      // recursed too deeply is treated as a stored member, and other errors end the read with a
      // default Value that is not remembered.
      switch (got.error().kind()) {
        case Error::Kind::ThrownValue:
        case Error::Kind::FunctionRecursionLimit: return std::unexpected(std::move(got).error());
        case Error::Kind::PropertyRecursionLimit:  // as if there were no getter
          stored = object.get_local_stored(activation, name);
          // examine left `next` empty because the member was there; without this read the chain
          // would stop here.
          if (!stored && !is_super) next = object.proto(activation);  // the getter removed it
          break;
        default: return Found{Value(), depth};
      }
    }
    if (stored) return found_at(*stored);
    if (display) {
      // Answers of the display object bypass found_at and are therefore not put in the cache.
      if (auto v = display_object_lookup(activation, *display, name)) return Found{*v, depth};
    }
    current = is_super ? object.proto(activation) : next;
    ++depth;
  }
  // The second walk starts over from the beginning, as __resolve may sit on an earlier or later
  // object than the first walk ended at.
  if (!allow_resolve || !start.is_object()) return std::nullopt;
  current = start;
  examined = 0;
  const AvmString resolve_name = activation.common().str_dunder_resolve();
  while (current.is_object()) {
    if (examined++ == kMaxChainLength) return std::unexpected(Error::prototype_recursion_limit());
    const Object object = current.as_object_unchecked();
    // A __resolve that is not an object is passed over and the walk goes on. The first one that is
    // an object gives the final answer, even if calling it yields only a default Value.
    if (auto resolver = object.get_local_stored(activation, resolve_name); resolver && resolver->is_object()) {
      const Value arg[] = {Value(name)};
      Value result = OSTREL_TRY(call_callable(activation, resolver->as_object_unchecked(), Value(receiver), 0, arg,
                                              ExecutionReason::FunctionCall, 0));
      return Found{result, 0};
    }
    current = object.proto(activation);
  }
  return std::nullopt;
}

}  // namespace

namespace {

// plain_stored_on_chain for a name given by its units and, when it is a
// string value, by that string: case-sensitive reads then find an entry
// holding this very string without a hash. The name is hashed (unless
// `hashed`) only when a map does not hold the string itself.
std::optional<Value> stored_on_chain(Activation& activation, Value start, wstr::WStr name,
                                     std::optional<AvmString> identity, std::uint64_t hash, bool hashed) {
  // What examine finds, without gathering what only the full read needs.
  const AvmString proto_name = activation.common().str_dunder_proto();
  const std::uint64_t proto_hash = key_hash::kProto;
  const AvmString length_name = activation.common().str_length();
  const bool case_sensitive = activation.is_case_sensitive();
  // Identity is tried only with case-sensitive names, because without case an entry may match
  // under another spelling.
  const bool by_identity = case_sensitive && identity;
  const std::uint8_t version = activation.swf_version();
  Value current = start;
  // An empty result means "not answered here", not "absent": a super object, a getter, a display
  // object and an overlong chain all end the walk that way. Callers that need certainty must then
  // do the full read.
  for (int examined = 0; current.is_object() && examined < kMaxChainLength; ++examined) {
    auto data = current.as_object_unchecked().cell().borrow();
    const NativeKind kind = data->native.kind();
    if (kind == NativeKind::Super) return std::nullopt;
    const Property* p = by_identity ? data->properties.get_identical(*identity) : nullptr;
    // An array large enough to be indexed keeps its "length" where the
    // identity finds it without a hash; with case, that entry is the one
    // holding these units.
    if (p == nullptr && by_identity && kind == NativeKind::Array && AvmString::ptr_eq(*identity, length_name))
      p = data->properties.get_identical_at_or_last(*identity, 1);
    if (p == nullptr) {
      // Computed at most once and kept for the rest of the chain.
      if (!hashed) {
        hash = identity ? activation.avm1().key_hash_memo().hash(*identity) : property_key_hash(name);
        hashed = true;
      }
      p = data->properties.get_hashed(name, hash, case_sensitive);
    }
    if (p && !p->is_hidden(version)) {
      // Running the getter would need a receiver and could run script while the borrow is held, so
      // it is left to the full read.
      if (p->getter) return std::nullopt;
      return p->value;
    }
    // A display object may answer names it does not store, so going on to its prototype could skip
    // the right answer.
    if (is_display_kind(kind)) return std::nullopt;
    const Property* proto = data->properties.get_first_or_hashed(proto_name, proto_hash, case_sensitive);
    current = proto ? proto->value : Value();
  }
  return std::nullopt;
}

}  // namespace

// The 0 is only a placeholder: `false` makes the walk compute the hash when it first needs one.
std::optional<Value> plain_stored_on_chain(Activation& activation, Value start, AvmString name) {
  return stored_on_chain(activation, start, name.as_wstr(), name, 0, false);
}

// name_hash must be property_key_hash of the same units. With no string to compare by identity,
// each object is searched by hash.
std::optional<Value> plain_stored_on_chain(Activation& activation, Value start, wstr::WStr name,
                                           std::uint64_t name_hash) {
  return stored_on_chain(activation, start, name, std::nullopt, name_hash, true);
}

// Tries the object's own element first and builds the index name, such as "7", only if that fails,
// for the walk along the chain.
std::optional<Value> plain_stored_element(Activation& activation, Object object, std::uint32_t index) {
  if (Value value; own_stored_element(activation, object, index, value)) return value;
  const AvmString name = activation.strings().interner.index_name(activation.mc(), index);
  return plain_stored_on_chain(activation, Value(object), name.as_wstr(), property_key_hash(name.as_wstr()));
}

namespace {

// Where a read through this object starts and whom accessors see as `this`.
std::pair<Value, Object> read_start(Activation& activation, Object object) {
  // A super object begins the search at its prototype, while getters still see the original
  // `this`.
  if (object.is_super()) {
    const auto* s = object.cell().borrow()->native.get<native::Super>();
    const Object this_object = s->this_object;
    return {object.proto(activation), this_object};
  }
  return {Value(object), object};
}

// The array's own store: "length" truncates, an index at or past the length
// extends it.
Result<void> array_store(Activation& activation, Object array, AvmString name, Value value) {
  // Adjusts only the length and the elements; Object::set writes the named member afterwards. It
  // must run before that write, because it needs the old length still in place.
  const AvmString length_name = activation.common().str_length();
  auto length_of = [](double n) -> std::int32_t {
    if (!std::isfinite(n)) return 0;
    // Wraps to 32 bits first and then turns negatives into 0: 4294967299 becomes 3, and -1 becomes
    // 0.
    const auto i = static_cast<std::int32_t>(f64_to_wrapping_u32(n));
    return i < 0 ? 0 : i;
  };
  if (name.as_wstr() == length_name.as_wstr()) {
    const std::int32_t new_length = length_of(OSTREL_TRY(value.to_number(activation)));
    std::optional<Value> old;
    {
      auto data = array.cell().borrow();
      if (const Property* p = data->properties.get(length_name, true)) old = p->value;
    }
    if (old && old->is_number()) {
      const std::int32_t old_length = length_of(old->as_number_unchecked());
      // Going from length 5 to 2 passes 2 as the start and 5 as the end of the range. The borrow
      // above has already ended.
      delete_elements(activation, array, new_length, old_length);
    }
    return {};
  }
  // Leading blanks are skipped, so " 7" is treated as index 7.
  wstr::WStr index_text = name.as_wstr();
  std::uint32_t skip = 0;
  while (skip < index_text.len()) {
    const std::uint16_t u = index_text.unit(skip);
    if (u != '\t' && u != '\n' && u != '\f' && u != '\r' && u != ' ') break;
    ++skip;
  }
  const auto index = wstr::parse_i32_wrapping(index_text.slice_from(skip), 10);
  // A name that is no number is an ordinary member and leaves the length alone.
  if (!index) return {};
  Value stored_length;
  {
    auto data = array.cell().borrow();
    if (const Property* p = data->properties.get(length_name, activation.is_case_sensitive())) stored_length = p->value;
  }
  // The length was copied out of its borrow first, since converting a value can run script.
  const std::uint32_t length = OSTREL_TRY(stored_length.to_u32(activation));
  // Storing at index 7 in an array of length 3 sets the length to 8. The sum is made in double, so
  // index 2147483647 does not overflow.
  if (*index >= static_cast<std::int32_t>(length)) {
    array.set_local_value(activation, length_name, Value(static_cast<double>(*index) + 1));
  }
  return {};
}

// The usual store: into an own stored property of a plain object (no array
// or display payload, not a super object) that no watcher or setter serves.
// It then does all the full store would do. False when the store needs the
// full path; nothing has changed then.
bool store_own_plain(Activation& activation, Object object, AvmString name, Value value) {
  // The mutable borrow lasts for the whole function, which is possible only because nothing in
  // here runs script.
  auto data = object.cell().borrow_mut(activation.mc());
  const NativeKind kind = data->native.kind();
  // These kinds have side effects on a store: length upkeep, display properties and bound text, or
  // another receiver.
  if (kind == NativeKind::Super || kind == NativeKind::Array || is_display_kind(kind)) return false;
  const bool cs = activation.is_case_sensitive();
  Property* p = cs ? data->properties.get_identical_mut(name) : nullptr;
  if (p == nullptr) p = data->properties.get_mut(name, cs);
  // A missing member also needs the full path, since a prototype may hold a setter for it.
  if (p == nullptr || p->setter || (!data->watchers.empty() && data->watchers.contains(name, cs))) return false;
  p->overwrite(value);
  return true;
}

}  // namespace

// An ordinary object answers with its own "__proto__". A super object computes the answer by
// climbing from its `this`, so it follows later changes to that chain.
Value Object::proto(Activation& activation) const {
  // Copied so that the borrow is over before the climb borrows other objects, or this one again.
  std::optional<native::Super> super;
  {
    auto data = cell_.borrow();
    if (auto* s = data->native.get<native::Super>()) {
      super = *s;
    } else {
      const Property* p = data->properties.get_first_or_hashed(activation.common().str_dunder_proto(), key_hash::kProto,
                                                               activation.is_case_sensitive());
      return p ? p->value : Value();
    }
  }
  Value current(super->this_object);
  // Takes depth + 1 steps: depth 0 gives the prototype of `this`, depth 1 the prototype of that
  // one. A chain that ends early gives a default Value.
  for (int i = 0; i <= super->depth; ++i) {
    if (!current.is_object()) return Value();
    current = current.as_object_unchecked().proto(activation);
  }
  return current;
}

// Keeps "no such member" (empty optional) apart from a member that holds an undefined value; get
// merges the two.
Result<std::optional<Value>> Object::lookup(Activation& activation, AvmString name, bool allow_resolve) const {
  auto [start, receiver] = read_start(activation, *this);
  auto found = OSTREL_TRY(search_prototype(activation, start, name, receiver, allow_resolve));
  if (!found) return std::nullopt;
  return found->value;
}

Result<Value> Object::get(Activation& activation, AvmString name) const {
  auto found = OSTREL_TRY(lookup(activation, name, true));
  return found.value_or(Value());
}

// Asks each object for its stored value, with no cache, getter call or __resolve step in this
// walk. Object::set uses it for the old value a watcher receives.
Result<Value> Object::get_stored_on_chain(Activation& activation, AvmString name) const {
  Value current(*this);
  int examined = 0;
  while (current.is_object()) {
    if (examined++ == kMaxChainLength) return std::unexpected(Error::prototype_recursion_limit());
    const Object object = current.as_object_unchecked();
    if (auto stored = object.get_local_stored(activation, name)) return *stored;
    current = object.proto(activation);
  }
  return Value();
}

// After the quick path the order is: watcher, inherited setter, array or display effects, own
// setter, plain store. The watcher comes first because its return value is what the later steps
// use.
Result<void> Object::set(Activation& activation, AvmString name, Value value) const {
  if (name.is_empty()) return {};
  if (store_own_plain(activation, *this, name, value)) return {};
  // Holds a watcher's error while the store goes on; the final return hands it to the caller.
  Result<void> result;
  Object receiver = *this;
  Value search_start(*this);
  Object storage = *this;
  if (is_super()) {
    // Through super, setters and watchers see the original `this`, the search for setters begins
    // at the super prototype, and own members and watchers are those of the followed object.
    receiver = cell_.borrow()->native.get<native::Super>()->this_object;
    search_start = proto(activation);
    storage = followed();
  }
  const bool cs = activation.is_case_sensitive();
  std::uint32_t property_id = 0;
  bool storage_has_own = false;
  std::optional<Watcher> watcher;
  {
    auto data = storage.cell().borrow();
    if (const Property* p = data->properties.get(name, cs)) {
      property_id = p->id;
      storage_has_own = true;
    }
    // Copied out because the callback is script and may remove or replace the watcher while it
    // runs.
    if (const Watcher* w = data->watchers.get(name, cs)) watcher = *w;
  }

  if (watcher) {
    auto old = storage.get_stored_on_chain(activation, name);
    if (!old) {
      result = std::unexpected(std::move(old).error());
    } else {
      const Value args[] = {Value(name), *old, value, watcher->user_data};
      auto returned = call_callable(activation, watcher->callback, Value(receiver), 0, args, ExecutionReason::Accessor,
                                    property_id);
      if (returned) {
        // What the watcher returns is stored in place of the assigned value.
        value = *returned;
      } else if (returned.error().is(Error::Kind::ThrownValue)) {
        // A throwing watcher still lets the store happen, but with a default Value, and the
        // exception is reported afterwards.
        result = std::unexpected(std::move(returned).error());
        value = Value();
      } else if (!returned.error().is(Error::Kind::PropertyRecursionLimit)) {
        // Any other failure is reported too, but the assigned value is kept. The property
        // recursion limit is passed over silently, so a watcher that sets its own member ends in a
        // plain store.
        result = std::unexpected(std::move(returned).error());
      }
    }
  }

  // An own member shadows inherited accessors. Without one, the nearest visible accessor takes the
  // assignment; a plain stored member on the way does not stop the search.
  if (!storage_has_own && search_start.is_object()) {
    Value current = search_start;
    // Running past the limit is no error here: the value is then stored on the object itself.
    for (int examined = 0; current.is_object() && examined < kMaxChainLength; ++examined) {
      const Object object = current.as_object_unchecked();
      if (auto accessor = visible_accessor(activation, object, name)) {
        if (accessor->setter && is_callable(*accessor->setter)) {
          const Value arg[] = {value};
          auto set = call_accessor(activation, *accessor->setter, receiver, arg, 1, accessor->id);
          if (!set && !set.error().is(Error::Kind::PropertyRecursionLimit))
            return std::unexpected(std::move(set).error());
        }
        // Reached without a callable setter as well, so assigning to an inherited getter-only
        // property stores nothing.
        return {};
      }
      current = object.proto(activation);
    }
  }

  // A super object has no members of its own to write; only watchers and setters act through it.
  if (is_super()) return result;
  // A copy of the payload, so that no borrow is held while the calls below convert values or
  // update the display.
  const NativeObject own_native = cell_.borrow()->native;
  if (own_native.is(NativeKind::Array)) {
    OSTREL_TRY(array_store(activation, *this, name, value));
  } else if (auto display = own_native.display_object()) {
    OSTREL_TRY(activation.context().display.update_bound_text_fields(activation, *display, name, value));
    // An own member of the same name takes precedence over the built-in display property.
    if (!storage_has_own) {
      // An empty optional means the name is no display property and the ordinary store follows;
      // otherwise the assignment ends here, in success or error.
      if (auto stored = set_display_property(activation, *display, name, value)) {
        if (!*stored) return std::unexpected(std::move(*stored).error());
        return result;
      }
    }
  }

  // Looked up again, as the scripts run above may have added, changed or removed the property
  // since the first look.
  std::optional<std::pair<Object, std::uint32_t>> own_setter;
  {
    auto data = cell_.borrow();
    if (const Property* p = data->properties.get(name, cs); p && p->setter && is_callable(*p->setter))
      own_setter.emplace(*p->setter, p->id);
  }
  if (own_setter) {
    const Value arg[] = {value};
    auto set = call_accessor(activation, own_setter->first, receiver, arg, 1, own_setter->second);
    // Only a thrown value stops the assignment; after any other error the store below still takes
    // place.
    if (!set && set.error().is(Error::Kind::ThrownValue)) return std::unexpected(std::move(set).error());
  }
  // Runs even after an own setter was called, unlike the inherited case, which returns before it.
  set_local_value(activation, name, value);
  return result;
}

// The host of a display list without text fields binds nothing.
Result<void> DisplayHost::update_bound_text_fields(Activation&, DisplayHandle, AvmString, Value) { return {}; }

// Finds the method along the chain and calls it with the depth it was found at. A missing or
// non-object member gives a default Value rather than an error.
Result<Value> Object::call_method(Activation& activation, AvmString name, std::span<const Value> args,
                                  ExecutionReason reason, std::uint32_t property_id) const {
  // The payload is read once: a super object stands for its `this`, whose
  // clip is the one tested.
  bool is_super_object;
  std::optional<DisplayHandle> display;
  {
    auto data = cell_.borrow();
    is_super_object = data->native.is(NativeKind::Super);
    if (!is_super_object) display = data->native.display_object();
  }
  if (is_super_object) display = as_display_object();
  // Methods called on a removed clip do nothing. The test comes before the search, so neither
  // getters nor __resolve run.
  if (display && activation.context().display.is_avm1_removed(*display)) return Value();
  // Calls with the reason Special look for real members only and do not fall back on __resolve.
  const bool allow_resolve = reason != ExecutionReason::Special;
  if (is_super_object) {
    const native::Super super = *cell_.borrow()->native.get<native::Super>();
    auto found = OSTREL_TRY(search_prototype(activation, proto(activation), name, super.this_object, allow_resolve));
    if (!found || !found->value.is_object()) return Value();
    const Object method = found->value.as_object_unchecked();
    // The depth is counted from `this`, not from the super object. With super at depth 0 and the
    // method on the first object searched, it is 0 + 0 + 1 = 1, so a super made at that depth
    // starts one prototype further up.
    if (is_callable(method))
      return exec_function(activation, method, Value(super.this_object),
                           static_cast<std::uint8_t>(super.depth + found->depth + 1), args, reason, property_id);
    if (method.is_super()) return super_object::call(activation, method, args);
    return Value();
  }
  auto found = OSTREL_TRY(search_prototype(activation, Value(*this), name, *this, allow_resolve));
  if (!found || !found->value.is_object()) return Value();
  const Object method = found->value.as_object_unchecked();
  // A method found on the object itself still runs at depth 1, not 0.
  return call_callable(activation, method, Value(*this), std::max<std::uint8_t>(found->depth, 1), args, reason,
                       property_id);
}

Result<Value> Object::call(Activation& activation, AvmString, Value this_value, std::span<const Value> args) const {
  return call_callable(activation, *this, this_value, 0, args, ExecutionReason::FunctionCall, 0);
}

// A callee that is not a function constructs nothing and gives a default Value.
Result<Value> Object::construct(Activation& activation, std::span<const Value> args) const {
  if (!as_function(*this)) return Value();
  return Executable::construct(activation, *this, args);
}

Result<void> Object::construct_on_existing(Activation& activation, Object this_object,
                                           std::span<const Value> args) const {
  auto data = as_function(*this);
  if (!data) return {};
  // The link is set before the constructor runs, so the script can already see it. What the
  // constructor returns is dropped, since the object exists already.
  this_object.define_constructor_link(activation, Value(*this));
  OSTREL_TRY((*data)->exec_constructor_or_function(activation, Value(this_object), 1, args,
                                                   ExecutionReason::ConstructorCall, 0, *this));
  return {};
}

bool Object::has_property(Activation& activation, AvmString name) const {
  return has_property(activation, name, property_key_hash(name.as_wstr()));
}

// Tests for presence without calling getters, and members hidden from the running version count
// too. The chain is searched first, then the names a display object answers by itself. The hash
// must belong to `name`.
bool Object::has_property(Activation& activation, AvmString name, std::uint64_t hash) const {
  const Object start = followed();
  Object object = start;
  auto display = start.as_display_object();
  DisplayHost& host = activation.context().display;
  // For a removed clip the whole chain search is skipped, prototypes included; only the display
  // checks below remain.
  const bool skip_own = display && host.is_avm1_removed(*display);
  if (!skip_own) {
    const bool cs = activation.is_case_sensitive();
    const AvmString proto_name = activation.common().str_dunder_proto();
    for (int examined = 0; examined < kMaxChainLength; ++examined) {
      // `object` is never a super object (it is followed), so its prototype
      // is its own "__proto__": one borrow serves both reads.
      Value p;
      {
        auto data = object.cell().borrow();
        if (data->properties.get_hashed(name, hash, cs)) return true;
        const Property* proto = data->properties.get_first_or_hashed(proto_name, key_hash::kProto, cs);
        if (proto) p = proto->value;
      }
      if (!p.is_object()) break;
      // Replaces a super object in the chain by the one it stands for, which is what lets the loop
      // read "__proto__" directly.
      object = p.as_object_unchecked().followed();
    }
  }
  if (!display) return false;
  // Display properties and special names are tried only for names that begin with an underscore,
  // which spares other names both lookups.
  const bool underscore = !name.is_empty() && name.as_wstr().unit(0) == '_';
  if (underscore && display_property_by_name(name.as_wstr())) return true;
  // Only movie clips and buttons are asked for children by name.
  const DisplayObjectKind kind = host.kind(*display);
  if ((kind == DisplayObjectKind::MovieClip || kind == DisplayObjectKind::Avm1Button) &&
      host.child_by_name(*display, name, activation.is_case_sensitive()))
    return true;
  return underscore && is_special_name(activation, name);
}

namespace {
// Appends inherited keys first, then own keys, then child names. A super object, or a chain deeper
// than the limit, contributes nothing and raises no error.
void collect_keys(Activation& activation, Object object, bool include_hidden, int depth, std::vector<AvmString>& out) {
  if (object.is_super() || depth >= kMaxChainLength) return;
  const bool cs = activation.is_case_sensitive();
  std::optional<Object> proto;
  {
    auto data = object.cell().borrow();
    if (const Property* p = data->properties.get(activation.common().str_dunder_proto(), cs); p && p->value.is_object())
      proto = p->value.as_object_unchecked();
  }
  if (proto) {
    std::vector<AvmString> inherited;
    collect_keys(activation, *proto, include_hidden, depth + 1, inherited);
    auto data = object.cell().borrow();
    // An own member blocks the inherited key even if it is itself marked DONT_ENUM, so neither of
    // the two is then listed.
    for (AvmString key : inherited)
      if (!data->properties.contains(key, cs)) out.push_back(key);
  }
  std::optional<DisplayHandle> display;
  {
    auto data = object.cell().borrow();
    const auto& entries = data->properties.entries();
    // Walks the entries backwards: entries a, b, c are listed as c, b, a.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (include_hidden || !has(it->value.attributes, Attribute::DONT_ENUM)) out.push_back(it->key);
    // The handle is kept and the children are fetched after the borrow has ended.
    if (data->native.is(NativeKind::MovieClip) || data->native.is(NativeKind::Button))
      display = data->native.display_object();
  }
  if (display)
    for (AvmString child : activation.context().display.child_names_topmost_first(*display)) out.push_back(child);
}
}  // namespace

std::vector<AvmString> Object::get_keys(Activation& activation, bool include_hidden) const {
  std::vector<AvmString> keys;
  collect_keys(activation, *this, include_hidden, 0, keys);
  return keys;
}

// Compares each prototype and, through it, the interfaces it lists and their own interfaces. The
// object itself is not compared, because the walk starts at its prototype.
bool Object::is_instance_of(Activation& activation, Object prototype) const {
  // Shared by all steps of the chain, so an interface reached twice is expanded once and
  // interfaces that refer to each other cannot loop for ever.
  std::unordered_set<const void*> seen;
  Value current = proto(activation);
  for (int examined = 0; current.is_object() && examined < kMaxChainLength; ++examined) {
    const Object p = current.as_object_unchecked();
    std::vector<Object> pending{p};
    while (!pending.empty()) {
      const Object candidate = pending.back();
      pending.pop_back();
      if (candidate == prototype) return true;
      if (!seen.insert(candidate.cell().as_gc().get()).second) continue;
      for (Object i : candidate.interfaces()) pending.push_back(i);
    }
    current = p.proto(activation);
  }
  return false;
}

// Starts at the prototype of `other`, so an object is not its own prototype unless the chain is
// cyclic.
bool Object::is_prototype_of(Activation& activation, Object other) const {
  Value current = other.proto(activation);
  for (int examined = 0; current.is_object() && examined < kMaxChainLength; ++examined) {
    const Object p = current.as_object_unchecked();
    if (p == *this) return true;
    current = p.proto(activation);
  }
  return false;
}

namespace {
// The first object on the chain with an own property of the name.
std::optional<std::pair<Object, bool /*visible accessor*/>> first_holder(Activation& activation, Object object,
                                                                         AvmString name) {
  Value current(object);
  for (int examined = 0; current.is_object() && examined < kMaxChainLength; ++examined) {
    const Object o = current.as_object_unchecked();
    {
      // Looks in the object a super stands for, yet returns the super itself as holder; the borrow
      // ends before the next step.
      auto data = o.followed().cell().borrow();
      if (const Property* p = data->properties.get(name, activation.is_case_sensitive()))
        return std::pair{o, p->getter.has_value() && !p->is_hidden(activation.swf_version())};
    }
    current = o.proto(activation);
  }
  return std::nullopt;
}
}  // namespace

// Empty both when nobody holds the name and when the nearest holder has a visible accessor. A
// hidden member still counts as the holder and ends the search.
std::optional<Value> Object::get_stored_unless_accessor(Activation& activation, AvmString name) const {
  auto holder = first_holder(activation, *this, name);
  if (!holder || holder->second) return std::nullopt;
  return holder->first.get_local_stored(activation, name);
}

// Only the nearest holder matters: a stored member closer to the object masks an accessor further
// up.
bool Object::has_visible_accessor(Activation& activation, AvmString name) const {
  auto holder = first_holder(activation, *this, name);
  return holder && holder->second;
}

// Both links are DONT_ENUM, so get_keys leaves them out unless hidden keys are requested. Up to
// version 6 the object also receives a plain "constructor" member of its own.
void Object::define_constructor_link(Activation& activation, Value constructor) const {
  if (is_super()) return;
  define_value(activation.mc(), activation.common().str_dunder_constructor(), constructor, Attribute::DONT_ENUM);
  if (activation.swf_version() <= 6)
    define_value(activation.mc(), activation.common().str_constructor(), constructor, Attribute::DONT_ENUM);
}

}  // namespace kestrune::avm1
