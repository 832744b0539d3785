// The AMF0 and AMF3 readers. Every length and count is checked against the
// bytes left before it is used, and a declared count reserves at most a few
// entries (kMostReservedAhead; a number vector, whose entries hold no more
// than their bytes, takes them at once): a hostile header cannot make the
// reader allocate more than the input could hold.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "amf/markers.hpp"
#include "amf/utf8.hpp"
#include "core/amf/codec.hpp"
#include "fmt/format.h"

namespace kestrune::amf {

// Nodes side by side: one allocation for a block of them instead of one per
// node. A node is an alias of its block, which lives as long as any of its
// nodes is held; blocks grow from a few nodes, so a small input stays small.
// A block must never come to hold a handle to itself, even through other
// blocks: numbers and integers go in blocks that hold no handles, and the
// nodes that hold handles (objects, arrays, object vectors, dictionaries) in
// a block for their depth. Only its parent holds such a node (every other
// place names it by its id), so handles only lead from a depth to the next.
class NodeBlock {
public:
  static constexpr std::size_t kFirst = 8;
  static constexpr std::size_t kMost = 256;

  // `trivial`: every node placed will be a number or an integer, which
  // need no destruction, so freeing the block does not visit them.
  NodeBlock(std::size_t capacity, bool trivial)
      : nodes_(std::allocator<Value>().allocate(capacity)), capacity_(capacity), trivial_(trivial) {}
  NodeBlock(const NodeBlock&) = delete;
  NodeBlock& operator=(const NodeBlock&) = delete;
  ~NodeBlock() {
    if (!trivial_) std::destroy_n(nodes_, size_);
    std::allocator<Value>().deallocate(nodes_, capacity_);
  }

  bool full() const { return size_ == capacity_; }
  std::size_t capacity() const { return capacity_; }
  // Nodes never move: the block never grows. The payload is made in its
  // place, not moved there.
  template <class T>
  Value& add(T&& payload) {
    return *::new (static_cast<void*>(nodes_ + size_++))
        Value{Payload(std::in_place_type<std::decay_t<T>>, std::forward<T>(payload))};
  }

private:
  Value* nodes_;
  std::size_t capacity_;
  std::size_t size_ = 0;
  bool trivial_;
};

namespace {

// A node placed in `block`, which is replaced by a new one when full.
template <class T>
ValueRef place(std::shared_ptr<NodeBlock>& block, bool trivial, T&& payload) {
  if (!block || block->full())
    block = std::make_shared<NodeBlock>(block ? std::min(block->capacity() * 2, NodeBlock::kMost) : NodeBlock::kFirst,
                                        trivial);
  return ValueRef(block, &block->add(std::forward<T>(payload)));
}

std::unexpected<Error> truncated_at(std::string_view what) {
  return failure(Error::Kind::Truncated, fmt::format("the input ends inside {}", what));
}

// The most entries a declared count may reserve ahead of reading them:
// enough for the usual small object or array, while a hostile count nested
// kMaxDepth deep still reserves little. Past it, containers grow as read.
constexpr std::size_t kMostReservedAhead = 64;

template <class Vector>
void reserve_ahead(Vector& v, std::size_t declared) {
  v.reserve(std::min(declared, kMostReservedAhead));
}

// The constants' places in the reader's table.
enum Constant : std::size_t { kUndefinedNode, kNullNode, kFalseNode, kTrueNode };

}  // namespace

// The reader's steps, with access to its state.
struct ReaderImpl {
  Reader& r;


  std::span<const std::uint8_t> rest() const { return r.bytes_.subspan(r.pos_); }

  ValueRef constant(Constant which) {
    ValueRef& node = r.constants_[which];
    if (!node) {
      switch (which) {
        case kUndefinedNode: node = make(Undefined{}); break;
        case kNullNode: node = make(Null{}); break;
        case kFalseNode: node = make(Bool{false}); break;
        case kTrueNode: node = make(Bool{true}); break;
      }
    }
    return node;
  }
  ValueRef boolean(bool value) { return constant(value ? kTrueNode : kFalseNode); }

  ValueRef leaf(Number number) { return place(r.leaves_, true, number); }
  ValueRef leaf(Integer integer) { return place(r.leaves_, true, integer); }
  // A node that holds handles, in the block of the depth it is read at.
  template <class T>
  ValueRef node(T payload) {
    if (r.nodes_.size() <= r.depth_) r.nodes_.resize(r.depth_ + 1);
    return place(r.nodes_[r.depth_], false, std::move(payload));
  }

  Result<std::span<const std::uint8_t>> take(std::size_t n, std::string_view what) {
    if (r.remaining() < n) return truncated_at(what);
    auto out = r.bytes_.subspan(r.pos_, n);
    r.pos_ += n;
    return out;
  }
  // Read for every marker and header: the byte straight from the input.
  Result<std::uint8_t> u8(std::string_view what) {
    if (r.pos_ < r.bytes_.size()) [[likely]]
      return r.bytes_[r.pos_++];
    return truncated_at(what);
  }
  Result<std::uint16_t> u16(std::string_view what) {
    auto b = OSTREL_TRY(take(2, what));
    return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
  }
  Result<std::uint32_t> u32(std::string_view what) {
    auto b = OSTREL_TRY(take(4, what));
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
  }
  Result<double> f64(std::string_view what) {
    auto b = OSTREL_TRY(take(8, what));
    std::uint64_t bits = 0;
    for (std::uint8_t byte : b) bits = bits << 8 | byte;
    return std::bit_cast<double>(bits);
  }
  Result<std::string> text(std::size_t n, std::string_view what) {
    auto b = OSTREL_TRY(take(n, what));
    return lenient_utf8(b);
  }
  // At least `per_item` bytes back each declared item.
  Result<void> check_count(std::uint64_t count, std::uint64_t per_item, std::string_view what) {
    if (count > r.remaining() / per_item)
      return failure(Error::Kind::TooLarge,
                  fmt::format("{} declares {} entries but only {} bytes are left", what, count, r.remaining()));
    return {};
  }


  // ----- AMF0 -----

  Result<std::string> amf0_name() {
    const std::uint16_t n = OSTREL_TRY(u16("a string length"));
    return text(n, "a string");
  }

  // Members up to the empty name and the object-end marker.
  Result<std::vector<Element>> amf0_members() {
    std::vector<Element> elements;
    for (;;) {
      std::string name = OSTREL_TRY(amf0_name());
      if (name.empty()) {
        const std::uint8_t end = OSTREL_TRY(u8("an object end"));
        if (end != amf0::kObjectEnd)
          return failure(Error::Kind::BadMarker, fmt::format("an empty member name followed by marker {:#04x}", end));
        return elements;
      }
      ValueRef value = OSTREL_TRY(amf0_value());
      elements.emplace_back(std::move(name), std::move(value));
    }
  }

  ObjectId amf0_new_id() { return r.amf0_objects_++; }

  Result<ValueRef> amf0_value() {
    DepthGuard depth(r.depth_, kMaxDepth);
    if (!depth.ok()) return failure(Error::Kind::TooDeep, fmt::format("values nest deeper than {}", kMaxDepth));
    const std::uint8_t marker = OSTREL_TRY(u8("a type marker"));
    switch (marker) {
      case amf0::kNumber: return leaf(Number{OSTREL_TRY(f64("a number"))});
      case amf0::kBoolean: return boolean(OSTREL_TRY(u8("a boolean")) != 0);
      case amf0::kString: return string(OSTREL_TRY(amf0_name()));
      case amf0::kLongString: {
        const std::uint32_t n = OSTREL_TRY(u32("a string length"));
        return string(OSTREL_TRY(text(n, "a long string")));
      }
      case amf0::kObject: {
        const ObjectId id = amf0_new_id();
        return node(Object{id, OSTREL_TRY(amf0_members()), nullptr});
      }
      case amf0::kTypedObject: {
        std::string class_name = OSTREL_TRY(amf0_name());
        const ObjectId id = amf0_new_id();
        // A typed object without a class name is a plain object.
        ClassRef def = class_name.empty() ? nullptr
                                          : std::make_shared<const ClassDefinition>(
                                                ClassDefinition{std::move(class_name), false, false, {}});
        return node(Object{id, OSTREL_TRY(amf0_members()), std::move(def)});
      }
      case amf0::kNull: return constant(kNullNode);
      case amf0::kUndefined: return constant(kUndefinedNode);
      case amf0::kUnsupported: return make(Unsupported{});
      case amf0::kReference: {
        const std::uint16_t index = OSTREL_TRY(u16("a reference"));
        if (index >= r.amf0_objects_)
          return failure(Error::Kind::BadReference,
                      fmt::format("reference {} with {} objects read", index, r.amf0_objects_));
        // As an AMF3 reference does: the id of the object it names.
        return make(Amf3ObjectReference{index});
      }
      case amf0::kEcmaArray: {
        const std::uint32_t length = OSTREL_TRY(u32("an array length"));
        const ObjectId id = amf0_new_id();
        return node(EcmaArray{id, {}, OSTREL_TRY(amf0_members()), length});
      }
      case amf0::kStrictArray: {
        const std::uint32_t count = OSTREL_TRY(u32("an array count"));
        OSTREL_TRY(check_count(count, 1, "a strict array"));
        const ObjectId id = amf0_new_id();
        std::vector<ValueRef> values;
        reserve_ahead(values, count);
        for (std::uint32_t i = 0; i < count; ++i) values.push_back(OSTREL_TRY(amf0_value()));
        return node(StrictArray{id, std::move(values)});
      }
      case amf0::kDate: {
        const double millis = OSTREL_TRY(f64("a date"));
        const auto zone = static_cast<std::int16_t>(OSTREL_TRY(u16("a time zone")));
        return make(Date{millis, zone});
      }
      case amf0::kXmlDocument: {
        const std::uint32_t n = OSTREL_TRY(u32("an XML length"));
        return make(Xml{OSTREL_TRY(text(n, "an XML document")), true});
      }
      case amf0::kAvmPlus: {
        // The switch to AMF3 starts AMF3 tables of its own.
        Reader inner(rest());
        inner.depth_ = r.depth_;
        ValueRef value = OSTREL_TRY(inner.read_amf3());
        r.pos_ += inner.position();
        return make(Amf3{std::move(value)});
      }
      default:
        return failure(Error::Kind::BadMarker, fmt::format("AMF0 marker {:#04x}", marker));
    }
  }

  // ----- AMF3 -----

  // A 29-bit unsigned integer in one to four bytes.
  Result<std::uint32_t> u29(std::string_view what) {
    if (r.remaining() >= 4) [[likely]] {
      const std::uint8_t* p = r.bytes_.data() + r.pos_;
      std::uint32_t value = 0;
      for (std::size_t i = 0; i < 3; ++i) {
        value = value << 7 | (p[i] & 0x7F);
        if ((p[i] & 0x80) == 0) {
          r.pos_ += i + 1;
          return value;
        }
      }
      r.pos_ += 4;
      return value << 8 | p[3];
    }
    std::uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
      const std::uint8_t b = OSTREL_TRY(u8(what));
      value = value << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) return value;
    }
    const std::uint8_t b = OSTREL_TRY(u8(what));
    return value << 8 | b;
  }

  // The string table's entry a string header refers to or adds; none for
  // the empty string, which the table never holds.
  Result<Reader::TableString*> amf3_table_string() {
    const std::uint32_t header = OSTREL_TRY(u29("a string header"));
    if ((header & 1) == 0) {
      const std::uint32_t index = header >> 1;
      if (index >= r.strings_.size())
        return failure(Error::Kind::BadReference,
                    fmt::format("string reference {} with {} strings read", index, r.strings_.size()));
      return &r.strings_[index];
    }
    std::string s = OSTREL_TRY(text(header >> 1, "a string"));
    if (s.empty()) return nullptr;
    r.strings_.push_back(Reader::TableString{std::move(s), nullptr});
    return &r.strings_.back();
  }
  Result<std::string> amf3_string() {
    const Reader::TableString* entry = OSTREL_TRY(amf3_table_string());
    return entry ? entry->text : std::string();
  }
  // A string value: every read of one table entry gives its one node.
  Result<ValueRef> amf3_string_value() {
    Reader::TableString* entry = OSTREL_TRY(amf3_table_string());
    if (!entry) return string(std::string());
    if (!entry->node) entry->node = string(entry->text);
    return entry->node;
  }

  // The header of an object-table kind: a reference, or the inline header's
  // bits above the flag.
  struct Header {
    bool is_reference;
    std::uint32_t value;
  };
  Result<Header> object_header(std::string_view what) {
    const std::uint32_t header = OSTREL_TRY(u29(what));
    if ((header & 1) == 0) {
      const std::uint32_t index = header >> 1;
      if (index >= r.object_count_)
        return failure(Error::Kind::BadReference,
                    fmt::format("object reference {} with {} objects read", index, r.object_count_));
      return Header{true, index};
    }
    return Header{false, header >> 1};
  }
  // What a reference to table entry `index` reads as.
  ValueRef referenced(std::uint32_t index) {
    const auto& leaves = r.object_leaves_;
    const auto at = std::lower_bound(leaves.begin(), leaves.end(), index,
                                     [](const auto& entry, std::uint32_t i) { return entry.first < i; });
    if (at != leaves.end() && at->first == index) return at->second;
    return make(Amf3ObjectReference{index});
  }
  // A new table entry: the node itself for a leaf, an id for the rest.
  ObjectId add_object(ValueRef leaf = nullptr) {
    const ObjectId id = r.object_count_++;
    if (leaf) r.object_leaves_.emplace_back(id, std::move(leaf));
    return id;
  }

  template <class T, class Read>
  Result<ValueRef> number_vector(Read read_one) {
    const Header h = OSTREL_TRY(object_header("a vector header"));
    if (h.is_reference) return referenced(h.value);
    const bool fixed = OSTREL_TRY(u8("a vector's fixed flag")) != 0;
    OSTREL_TRY(check_count(h.value, sizeof(typename decltype(T::values)::value_type), "a vector"));
    T vec;
    vec.fixed = fixed;
    vec.values.resize(h.value);  // backed by the bytes, checked above
    for (auto& v : vec.values) v = OSTREL_TRY(read_one());
    ValueRef node = make(std::move(vec));
    add_object(node);
    return node;
  }

  Result<ClassRef> traits(std::uint32_t header) {
    // `header` holds the bits above the object flag: bit 0 clear is a trait reference.
    if ((header & 1) == 0) {
      const std::uint32_t index = header >> 1;
      if (index >= r.traits_.size())
        return failure(Error::Kind::BadReference,
                    fmt::format("trait reference {} with {} traits read", index, r.traits_.size()));
      return r.traits_[index];
    }
    ClassDefinition def;
    def.externalizable = (header & 2) != 0;
    def.dynamic = (header & 4) != 0;
    const std::uint32_t count = header >> 3;
    def.name = OSTREL_TRY(amf3_string());
    OSTREL_TRY(check_count(count, 1, "a class definition"));
    reserve_ahead(def.static_properties, count);
    for (std::uint32_t i = 0; i < count; ++i) def.static_properties.push_back(OSTREL_TRY(amf3_string()));
    auto ref = std::make_shared<const ClassDefinition>(std::move(def));
    r.traits_.push_back(ref);
    return ref;
  }

  // Name/value pairs up to the empty name. Room is made ahead for as many
  // pairs as the last run held (objects in a row tend to look alike); that
  // count was backed by bytes read, and is capped like a declared one.
  Result<void> amf3_pairs(std::vector<Element>& out) {
    out.reserve(out.size() + std::min<std::size_t>(r.last_pair_count_, kMostReservedAhead));
    const std::size_t first = out.size();
    for (;;) {
      // The name is copied once, from its table entry into its element.
      const Reader::TableString* name = OSTREL_TRY(amf3_table_string());
      if (!name) {
        r.last_pair_count_ = static_cast<std::uint32_t>(out.size() - first);
        return {};
      }
      // The entry's place: reading the value may add entries, which moves them.
      const std::size_t entry = static_cast<std::size_t>(name - r.strings_.data());
      ValueRef value = OSTREL_TRY(amf3_value());
      out.emplace_back(r.strings_[entry].text, std::move(value));
    }
  }

  Result<ValueRef> amf3_value() {
    DepthGuard depth(r.depth_, kMaxDepth);
    if (!depth.ok()) return failure(Error::Kind::TooDeep, fmt::format("values nest deeper than {}", kMaxDepth));
    const std::uint8_t marker = OSTREL_TRY(u8("a type marker"));
    switch (marker) {
      case amf3::kUndefined: return constant(kUndefinedNode);
      case amf3::kNull: return constant(kNullNode);
      case amf3::kFalse: return constant(kFalseNode);
      case amf3::kTrue: return constant(kTrueNode);
      case amf3::kInteger: {
        const std::uint32_t raw = OSTREL_TRY(u29("an integer"));
        // Sign-extend the 29 bits.
        return leaf(Integer{static_cast<std::int32_t>(raw << 3) >> 3});
      }
      case amf3::kDouble: return leaf(Number{OSTREL_TRY(f64("a number"))});
      case amf3::kString: return amf3_string_value();
      case amf3::kXmlDocument:
      case amf3::kXml: {
        const Header h = OSTREL_TRY(object_header("an XML header"));
        if (h.is_reference) return referenced(h.value);
        ValueRef node = make(Xml{OSTREL_TRY(text(h.value, "an XML text")), marker == amf3::kXml});
        add_object(node);
        return node;
      }
      case amf3::kDate: {
        const Header h = OSTREL_TRY(object_header("a date header"));
        if (h.is_reference) return referenced(h.value);
        ValueRef node = make(Date{OSTREL_TRY(f64("a date")), std::nullopt});
        add_object(node);
        return node;
      }
      case amf3::kArray: {
        const Header h = OSTREL_TRY(object_header("an array header"));
        if (h.is_reference) return referenced(h.value);
        EcmaArray array;
        array.id = add_object();
        OSTREL_TRY(amf3_pairs(array.elements));
        OSTREL_TRY(check_count(h.value, 1, "an array"));
        reserve_ahead(array.dense, h.value);
        for (std::uint32_t i = 0; i < h.value; ++i) array.dense.push_back(OSTREL_TRY(amf3_value()));
        array.length = h.value;
        return node(std::move(array));
      }
      case amf3::kObject: {
        const Header h = OSTREL_TRY(object_header("an object header"));
        if (h.is_reference) return referenced(h.value);
        // Filled in place, the node made first.
        ValueRef made = node(Object{});
        Object& object = *made->as<Object>();
        object.id = add_object();
        object.class_def = OSTREL_TRY(traits(h.value));
        if (object.class_def->externalizable)
          return failure(Error::Kind::Unsupported,
                      fmt::format("externalizable class \"{}\" cannot be read", object.class_def->name));
        const std::size_t sealed = object.class_def->static_properties.size();
        OSTREL_TRY(check_count(sealed, 1, "an object"));
        reserve_ahead(object.elements, sealed);
        for (std::size_t i = 0; i < sealed; ++i) {
          ValueRef value = OSTREL_TRY(amf3_value());
          object.elements.emplace_back(object.class_def->static_properties[i], std::move(value));
        }
        if (object.class_def->dynamic) OSTREL_TRY(amf3_pairs(object.elements));
        return made;
      }
      case amf3::kByteArray: {
        const Header h = OSTREL_TRY(object_header("a byte array header"));
        if (h.is_reference) return referenced(h.value);
        auto bytes = OSTREL_TRY(take(h.value, "a byte array"));
        ValueRef node = make(ByteArray{{bytes.begin(), bytes.end()}});
        add_object(node);
        return node;
      }
      case amf3::kVectorInt:
        return number_vector<VectorInt>([&]() -> Result<std::int32_t> {
          return static_cast<std::int32_t>(OSTREL_TRY(u32("a vector")));
        });
      case amf3::kVectorUInt:
        return number_vector<VectorUInt>([&]() { return u32("a vector"); });
      case amf3::kVectorDouble:
        return number_vector<VectorDouble>([&]() { return f64("a vector"); });
      case amf3::kVectorObject: {
        const Header h = OSTREL_TRY(object_header("a vector header"));
        if (h.is_reference) return referenced(h.value);
        VectorObject vec;
        vec.id = add_object();
        vec.fixed = OSTREL_TRY(u8("a vector's fixed flag")) != 0;
        vec.type_name = OSTREL_TRY(amf3_string());
        OSTREL_TRY(check_count(h.value, 1, "a vector"));
        reserve_ahead(vec.values, h.value);
        for (std::uint32_t i = 0; i < h.value; ++i) vec.values.push_back(OSTREL_TRY(amf3_value()));
        return node(std::move(vec));
      }
      case amf3::kDictionary: {
        const Header h = OSTREL_TRY(object_header("a dictionary header"));
        if (h.is_reference) return referenced(h.value);
        Dictionary dict;
        dict.id = add_object();
        dict.weak_keys = OSTREL_TRY(u8("a dictionary's weak-keys flag")) != 0;
        OSTREL_TRY(check_count(h.value, 2, "a dictionary"));
        reserve_ahead(dict.pairs, h.value);
        for (std::uint32_t i = 0; i < h.value; ++i) {
          ValueRef key = OSTREL_TRY(amf3_value());
          ValueRef value = OSTREL_TRY(amf3_value());
          dict.pairs.emplace_back(std::move(key), std::move(value));
        }
        return node(std::move(dict));
      }
      default:
        return failure(Error::Kind::BadMarker, fmt::format("AMF3 marker {:#04x}", marker));
    }
  }
};

Result<ValueRef> Reader::read(Version version) {
  ReaderImpl impl{*this};
  return version == Version::Amf0 ? impl.amf0_value() : impl.amf3_value();
}

Result<std::string> Reader::read_amf3_string() { return ReaderImpl{*this}.amf3_string(); }
Result<std::string> Reader::read_amf0_name() { return ReaderImpl{*this}.amf0_name(); }
Result<std::uint8_t> Reader::read_u8() { return ReaderImpl{*this}.u8("a byte"); }

void Reader::reset() {
  amf0_objects_ = 0;
  strings_.clear();
  object_count_ = 0;
  object_leaves_.clear();
  traits_.clear();
}

Result<ValueRef> decode(std::span<const std::uint8_t> bytes, Version version) {
  Reader reader(bytes);
  ValueRef value = OSTREL_TRY(reader.read(version));
  if (!reader.at_end())
    return std::unexpected(
        Error{Error::Kind::TooLarge, fmt::format("{} bytes follow the value", reader.remaining())});
  return value;
}

}  // namespace kestrune::amf
