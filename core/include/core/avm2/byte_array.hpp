#pragma once
// flash.utils.ByteArray objects: a script object owning a growable byte
// buffer with a read/write position, a byte order and the AMF version its
// object reads and writes use. Domains address one of them as their memory.
//
// The storage knows nothing of the VM: its operations answer with an
// outcome that the natives turn into the script's error (end of file
// #2030, out of range #2006, out of memory #1000). A refused operation
// changes nothing.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"

#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

enum class Endian : std::uint8_t { Big, Little };

enum class StorageOutcome : std::uint8_t { Ok, EndOfFile, Range, OutOfMemory };

namespace byte_array {
// The unsigned number the bytes (at most 8) hold in that order, and back.
std::uint64_t load_uint(std::span<const std::uint8_t> bytes, Endian endian);
void store_uint(std::uint64_t value, std::span<std::uint8_t> out, Endian endian);
}  // namespace byte_array

// Who may refuse a longer buffer: the per-array cap and, inside a player,
// the arena's memory budget.
struct StorageGrowth {
  std::size_t cap = std::size_t{1} << 30;
  gc::Mutation* mc = nullptr;
};

struct ByteArrayStorage {
  // Lengths and positions are 32-bit: a buffer never ends past this index.
  static constexpr std::uint64_t kMaxEnd = 0xFFFF'FFFFu;

  std::vector<std::uint8_t> bytes;
  // The next read or write offset; it may lie beyond the length.
  std::uint32_t position = 0;
  Endian endian = Endian::Big;
  // 0 AMF0, 3 AMF3.
  std::uint8_t object_encoding = 3;

  std::uint32_t length() const { return static_cast<std::uint32_t>(bytes.size()); }
  // Bytes between the position and the end, 0 when the position lies beyond.
  std::uint32_t bytes_available() const { return position < length() ? length() - position : 0; }

  // A new length: growth zero-fills; the position becomes at most the length.
  StorageOutcome set_length(std::uint64_t length, const StorageGrowth& growth);
  // Length and position 0, the buffer's memory given back.
  void clear();

  // The n bytes at the position, which moves past them; end of file (and
  // nothing moved) when fewer are available.
  StorageOutcome read(std::uint32_t n, std::span<const std::uint8_t>& out);
  // An unsigned number of `width` bytes (1 to 8) in the storage's order.
  StorageOutcome read_uint(std::uint32_t width, std::uint64_t& out);
  // Writes at the position (growing, zero-filled), which moves past them;
  // out of range when the end would pass 2^32 - 1.
  StorageOutcome write_bytes(std::span<const std::uint8_t> data, const StorageGrowth& growth);
  StorageOutcome write_uint(std::uint64_t value, std::uint32_t width, const StorageGrowth& growth);
  // A 16-bit length in the storage's order, then the bytes; out of range
  // for more than 65,535 bytes or an end past the limit, checked before
  // anything is written.
  StorageOutcome write_utf(std::span<const std::uint8_t> utf8, const StorageGrowth& growth);
  // Copies `count` bytes at `source` to `destination` within this buffer,
  // as a memory move, growing to destination + count; the position stays.
  StorageOutcome copy_within(std::uint64_t source, std::uint64_t count, std::uint64_t destination,
                             const StorageGrowth& growth);

  void trace(gc::Tracer& tracer) const { tracer.count_external(bytes.capacity()); }

private:
  StorageOutcome grow_to(std::uint64_t end, const StorageGrowth& growth);
};

// The whole-buffer codecs of compress and uncompress.
enum class Compression : std::uint8_t { Zlib, Deflate, Lzma };

// The compressed form of `bytes` (zlib and raw deflate at level 9, the
// .lzma format), or the codec's error text.
base::Result<std::vector<std::uint8_t>, std::string> compress_bytes(std::span<const std::uint8_t> bytes,
                                                                     Compression algorithm);
// The decompressed bytes, decoded in chunks: a result longer than `cap`
// bytes is an error as soon as it passes it, so that a small bomb fails
// early; so is data that is no complete stream.
base::Result<std::vector<std::uint8_t>, std::string> decompress_bytes(std::span<const std::uint8_t> bytes,
                                                                       Compression algorithm, std::size_t cap);

class ByteArrayObjectData final : public ObjectBase {
public:
  ByteArrayObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto,
                      ByteArrayStorage storage)
      : ObjectBase(cls, vtable, proto), storage_(std::move(storage)) {}
  void trace(gc::Tracer& tracer) const override;
  const BorrowCell<ByteArrayStorage>& storage() const { return storage_; }

private:
  BorrowCell<ByteArrayStorage> storage_;
};

class ByteArrayObject : public TypedObject<ObjectKind::ByteArrayObject, ByteArrayObjectData, ByteArrayObject> {
public:
  using TypedObject::TypedObject;
  // An instance of ByteArray or a subclass holding `bytes`, position 0,
  // big-endian, the player's default object encoding.
  static ByteArrayObject make(Context& cx, gc::Gc<ClassObjectData> class_object, std::vector<std::uint8_t> bytes);
  // The memory a domain starts with: 1,024 zero bytes of the ByteArray
  // class, position 0, big-endian, the player's default object encoding.
  static ByteArrayObject new_domain_memory(Context& cx);
  // The storage of a ByteArray object; none for any other kind.
  static std::optional<gc::Gc<ByteArrayObjectData>> as_bytearray(Object object);
};

namespace byte_array {

// What may refuse this context's arrays a longer buffer.
StorageGrowth growth(Context& cx);
// The script's error of a refused storage operation (not for Ok).
[[gnu::cold]] Error make_error_2006_or_2030(Context& cx, StorageOutcome outcome);
// Turns an outcome into a result.
inline Result<void> check(Context& cx, StorageOutcome outcome) {
  if (outcome == StorageOutcome::Ok) return {};
  return std::unexpected(make_error_2006_or_2030(cx, outcome));
}

// Index access by the object kind: the byte, undefined beyond the length.
Value get_index(ByteArrayObject array, std::uint32_t index);
bool has_index(ByteArrayObject array, std::uint32_t index);
// Stores the low 8 bits of an integer or of the value's uint conversion
// (its error returned, nothing stored), growing to index + 1; the position
// does not move.
Result<void> set_index(Context& cx, ByteArrayObject array, std::uint32_t index, Value value);

// A block of bytes as text by its byte-order mark: EF BB BF (dropped) or
// none is lenient UTF-8; FF FE and FE FF are UTF-16 units, little- and
// big-endian, kept as they are, an odd last byte ignored. Zero bytes stay.
AvmString text_from_bytes(gc::Mutation& mc, std::span<const std::uint8_t> bytes);
// Text read by readUTF and readUTFBytes: a leading EF BB BF dropped, cut at
// the first zero byte, lenient UTF-8.
AvmString utf_text(gc::Mutation& mc, std::span<const std::uint8_t> bytes);

}  // namespace byte_array

}  // namespace kestrune::avm2
