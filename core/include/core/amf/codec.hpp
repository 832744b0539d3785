#pragma once
// AMF0 and AMF3 readers and writers over the value tree of value.hpp.
//
// Input is untrusted: readers bound nesting at kMaxDepth, check every length,
// count and reference against the bytes left and their tables before using
// it, reserve no more than a few entries from a declared count, and read
// malformed UTF-8 with U+FFFD in place of each bad sequence. A failure is an
// Error value.
//
// Reference tables (strings, objects, traits of AMF3; objects of AMF0) live
// in the Reader or Writer: a caller that wants one set per top-level value
// calls reset() between values (the free functions do this).
//
// What a reader gives is read, not changed in place: it shares the nodes
// that carry no identity (undefined, null, the booleans, one node per AMF3
// string-table entry), and places its nodes in shared blocks (numbers and
// integers in blocks that must never come to hold a handle, the nodes that
// hold handles in one block per depth) that a handle stored into the tree
// could make keep themselves alive.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "base/result.hpp"
#include "core/amf/value.hpp"

namespace kestrune::amf {

enum class Version : std::uint8_t { Amf0 = 0, Amf3 = 3 };

inline constexpr std::uint32_t kMaxDepth = 256;

struct Error {
  enum class Kind : std::uint8_t {
    Truncated,      // fewer bytes than a field or a declared length needs
    BadMarker,      // a type marker that is unknown or not allowed here
    BadReference,   // a reference past its table, or to nothing written
    TooDeep,        // nesting past kMaxDepth
    TooLarge,       // a count or length the format cannot hold or the bytes cannot back
    Unsupported,    // externalizable objects, which only their class can read or write
    BadEnvelope,    // a remoting packet or shared-object document that does not parse
  };
  Kind kind;
  std::string message;
};
template <class T>
using Result = base::Result<T, Error>;

inline std::unexpected<Error> failure(Error::Kind kind, std::string message) {
  return std::unexpected(Error{kind, std::move(message)});
}

// One level of nesting, held while a value's members are read or written;
// refused (ok false) at the limit.
class DepthGuard {
public:
  DepthGuard(std::uint32_t& depth, std::uint32_t limit) : depth_(depth), ok_(depth < limit) {
    if (ok_) ++depth_;
  }
  ~DepthGuard() {
    if (ok_) --depth_;
  }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool ok() const { return ok_; }

private:
  std::uint32_t& depth_;
  bool ok_;
};

class NodeBlock;

class Reader {
public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  Result<ValueRef> read(Version version);
  Result<ValueRef> read_amf0() { return read(Version::Amf0); }
  Result<ValueRef> read_amf3() { return read(Version::Amf3); }
  // An AMF3 string (a shared-object element name), through the string table.
  Result<std::string> read_amf3_string();
  // An AMF0 name: 16-bit length, UTF-8.
  Result<std::string> read_amf0_name();
  Result<std::uint8_t> read_u8();

  // Forgets every reference table.
  void reset();
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool at_end() const { return pos_ == bytes_.size(); }

private:
  friend struct ReaderImpl;
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::uint32_t depth_ = 0;
  // AMF0: complex values in the order met (their index is their id).
  std::uint32_t amf0_objects_ = 0;
  // AMF3 tables. Of the object table only the leaves are kept, by index
  // ascending (a reference to one reads as its node); a reference to any
  // other entry, an id-carrying kind, reads as Amf3ObjectReference.
  struct TableString {
    std::string text;
    ValueRef node;  // made when the string is first read as a value
  };
  std::vector<TableString> strings_;
  std::uint32_t object_count_ = 0;
  std::vector<std::pair<std::uint32_t, ValueRef>> object_leaves_;
  std::vector<ClassRef> traits_;
  // Undefined, null, false and true: nodes without identity, made once and
  // shared by every place that reads them.
  std::array<ValueRef, 4> constants_;
  // The pairs of the last dynamic run read: room made ahead for the next.
  std::uint32_t last_pair_count_ = 0;
  // The block that number and integer nodes are placed in (read.cpp).
  std::shared_ptr<NodeBlock> leaves_;
  // The blocks that nodes holding handles are placed in, by depth (read.cpp).
  std::vector<std::shared_ptr<NodeBlock>> nodes_;
};

// The nodes written stay in the tables by address until reset(): they must
// outlive the writer or its next reset.
class Writer {
public:
  Result<void> write(const Value& value, Version version);
  Result<void> write_amf0(const Value& value) { return write(value, Version::Amf0); }
  Result<void> write_amf3(const Value& value) { return write(value, Version::Amf3); }
  Result<void> write_amf3_string(std::string_view text);
  Result<void> write_amf0_name(std::string_view text);
  void write_u8(std::uint8_t byte) { *room(1) = byte; }

  // ----- AMF3 written piece by piece -----
  // For a caller that writes straight from values of its own rather than
  // from a tree. The pieces share the tables of write(), so nodes written
  // with write() may sit among them. The caller keeps the order write()
  // follows (an object: its traits, its sealed values, its pairs and their
  // end; an array: its dense count, its pairs and their end, its dense
  // values; a vector: its count, fixed flag, type name and values), holds a
  // Level for every value it writes, and tells each repeat of an object-table
  // kind apart itself.
  class Level : public DepthGuard {
  public:
    explicit Level(Writer& writer) : DepthGuard(writer.depth_, kMaxDepth) {}
    // Refused (ok() false) past kMaxDepth, as write() refuses the value.
    Result<void> check() const;
  };
  void write_amf3_undefined();
  void write_amf3_null();
  void write_amf3_bool(bool value);
  // Within the 29-bit range as an integer, else as a double.
  void write_amf3_integer(std::int32_t value);
  void write_amf3_double(double value);
  // A string value: its marker, then the string through the string table.
  Result<void> write_amf3_string_value(std::string_view text);
  // The marker of an Object, EcmaArray, VectorObject or Dictionary, and the
  // index in the object table the value takes.
  std::uint32_t begin_amf3_entry(Kind kind);
  // A value of that kind written before, by its index.
  void write_amf3_repeat(Kind kind, std::uint32_t index);
  // Lets Amf3ObjectReference{id} in nodes written later name the entry at
  // `index`.
  void name_amf3_entry(ObjectId id, std::uint32_t index);
  Result<void> write_amf3_traits(const ClassRef& class_def);
  // The count of an array's dense part, a vector or a dictionary, with the
  // inline flag.
  Result<void> write_amf3_count(std::size_t count, std::string_view what);
  // The name of the pair at `place` of an object's or array's pairs (an
  // empty name cannot be written: leave its pair out, keep its place); its
  // index in the string table.
  Result<std::uint32_t> write_amf3_pair_name(std::size_t place, std::string_view name);
  // A string (not empty) written before, by its index in the string table.
  void write_amf3_string_reference(std::uint32_t index);
  void end_amf3_pairs() { write_u8(0x01); }

  // Forgets every reference table.
  void reset();
  std::span<const std::uint8_t> bytes() const { return {out_.data(), used_}; }
  std::vector<std::uint8_t> take();

private:
  friend struct WriterImpl;
  // The next `n` bytes of the output, to be written.
  std::uint8_t* room(std::size_t n) {
    if (out_.size() - used_ < n) [[unlikely]]
      grow(n);
    std::uint8_t* at = out_.data() + used_;
    used_ += n;
    return at;
  }
  void grow(std::size_t n);
  // Written bytes are the first used_; the rest is room made ahead.
  std::vector<std::uint8_t> out_;
  std::size_t used_ = 0;
  std::uint32_t depth_ = 0;
  // AMF0: the nodes written as complex values, and the ids they carried.
  absl::flat_hash_map<const Value*, std::uint16_t> amf0_nodes_;
  absl::flat_hash_map<ObjectId, std::uint16_t> amf0_ids_;
  std::uint32_t amf0_count_ = 0;
  // AMF3 tables.
  absl::flat_hash_map<std::string, std::uint32_t> strings_;
  absl::flat_hash_map<const Value*, std::uint32_t> objects_;
  absl::flat_hash_map<ObjectId, std::uint32_t> object_ids_;
  std::uint32_t object_count_ = 0;
  absl::flat_hash_map<const ClassDefinition*, std::uint32_t> trait_ptrs_;
  absl::flat_hash_map<std::string, std::uint32_t> trait_keys_;
  // The definition written last and its index: a run of objects of one
  // class asks for it again and again.
  const ClassDefinition* last_trait_ = nullptr;
  std::uint32_t last_trait_index_ = 0;
  // The names of the last dynamic run by their place, with their indices in
  // the string table.
  std::vector<std::pair<std::string, std::uint32_t>> recent_pair_names_;
};

// One top-level value with fresh tables; the whole input must be consumed.
Result<ValueRef> decode(std::span<const std::uint8_t> bytes, Version version);
Result<std::vector<std::uint8_t>> encode(const Value& value, Version version);

}  // namespace kestrune::amf
