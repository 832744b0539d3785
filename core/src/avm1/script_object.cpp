// The operations on one object's own storage: no prototype, getter or
// watcher is consulted here.
#include "core/avm1/script_object.hpp"

#include <atomic>

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/display_properties.hpp"
#include "core/avm1/mouse_method_names.hpp"

namespace kestrune::avm1 {

// Every object is one cell; its first property inline keeps it in the heap's
// pools, not in a block of its own.
static_assert(sizeof(gc::CellObject<ObjectData>) <= gc::Heap::kMaxPooledSize);

namespace {
constexpr std::string_view kScriptObjectLog = "kestrune_core::avm1::object::script_object";
// Starts at 1 because 0 is reserved. Relaxed order is enough: the ids need only differ, and no
// other data is published through the counter.
std::atomic<std::uint32_t> g_next_property_id{1};
}  // namespace

// After 4294967295 is handed out the counter stands at 0; the next call draws 0, rejects it and
// returns 1. From then on ids repeat earlier ones.
std::uint32_t next_property_id() {
  std::uint32_t id = g_next_property_id.fetch_add(1, std::memory_order_relaxed);
  // 0 means "no such property" to accessor calls, so a wrap skips it.
  while (id == 0) id = g_next_property_id.fetch_add(1, std::memory_order_relaxed);
  return id;
}

// Only these three tags are traced. A new tag that holds a collected pointer needs a case here, or
// what it points to could be freed while still in use.
void Value::trace(gc::Tracer& tracer) const {
  switch (tag_) {
    case Tag::String: tracer.trace(string_); break;
    case Tag::Object: tracer.trace(object_); break;
    case Tag::MovieClip: tracer.trace(clip_); break;
    default: break;
  }
}

// The next id drawn is `id` itself, or 1 if `id` is 0.
void detail::set_next_property_id(std::uint32_t id) { g_next_property_id.store(id, std::memory_order_relaxed); }

namespace {
// Inserts a property, counting the map's growth against the arena's budget: a
// script can add properties without end, and every object's first
// property takes the table's first block.
void insert_counted(gc::Mutation& mc, PropertyMap<Property>& map, AvmString name, std::uint64_t hash, Property property,
                    bool case_sensitive) {
  // Only growth is charged: a table going from 200 to 360 bytes adds 160, and an insertion that
  // fits adds nothing. `hash` must be property_key_hash of `name`, or later look-ups would miss
  // the entry.
  const std::size_t before = map.storage_bytes();
  note_property_name(name.as_wstr());
  map.insert_hashed(name, hash, std::move(property), case_sensitive);
  if (const std::size_t after = map.storage_bytes(); after > before) mc.add_external_debt(after - before);
}
void insert_counted(gc::Mutation& mc, PropertyMap<Property>& map, AvmString name, Property property,
                    bool case_sensitive) {
  insert_counted(mc, map, name, property_key_hash(name.as_wstr()), std::move(property), case_sensitive);
}

}  // namespace

Object Object::make(StringContext& sc, std::optional<Value> proto, NativeObject native) {
  // Read before the move below, after which `native` can no longer be relied on to tell its kind.
  const bool is_super = native.is(NativeKind::Super);
  auto cell = gc::GcCell<ObjectData>::make(sc.mc);
  {
    auto data = cell.borrow_mut(sc.mc);
    data->native = std::move(native);
    // The first property of a new map: no search, and not a mouse method.
    if (proto && !is_super) {
      PropertyMap<Property>& map = data->properties;
      // kProto stands in for hashing the name, so it must equal property_key_hash of the interned
      // string used as the key.
      map.insert_hashed(sc.common().str_dunder_proto(), key_hash::kProto,
                        Property::stored(*proto, Attribute::DONT_ENUM | Attribute::DONT_DELETE), true);
      // The map was empty before, so its whole storage is growth and no size from before is
      // needed.
      sc.mc.add_external_debt(map.storage_bytes());
    }
  }
  return Object(cell);
}

Object Object::make(StringContext& sc, std::optional<Value> proto) { return make(sc, proto, NativeObject()); }

Object Object::bare(gc::Mutation& mc) { return Object(gc::GcCell<ObjectData>::make(mc)); }

Object::operator Avm1ObjectHandle() const { return Avm1ObjectHandle(0, cell_.as_gc()); }

// The cast is right only for a handle whose record is an ObjectData cell, as the conversion above
// makes it.
Object Object::from_handle(Avm1ObjectHandle handle) {
  return Object(gc::GcCell<ObjectData>(handle.record().cast<gc::CellObject<ObjectData>>()));
}

std::optional<Object> Object::from_handle(const std::optional<Avm1ObjectHandle>& handle) {
  if (!handle) return std::nullopt;
  return from_handle(*handle);
}

bool Object::is_super() const { return cell_.borrow()->native.is(NativeKind::Super); }

// Goes from a super object to its `this`, and on through further super objects, to the first
// object that is not one. It relies on that chain having an end.
Object Object::followed() const {
  Object o = *this;
  for (;;) {
    auto data = o.cell_.borrow();
    const auto* s = data->native.get<native::Super>();
    if (s == nullptr) return o;
    o = s->this_object;
  }
}

void Object::define_value(gc::Mutation& mc, AvmString name, Value value, Attribute attributes) const {
  define_value(mc, name, property_key_hash(name.as_wstr()), value, attributes);
}

// Matches with case whatever the movie's version. On a super object this does nothing, as do the
// other changes here that test is_super: such an object keeps no properties of its own.
void Object::define_value(gc::Mutation& mc, AvmString name, std::uint64_t name_hash, Value value,
                          Attribute attributes) const {
  if (is_super()) return;
  insert_counted(mc, cell_.borrow_mut(mc)->properties, name, name_hash, Property::stored(value, attributes), true);
}

void Object::reserve_properties(gc::Mutation& mc, std::size_t more) const {
  if (is_super()) return;
  auto data = cell_.borrow_mut(mc);
  PropertyMap<Property>& map = data->properties;
  const std::size_t before = map.storage_bytes();
  // `more` counts on top of what is there: with 3 entries and 5 more, room for 8 is asked for. The
  // growth is charged here, so later insertions that fit add no debt.
  map.reserve(map.size() + more);
  if (const std::size_t after = map.storage_bytes(); after > before) mc.add_external_debt(after - before);
}

void Object::set_local_value(Activation& activation, AvmString name, Value value) const {
  auto data = cell_.borrow_mut(activation.mc());
  if (Property* p = data->properties.get_mut(name, activation.is_case_sensitive())) {
    p->overwrite(value);
    return;
  }
  // A new entry starts with no attributes, so it can be enumerated and deleted.
  insert_counted(activation.mc(), data->properties, name, Property::stored(value, Attribute::None),
                 activation.is_case_sensitive());
}

namespace {
// An existing entry keeps its stored value, id and attributes; only its getter and setter change,
// so `attributes` matters for a new entry alone. Passing no setter clears the one that was there.
// The hash is made of lower-cased units and so serves both case rules.
void put_accessor(gc::Mutation& mc, gc::GcCell<ObjectData> cell, AvmString name, std::uint64_t hash, Object getter,
                  std::optional<Object> setter, Attribute attributes, bool case_sensitive) {
  auto data = cell.borrow_mut(mc);
  if (const auto at = data->properties.find_hashed(name.as_wstr(), hash, case_sensitive)) {
    Property& p = data->properties.value_at_mut(*at);
    p.getter = getter;
    p.setter = setter;
    return;
  }
  insert_counted(mc, data->properties, name, hash, Property{Value(), getter, setter, next_property_id(), attributes},
                 case_sensitive);
}
}  // namespace

void Object::add_property(gc::Mutation& mc, AvmString name, Object getter, std::optional<Object> setter,
                          Attribute attributes) const {
  add_property(mc, name, property_key_hash(name.as_wstr()), getter, setter, attributes);
}

void Object::add_property(gc::Mutation& mc, AvmString name, std::uint64_t name_hash, Object getter,
                          std::optional<Object> setter, Attribute attributes) const {
  if (is_super()) return;
  // Host definitions match without case here, while add_script_property follows the case rule of
  // the running code.
  put_accessor(mc, cell_, name, name_hash, getter, setter, attributes, false);
}

void Object::add_script_property(Activation& activation, AvmString name, Object getter, std::optional<Object> setter,
                                 Attribute attributes) const {
  if (is_super()) return;
  put_accessor(activation.mc(), cell_, name, property_key_hash(name.as_wstr()), getter, setter, attributes,
               activation.is_case_sensitive());
}

// With no name, every entry is changed; a name is matched without case, and one that is absent
// changes nothing.
void Object::set_attributes(gc::Mutation& mc, std::optional<AvmString> name, Attribute set, Attribute clear) const {
  if (is_super()) return;
  auto data = cell_.borrow_mut(mc);
  // Clearing comes first, so a bit in both masks ends up set. For example, attributes 0b101 with
  // clear 0b100 and set 0b010 become 0b001 and then 0b011.
  auto change = [&](Property& p) { p.attributes = (p.attributes & ~clear) | set; };
  if (name) {
    if (Property* p = data->properties.get_mut(*name, false)) change(*p);
    return;
  }
  for (auto& entry : data->properties.entries_mut()) change(entry.value);
}

bool Object::delete_property(Activation& activation, AvmString name) const {
  if (is_super()) return false;
  const bool cs = activation.is_case_sensitive();
  {
    // This borrow sits in a block of its own so that it has ended before the mutable one below is
    // taken.
    auto data = cell_.borrow();
    const Property* p = data->properties.get(name, cs);
    if (p == nullptr || has(p->attributes, Attribute::DONT_DELETE)) return false;
  }
  cell_.borrow_mut(activation.mc())->properties.remove(name, cs);
  return true;
}

// Asks only whether the key is stored: an entry hidden from this version or one with a getter
// counts too. On a super object the question goes to the object it stands for.
bool Object::has_own_property(Activation& activation, AvmString name) const {
  return followed().cell_.borrow()->properties.contains(name, activation.is_case_sensitive());
}

// An own visible entry wins over what the display object answers for the name. An entry with a
// getter gives its stored value and the getter is not run.
std::optional<Value> Object::get_local_stored(Activation& activation, AvmString name) const {
  std::optional<DisplayHandle> display;
  {
    auto data = cell_.borrow();
    if (data->native.is(NativeKind::Super)) return std::nullopt;
    if (const Property* p = data->properties.get(name, activation.is_case_sensitive());
        p != nullptr && !p->is_hidden(activation.swf_version()))
      return p->value;
    display = data->native.display_object();
  }
  // The handle was copied out above so that no borrow of this cell is held during the display
  // look-up.
  if (display) return display_object_lookup(activation, *display, name);
  return std::nullopt;
}

// The watcher is kept in a map apart from the properties, so the name need not exist as a property
// yet.
void Object::watch(Activation& activation, AvmString name, Object callback, Value user_data) const {
  if (is_super()) return;
  cell_.borrow_mut(activation.mc())
      ->watchers.insert(name, Watcher{callback, user_data}, activation.is_case_sensitive());
}

// Returns true only if a watcher was there to remove.
bool Object::unwatch(Activation& activation, AvmString name) const {
  if (is_super()) return false;
  return cell_.borrow_mut(activation.mc())->watchers.remove(name, activation.is_case_sensitive()).has_value();
}

void Object::set_interfaces(gc::Mutation& mc, std::vector<Object> interfaces) const {
  if (is_super()) return;
  auto data = cell_.borrow_mut(mc);
  // The first list stays: a later call changes nothing, even if that first list was empty.
  if (!data->interfaces) data->interfaces = std::move(interfaces);
}

std::vector<Object> Object::interfaces() const {
  auto data = cell_.borrow();
  // The caller gets a copy, and a list never set reads as an empty one.
  return data->interfaces ? *data->interfaces : std::vector<Object>{};
}

// On a super object the payload goes to the object behind it. A payload is set only once: a second
// of the same kind is dropped silently, one of another kind with a warning, and the first remains
// in both cases.
void Object::set_native(gc::Mutation& mc, NativeObject native) const {
  if (native.is(NativeKind::None)) [[unlikely]]
    base::fatal("set_native called with the None payload");
  const Object target = followed();
  auto data = target.cell_.borrow_mut(mc);
  if (data->native.is(NativeKind::None)) {
    data->native = std::move(native);
  } else if (data->native.kind() != native.kind()) {
    base::log::warn(kScriptObjectLog, "AVM1: tried to call set_native on an-already constructed native Object");
  }
}

std::vector<std::pair<AvmString, Value>> enumerable_stored_pairs(const PropertyMap<Property>& map) {
  std::vector<std::pair<AvmString, Value>> pairs;
  const auto& entries = map.entries();
  // Walks from the last entry to the first, so entries a, b, c come out as c, b, a. An entry with
  // a getter contributes its stored value.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (!has(it->value.attributes, Attribute::DONT_ENUM)) pairs.emplace_back(it->key, it->value.value);
  return pairs;
}

// The reference outlasts the borrow taken here, so it must not be kept across anything that may
// replace the payload or let the object be collected.
const NativeObject& Object::native() const { return followed().cell_.borrow()->native; }

NativeKind Object::native_kind() const {
  // An object that is not a super is answered with this one borrow; only a super needs the walk.
  const NativeKind kind = cell_.borrow()->native.kind();
  return kind == NativeKind::Super ? followed().cell_.borrow()->native.kind() : kind;
}

// A super object made over a clip's object therefore counts as that clip.
std::optional<DisplayHandle> Object::as_display_object() const {
  return followed().cell_.borrow()->native.display_object();
}

}  // namespace kestrune::avm1

void gc::Trace<kestrune::avm1::Object>::trace(gc::Tracer& tracer, kestrune::avm1::Object object) {
  // The handle owns nothing but its cell, so tracing the cell reaches all that the object holds.
  tracer.trace(object.cell());
}
