// The AMF0 and AMF3 writers. A node met a second time within one set of
// tables is written as a reference to its first copy, so shared and cyclic
// trees stay small and end. The writers refuse what the readers would not
// read back: nesting past kMaxDepth, lengths past what the format holds,
// externalizable objects, and references to nodes not written.
#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <utility>

#include "amf/markers.hpp"
#include "core/amf/codec.hpp"
#include "fmt/format.h"

namespace kestrune::amf {

namespace {


// The content key of a class definition, for trait references between
// definitions that are equal but not the same node.
std::string trait_key(const ClassDefinition& def) {
  // Each name is preceded by its length, so neighbouring names cannot run together: members ab and
  // c give 2:ab1:c, while a and bc give 1:a2:bc. Both flags are in the key, so a dynamic and a
  // sealed class of one name stay apart.
  std::string key = fmt::format("{}{}{}:{}", def.dynamic ? 'd' : 's', def.externalizable ? 'e' : '-',
                                def.name.size(), def.name);
  for (const std::string& name : def.static_properties) key += fmt::format("{}:{}", name.size(), name);
  return key;
}

}  // namespace

// Encodes into the Writer's buffer and tables. It is made anew for each call, so what must last
// between calls lives in the Writer.
struct WriterImpl {
  Writer& w;
  // Set while the next node written is held by its parent alone: it cannot
  // be met again, so it takes a table index but no table entry.
  bool next_is_sole = false;

  bool take_sole() { return std::exchange(next_is_sole, false); }

  std::uint8_t* room(std::size_t n) { return w.room(n); }
  void u8(std::uint8_t b) { *room(1) = b; }
  void u16(std::uint16_t v) {
    std::uint8_t* p = room(2);
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
  }
  void u32(std::uint32_t v) {
    // Both formats are big-endian; on a little-endian host 0x01020304 goes out as 01 02 03 04.
    const std::uint32_t big = std::byteswap(v);
    std::memcpy(room(4), &big, 4);
  }
  void f64(double d) {
    const std::uint64_t big = std::byteswap(std::bit_cast<std::uint64_t>(d));
    std::memcpy(room(8), &big, 8);
  }
  void raw(std::span<const std::uint8_t> bytes) {
    // memcpy may not be given a null pointer even for zero bytes, and an empty span may hold one.
    if (!bytes.empty()) std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
  }
  void raw(std::string_view s) {
    if (!s.empty()) std::memcpy(room(s.size()), s.data(), s.size());
  }


  // ----- AMF0 -----

  Result<void> amf0_name(std::string_view s) {
    if (s.size() > 0xFFFF) return failure(Error::Kind::TooLarge, fmt::format("a name of {} bytes", s.size()));
    u16(static_cast<std::uint16_t>(s.size()));
    raw(s);
    return {};
  }

  Result<void> amf0_member(std::string_view name, const ValueRef& value) {
    // An empty name would read as the end of the object.
    if (name.empty()) return {};
    OSTREL_TRY(amf0_name(name));
    return amf0_or_undefined(value);
  }
  Result<void> amf0_or_undefined(const ValueRef& v) {
    if (!v) return amf0_value(Value{Undefined{}});
    // Set right before the call, as amf0_value takes it first thing. A count of 1 means the
    // parent's reference is the sole one.
    next_is_sole = v.use_count() == 1;
    return amf0_value(*v);
  }
  Result<void> amf0_end() {
    u16(0);
    u8(amf0::kObjectEnd);
    return {};
  }

  // True when the node was written before (a reference is out); otherwise
  // it is entered in the table.
  Result<bool> amf0_seen(const Value& v, ObjectId id, bool sole) {
    // An unshared node with no id still uses up an index, because the reader numbers it too: if it
    // is the second object written, the next one must get 2.
    if (sole && id == kNoId) {
      ++w.amf0_count_;
      return false;
    }
    // Nodes are known by address, not by content, so a written node must stay alive at its address
    // until the tables are cleared; another node placed there would be taken for it.
    if (auto it = w.amf0_nodes_.find(&v); it != w.amf0_nodes_.end()) {
      u8(amf0::kReference);
      u16(it->second);
      return true;
    }
    // Past the 16-bit reach of a reference an object can only be written out.
    const std::uint32_t index = w.amf0_count_++;
    // Index 65535 is the last one entered. A later node gets no entry under its id either, so it
    // is written in full wherever it is met and cannot be named by id.
    if (index > 0xFFFF) return false;
    // Entered before the contents are written, so a child that leads back to this node finds it
    // and the walk ends.
    w.amf0_nodes_.emplace(&v, static_cast<std::uint16_t>(index));
    if (id != kNoId) w.amf0_ids_.emplace(id, static_cast<std::uint16_t>(index));
    return false;
  }

  Result<void> amf0_id_reference(ObjectId id) {
    // An id gets its entry when its node is begun, so the target must be an enclosing node or one
    // written earlier.
    auto it = w.amf0_ids_.find(id);
    if (it == w.amf0_ids_.end())
      return failure(Error::Kind::BadReference, fmt::format("reference to object {}, which was not written", id));
    u8(amf0::kReference);
    u16(it->second);
    return {};
  }

  // An AMF3 value inside the AMF0 stream, with AMF3 tables of its own.
  Result<void> amf0_switch(const Value& v) {
    u8(amf0::kAvmPlus);
    // A fresh Writer gives the embedded value empty tables, and ids written in it are unknown to
    // the AMF0 stream around it. The depth is handed on so the limit covers both streams together.
    Writer inner;
    inner.depth_ = w.depth_;
    OSTREL_TRY(inner.write_amf3(v));
    raw(inner.bytes());
    return {};
  }

  Result<void> amf0_value(const Value& v) {
    // Taken before anything else can fail or recurse: the children set the mark for themselves, so
    // this node keeps its own in a local.
    const bool sole = take_sole();
    DepthGuard depth(w.depth_, kMaxDepth);
    if (!depth.ok()) return failure(Error::Kind::TooDeep, fmt::format("values nest deeper than {}", kMaxDepth));
    switch (v.kind()) {
      case Kind::Number: u8(amf0::kNumber); f64(v.as<Number>()->value); return {};
      case Kind::Integer: u8(amf0::kNumber); f64(v.as<Integer>()->value); return {};
      case Kind::Bool: u8(amf0::kBoolean); u8(v.as<Bool>()->value ? 1 : 0); return {};
      case Kind::String: {
        const std::string& s = v.as<String>()->value;
        if (s.size() <= 0xFFFF) {
          u8(amf0::kString);
          return amf0_name(s);
        }
        if (s.size() > 0xFFFF'FFFFu) return failure(Error::Kind::TooLarge, "a string of 4 GiB or more");
        u8(amf0::kLongString);
        u32(static_cast<std::uint32_t>(s.size()));
        raw(s);
        return {};
      }
      case Kind::Object: {
        const Object& o = *v.as<Object>();
        if (OSTREL_TRY(amf0_seen(v, o.id, sole))) return {};
        // A class adds only its name here. Sealed and dynamic members alike are written by name
        // from the element list.
        if (o.class_def && !o.class_def->name.empty()) {
          u8(amf0::kTypedObject);
          OSTREL_TRY(amf0_name(o.class_def->name));
        } else {
          u8(amf0::kObject);
        }
        for (const Element& e : o.elements) OSTREL_TRY(amf0_member(e.name, e.value));
        return amf0_end();
      }
      case Kind::Null: u8(amf0::kNull); return {};
      case Kind::Undefined: u8(amf0::kUndefined); return {};
      case Kind::Unsupported: u8(amf0::kUnsupported); return {};
      case Kind::EcmaArray: {
        const EcmaArray& a = *v.as<EcmaArray>();
        if (OSTREL_TRY(amf0_seen(v, a.id, sole))) return {};
        u8(amf0::kEcmaArray);
        u32(a.length);
        for (std::size_t i = 0; i < a.dense.size(); ++i) {
          // Dense values become members named by their position and holes are skipped: x, hole, y
          // gives the names 0 and 2.
          if (a.dense[i]) OSTREL_TRY(amf0_member(fmt::format("{}", i), a.dense[i]));
        }
        for (const Element& e : a.elements) OSTREL_TRY(amf0_member(e.name, e.value));
        return amf0_end();
      }
      case Kind::StrictArray: {
        const StrictArray& a = *v.as<StrictArray>();
        if (OSTREL_TRY(amf0_seen(v, a.id, sole))) return {};
        if (a.values.size() > 0xFFFF'FFFFu) return failure(Error::Kind::TooLarge, "an array of 2^32 values or more");
        u8(amf0::kStrictArray);
        u32(static_cast<std::uint32_t>(a.values.size()));
        for (const ValueRef& e : a.values) OSTREL_TRY(amf0_or_undefined(e));
        return {};
      }
      case Kind::Date: {
        const Date& d = *v.as<Date>();
        u8(amf0::kDate);
        f64(d.millis);
        // A date without a zone is written with zone 0. Dates take no table index here, so a
        // shared one is repeated in full.
        u16(static_cast<std::uint16_t>(d.zone.value_or(0)));
        return {};
      }
      case Kind::Xml: {
        const std::string& s = v.as<Xml>()->text;
        if (s.size() > 0xFFFF'FFFFu) return failure(Error::Kind::TooLarge, "an XML text of 4 GiB or more");
        u8(amf0::kXmlDocument);
        u32(static_cast<std::uint32_t>(s.size()));
        raw(s);
        return {};
      }
      case Kind::Amf3: {
        const ValueRef& inner = v.as<Amf3>()->value;
        return amf0_switch(inner ? *inner : Value{Undefined{}});
      }
      case Kind::ByteArray:
      case Kind::VectorInt:
      case Kind::VectorUInt:
      case Kind::VectorDouble:
      case Kind::VectorObject:
      case Kind::Dictionary:
        return amf0_switch(v);
      case Kind::Reference: return amf0_id_reference(v.as<Reference>()->index);
      case Kind::Amf3ObjectReference: return amf0_id_reference(v.as<Amf3ObjectReference>()->id);
      case Kind::Custom:
        return failure(Error::Kind::Unsupported,
                    fmt::format("externalizable class \"{}\" cannot be written", v.as<Custom>()->class_name));
    }
    return failure(Error::Kind::BadMarker, "unknown kind");
  }

  // ----- AMF3 -----

  void u29(std::uint32_t v) {
    // Seven bits a byte, high part first, with the top bit set while more follow: 300 becomes 82
    // 2C. The fourth byte carries eight bits, giving 29 in all. Callers must pass less than 2^29,
    // as higher bits are dropped.
    if (v < 0x80) {
      u8(static_cast<std::uint8_t>(v));
    } else if (v < 0x4000) {
      std::uint8_t* p = room(2);
      p[0] = static_cast<std::uint8_t>(v >> 7 | 0x80);
      p[1] = static_cast<std::uint8_t>(v & 0x7F);
    } else if (v < 0x20'0000) {
      std::uint8_t* p = room(3);
      p[0] = static_cast<std::uint8_t>(v >> 14 | 0x80);
      p[1] = static_cast<std::uint8_t>((v >> 7 & 0x7F) | 0x80);
      p[2] = static_cast<std::uint8_t>(v & 0x7F);
    } else {
      std::uint8_t* p = room(4);
      p[0] = static_cast<std::uint8_t>(v >> 22 | 0x80);
      p[1] = static_cast<std::uint8_t>((v >> 15 & 0x7F) | 0x80);
      p[2] = static_cast<std::uint8_t>((v >> 8 & 0x7F) | 0x80);
      p[3] = static_cast<std::uint8_t>(v & 0xFF);
    }
  }
  Result<void> inline_header(std::size_t n, std::string_view what) {
    if (n > amf3::kMaxInline) return failure(Error::Kind::TooLarge, fmt::format("{} of {} entries or bytes", what, n));
    // The low bit 1 marks contents that follow inline, where 0 marks a table reference: a length
    // of 5 becomes 11.
    u29(static_cast<std::uint32_t>(n) << 1 | 1);
    return {};
  }

  Result<void> amf3_string(std::string_view s) {
    if (s.empty()) {
      // This is the inline header of length 0. The empty string is not entered in the table here,
      // so it uses no index.
      u8(0x01);
      return {};
    }
    OSTREL_TRY(amf3_table_string(s));
    return {};
  }
  // A string that is not empty, as a reference to its string-table entry or
  // inline (then entered); its index in the table.
  Result<std::uint32_t> amf3_table_string(std::string_view s) {
    if (auto it = w.strings_.find(absl::string_view(s.data(), s.size())); it != w.strings_.end()) {
      u29(it->second << 1);
      return it->second;
    }
    OSTREL_TRY(inline_header(s.size(), "a string"));
    raw(s);
    // Indices follow the order of first writing, so the size before the emplace is the index of
    // the new string.
    const auto index = static_cast<std::uint32_t>(w.strings_.size());
    w.strings_.emplace(std::string(s), index);
    return index;
  }

  // Writes the reference and answers true when the node was written before;
  // otherwise enters it in the object table.
  bool amf3_seen(const Value& v, ObjectId id, bool sole) {
    // As in AMF0, the node counts without an entry. This is why the next index comes from
    // object_count_ and not from the table's size.
    if (sole && id == kNoId) {
      ++w.object_count_;
      return false;
    }
    if (auto it = w.objects_.find(&v); it != w.objects_.end()) {
      // The caller has already written the kind's marker, which in AMF3 stands before a reference
      // too; index 3 goes out as 6.
      u29(it->second << 1);
      return true;
    }
    const std::uint32_t index = w.object_count_++;
    w.objects_.emplace(&v, index);
    if (id != kNoId) w.object_ids_.emplace(id, index);
    return false;
  }

  Result<void> amf3_id_reference(ObjectId id) {
    auto it = w.object_ids_.find(id);
    if (it == w.object_ids_.end())
      return failure(Error::Kind::BadReference, fmt::format("reference to object {}, which was not written", id));
    u8(amf3::kObject);  // the reference header is read the same way for every object-table kind
    u29(it->second << 1);
    return {};
  }

  Result<void> amf3_traits(const ClassRef& class_def) {
    // Objects with no class share this definition. It is static, so its address stays valid as a
    // key in trait_ptrs_.
    static const ClassDefinition kAnonymous{"", true, false, {}};
    const ClassDefinition& def = class_def ? *class_def : kAnonymous;
    if (def.externalizable)
      return failure(Error::Kind::Unsupported, fmt::format("externalizable class \"{}\" cannot be written", def.name));
    // Three searches, cheapest first: the definition used last, then its address, then its
    // contents. A trait reference ends in the bits 01, so index 2 goes out as 9.
    if (&def == w.last_trait_) {
      u29(w.last_trait_index_ << 2 | 1);
      return {};
    }
    if (auto it = w.trait_ptrs_.find(&def); it != w.trait_ptrs_.end()) {
      remember_last_trait(def, it->second);
      u29(it->second << 2 | 1);
      return {};
    }
    std::string key = trait_key(def);
    if (auto it = w.trait_keys_.find(key); it != w.trait_keys_.end()) {
      w.trait_ptrs_.emplace(&def, it->second);
      remember_last_trait(def, it->second);
      u29(it->second << 2 | 1);
      return {};
    }
    const std::size_t count = def.static_properties.size();
    // The count is shifted by four bits where a plain length is shifted by one, hence the limit is
    // three bits lower.
    if (count > (amf3::kMaxInline >> 3)) return failure(Error::Kind::TooLarge, "a class with too many members");
    // From the low end the bits say inline object, inline traits, externalizable, dynamic; the
    // count is above them. Two members on a dynamic class give 32 + 8 + 3 = 43.
    u29(static_cast<std::uint32_t>(count) << 4 | (def.dynamic ? 8u : 0u) | 3u);
    OSTREL_TRY(amf3_string(def.name));
    for (const std::string& name : def.static_properties) OSTREL_TRY(amf3_string(name));
    // Counted from trait_keys_, since several addresses in trait_ptrs_ may share one index.
    const auto index = static_cast<std::uint32_t>(w.trait_keys_.size());
    w.trait_keys_.emplace(std::move(key), index);
    w.trait_ptrs_.emplace(&def, index);
    remember_last_trait(def, index);
    return {};
  }
  void remember_last_trait(const ClassDefinition& def, std::uint32_t index) {
    w.last_trait_ = &def;
    w.last_trait_index_ = index;
  }

  Result<void> amf3_or_undefined(const ValueRef& v) {
    if (!v) return amf3_value(Value{Undefined{}});
    next_is_sole = v.use_count() == 1;
    return amf3_value(*v);
  }

  // Name/value pairs and the closing empty name; an empty name cannot be written.
  Result<void> amf3_pairs(const std::vector<Element>& elements, std::size_t from) {
    // Elements before from are the sealed ones, already written by position. With fewer elements
    // than from the loop does not run.
    for (std::size_t i = from; i < elements.size(); ++i) {
      if (elements[i].name.empty()) continue;
      OSTREL_TRY(amf3_pair_name(i - from, elements[i].name));
      OSTREL_TRY(amf3_or_undefined(elements[i].value));
    }
    u8(0x01);
    return {};
  }

  // The name of the pair at `place` of a run: objects in a row tend to have
  // the same names in the same places, so the name the last run had there is
  // compared first, before the string table is searched.
  Result<std::uint32_t> amf3_pair_name(std::size_t place, std::string_view name) {
    auto& recent = w.recent_pair_names_;
    if (place < recent.size() && recent[place].first == name) {
      u29(recent[place].second << 1);
      return recent[place].second;
    }
    const std::uint32_t index = OSTREL_TRY(amf3_table_string(name));
    // A place beyond the end is not recorded. This can occur when a pair with an empty name was
    // skipped before it.
    if (place < recent.size()) {
      recent[place] = {std::string(name), index};
    } else if (place == recent.size()) {
      recent.emplace_back(std::string(name), index);
    }
    return index;
  }

  static std::uint8_t amf3_entry_marker(Kind kind) {
    switch (kind) {
      case Kind::EcmaArray:
      case Kind::StrictArray: return amf3::kArray;
      case Kind::VectorObject: return amf3::kVectorObject;
      case Kind::Dictionary: return amf3::kDictionary;
      default: return amf3::kObject;
    }
  }

  template <class T, class Put>
  Result<void> number_vector(const Value& v, bool sole, std::uint8_t marker, const T& vec, Put put) {
    u8(marker);
    // No id is passed, so a number vector met again is found by its address but cannot be named by
    // id.
    if (amf3_seen(v, kNoId, sole)) return {};
    OSTREL_TRY(inline_header(vec.values.size(), "a vector"));
    u8(vec.fixed ? 1 : 0);
    for (const auto& e : vec.values) put(e);
    return {};
  }

  Result<void> amf3_value(const Value& v) {
    const bool sole = take_sole();
    DepthGuard depth(w.depth_, kMaxDepth);
    if (!depth.ok()) return failure(Error::Kind::TooDeep, fmt::format("values nest deeper than {}", kMaxDepth));
    switch (v.kind()) {
      case Kind::Undefined:
      case Kind::Unsupported: u8(amf3::kUndefined); return {};
      case Kind::Null: u8(amf3::kNull); return {};
      case Kind::Bool: u8(v.as<Bool>()->value ? amf3::kTrue : amf3::kFalse); return {};
      case Kind::Integer: {
        const std::int32_t i = v.as<Integer>()->value;
        // AMF3 integers have 29 bits with sign; one out of range goes out as a double, which holds
        // it exactly.
        if (i < amf3::kIntegerMin || i > amf3::kIntegerMax) {
          u8(amf3::kDouble);
          f64(i);
          return {};
        }
        u8(amf3::kInteger);
        // The mask keeps the low 29 bits of a negative number: -1 becomes 0x1FFFFFFF, written FF
        // FF FF FF.
        u29(static_cast<std::uint32_t>(i) & 0x1FFF'FFFFu);
        return {};
      }
      case Kind::Number: u8(amf3::kDouble); f64(v.as<Number>()->value); return {};
      case Kind::String: u8(amf3::kString); return amf3_string(v.as<String>()->value);
      case Kind::Xml: {
        const Xml& x = *v.as<Xml>();
        u8(x.flag ? amf3::kXml : amf3::kXmlDocument);
        if (amf3_seen(v, kNoId, sole)) return {};
        OSTREL_TRY(inline_header(x.text.size(), "an XML text"));
        raw(x.text);
        return {};
      }
      case Kind::Date: {
        u8(amf3::kDate);
        if (amf3_seen(v, kNoId, sole)) return {};
        // A date has no length, so its inline header is the bare flag bit. The zone is not
        // written.
        u29(1);
        f64(v.as<Date>()->millis);
        return {};
      }
      case Kind::EcmaArray: {
        const EcmaArray& a = *v.as<EcmaArray>();
        u8(amf3::kArray);
        if (amf3_seen(v, a.id, sole)) return {};
        // The header counts the dense values, but the named pairs and their closing empty name
        // come before them. The stored length is not written.
        OSTREL_TRY(inline_header(a.dense.size(), "an array"));
        OSTREL_TRY(amf3_pairs(a.elements, 0));
        for (const ValueRef& e : a.dense) OSTREL_TRY(amf3_or_undefined(e));
        return {};
      }
      case Kind::StrictArray: {
        const StrictArray& a = *v.as<StrictArray>();
        u8(amf3::kArray);
        if (amf3_seen(v, a.id, sole)) return {};
        OSTREL_TRY(inline_header(a.values.size(), "an array"));
        u8(0x01);
        for (const ValueRef& e : a.values) OSTREL_TRY(amf3_or_undefined(e));
        return {};
      }
      case Kind::Object: {
        const Object& o = *v.as<Object>();
        u8(amf3::kObject);
        if (amf3_seen(v, o.id, sole)) return {};
        OSTREL_TRY(amf3_traits(o.class_def));
        // Static properties are matched to elements by position, not by name. With two static
        // properties and three elements, the first two go out as bare values and the third as a
        // named pair, if the class is dynamic.
        const std::size_t sealed = o.class_def ? o.class_def->static_properties.size() : 0;
        for (std::size_t i = 0; i < sealed; ++i) {
          // The traits have announced this many values, so a missing one is filled with undefined
          // to keep the reader in step.
          if (i < o.elements.size())
            OSTREL_TRY(amf3_or_undefined(o.elements[i].value));
          else
            OSTREL_TRY(amf3_value(Value{Undefined{}}));
        }
        if (!o.class_def || o.class_def->dynamic) OSTREL_TRY(amf3_pairs(o.elements, sealed));
        return {};
      }
      case Kind::ByteArray: {
        const ByteArray& b = *v.as<ByteArray>();
        u8(amf3::kByteArray);
        if (amf3_seen(v, kNoId, sole)) return {};
        OSTREL_TRY(inline_header(b.bytes.size(), "a byte array"));
        raw(b.bytes);
        return {};
      }
      case Kind::VectorInt:
        return number_vector(v, sole, amf3::kVectorInt, *v.as<VectorInt>(),
                             [&](std::int32_t e) { u32(static_cast<std::uint32_t>(e)); });
      case Kind::VectorUInt:
        return number_vector(v, sole, amf3::kVectorUInt, *v.as<VectorUInt>(), [&](std::uint32_t e) { u32(e); });
      case Kind::VectorDouble:
        return number_vector(v, sole, amf3::kVectorDouble, *v.as<VectorDouble>(), [&](double e) { f64(e); });
      case Kind::VectorObject: {
        const VectorObject& vec = *v.as<VectorObject>();
        u8(amf3::kVectorObject);
        if (amf3_seen(v, vec.id, sole)) return {};
        OSTREL_TRY(inline_header(vec.values.size(), "a vector"));
        u8(vec.fixed ? 1 : 0);
        OSTREL_TRY(amf3_string(vec.type_name));
        for (const ValueRef& e : vec.values) OSTREL_TRY(amf3_or_undefined(e));
        return {};
      }
      case Kind::Dictionary: {
        const Dictionary& d = *v.as<Dictionary>();
        u8(amf3::kDictionary);
        if (amf3_seen(v, d.id, sole)) return {};
        OSTREL_TRY(inline_header(d.pairs.size(), "a dictionary"));
        u8(d.weak_keys ? 1 : 0);
        for (const auto& [key, value] : d.pairs) {
          OSTREL_TRY(amf3_or_undefined(key));
          OSTREL_TRY(amf3_or_undefined(value));
        }
        return {};
      }
      case Kind::Amf3: return amf3_or_undefined(v.as<Amf3>()->value);
      case Kind::Reference: return amf3_id_reference(v.as<Reference>()->index);
      case Kind::Amf3ObjectReference: return amf3_id_reference(v.as<Amf3ObjectReference>()->id);
      case Kind::Custom:
        return failure(Error::Kind::Unsupported,
                    fmt::format("externalizable class \"{}\" cannot be written", v.as<Custom>()->class_name));
    }
    return failure(Error::Kind::BadMarker, "unknown kind");
  }
};

Result<void> Writer::write(const Value& value, Version version) {
  // The tables live in the Writer, so a later write may refer back to nodes of an earlier one
  // until reset is called.
  WriterImpl impl{*this};
  const std::size_t start = used_;
  auto written = version == Version::Amf0 ? impl.amf0_value(value) : impl.amf3_value(value);
  if (!written) used_ = start;  // no half-written value is left behind
  return written;
}

// Size 256 with 200 used and a request of 1000 gives max(512, 1200, 256) = 1200, so a request past
// the doubled size still fits.
void Writer::grow(std::size_t n) {
  // Doubling: each byte is cleared once when its room is made.
  out_.resize(std::max({out_.size() * 2, used_ + n, std::size_t{256}}));
}

std::vector<std::uint8_t> Writer::take() {
  // Cuts off the room not yet used. The tables are left as they are, so a separate stream needs
  // reset as well.
  out_.resize(used_);
  used_ = 0;
  return std::move(out_);
}

Result<void> Writer::write_amf3_string(std::string_view text) { return WriterImpl{*this}.amf3_string(text); }

Result<void> Writer::Level::check() const {
  if (ok()) return {};
  return failure(Error::Kind::TooDeep, fmt::format("values nest deeper than {}", kMaxDepth));
}

void Writer::write_amf3_undefined() { write_u8(amf3::kUndefined); }
void Writer::write_amf3_null() { write_u8(amf3::kNull); }
void Writer::write_amf3_bool(bool value) { write_u8(value ? amf3::kTrue : amf3::kFalse); }

void Writer::write_amf3_integer(std::int32_t value) {
  WriterImpl impl{*this};
  // The same range rule as in amf3_value; the two must change together.
  if (value < amf3::kIntegerMin || value > amf3::kIntegerMax) {
    impl.u8(amf3::kDouble);
    impl.f64(value);
    return;
  }
  impl.u8(amf3::kInteger);
  impl.u29(static_cast<std::uint32_t>(value) & 0x1FFF'FFFFu);
}

void Writer::write_amf3_double(double value) {
  WriterImpl impl{*this};
  impl.u8(amf3::kDouble);
  impl.f64(value);
}

Result<void> Writer::write_amf3_string_value(std::string_view text) {
  WriterImpl impl{*this};
  impl.u8(amf3::kString);
  return impl.amf3_string(text);
}

// Takes the next object index but makes no table entry. The caller keeps the index, to pass to
// write_amf3_repeat or name_amf3_entry, and must write the rest of the entry next.
std::uint32_t Writer::begin_amf3_entry(Kind kind) {
  write_u8(WriterImpl::amf3_entry_marker(kind));
  return object_count_++;
}

void Writer::write_amf3_repeat(Kind kind, std::uint32_t index) {
  WriterImpl impl{*this};
  impl.u8(WriterImpl::amf3_entry_marker(kind));
  impl.u29(index << 1);
}

void Writer::name_amf3_entry(ObjectId id, std::uint32_t index) { object_ids_.emplace(id, index); }

Result<void> Writer::write_amf3_traits(const ClassRef& class_def) { return WriterImpl{*this}.amf3_traits(class_def); }

Result<void> Writer::write_amf3_count(std::size_t count, std::string_view what) {
  return WriterImpl{*this}.inline_header(count, what);
}

Result<std::uint32_t> Writer::write_amf3_pair_name(std::size_t place, std::string_view name) {
  return WriterImpl{*this}.amf3_pair_name(place, name);
}

// Takes an index given by write_amf3_pair_name; the string must already be in the table.
void Writer::write_amf3_string_reference(std::uint32_t index) { WriterImpl{*this}.u29(index << 1); }
Result<void> Writer::write_amf0_name(std::string_view text) { return WriterImpl{*this}.amf0_name(text); }

// The tables must go together: the last trait and the recent names hold indices into the others.
// The bytes written so far stay. last_trait_index_ needs no clearing, as it is read only when
// last_trait_ matches.
void Writer::reset() {
  amf0_nodes_.clear();
  amf0_ids_.clear();
  amf0_count_ = 0;
  strings_.clear();
  objects_.clear();
  object_ids_.clear();
  object_count_ = 0;
  trait_ptrs_.clear();
  trait_keys_.clear();
  last_trait_ = nullptr;
  recent_pair_names_.clear();
}

Result<std::vector<std::uint8_t>> encode(const Value& value, Version version) {
  // A Writer for each call keeps references from reaching outside the returned bytes.
  Writer writer;
  OSTREL_TRY(writer.write(value, version));
  return writer.take();
}

}  // namespace kestrune::amf
