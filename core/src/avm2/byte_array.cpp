// ByteArray objects: creation, the storage they own and its operations.
#include "core/avm2/byte_array.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"

namespace kestrune::avm2 {

namespace {

constexpr std::size_t kDomainMemoryLength = 1024;

}  // namespace

// Grows only, with zeros in the new part, and a refusal leaves the bytes as they were. An end past
// kMaxEnd is a Range error even when the cap is lower, because that test comes first.
StorageOutcome ByteArrayStorage::grow_to(std::uint64_t end, const StorageGrowth& growth) {
  if (end > kMaxEnd) return StorageOutcome::Range;
  // This comes before the cap and the budget, so a write inside the present bytes is not refused
  // by either.
  if (end <= bytes.size()) return StorageOutcome::Ok;
  const std::uint64_t extra = end - bytes.size();
  if (end > growth.cap) return StorageOutcome::OutOfMemory;
  // Only the added bytes are asked for: growing from 60 to 100 reserves 40. With a null mc no
  // reservation is made.
  if (growth.mc && !growth.mc->reserve(static_cast<std::size_t>(extra))) return StorageOutcome::OutOfMemory;
  try {
    bytes.resize(static_cast<std::size_t>(end), 0);
  } catch (const std::bad_alloc&) {
    return StorageOutcome::OutOfMemory;
  }
  return StorageOutcome::Ok;
}

StorageOutcome ByteArrayStorage::set_length(std::uint64_t new_length, const StorageGrowth& growth) {
  if (new_length > bytes.size()) {
    if (const StorageOutcome grown = grow_to(new_length, growth); grown != StorageOutcome::Ok) return grown;
  } else {
    bytes.resize(static_cast<std::size_t>(new_length));
  }
  // A cut pulls the position back to the new end: position 10 with a new length of 4 becomes 4.
  // Growth leaves a position inside the bytes alone.
  position = std::min<std::uint64_t>(position, new_length);
  return StorageOutcome::Ok;
}

void ByteArrayStorage::clear() {
  // Swapping with an empty vector gives the memory back, while bytes.clear() would keep the
  // capacity.
  std::vector<std::uint8_t>().swap(bytes);
  position = 0;
}

// Hands out a view into the bytes rather than a copy, so it holds only until they are next resized
// or cleared. On EndOfFile neither the position nor the view changes.
StorageOutcome ByteArrayStorage::read(std::uint32_t n, std::span<const std::uint8_t>& out) {
  // The position may lie past the end; testing that first keeps the unsigned subtraction from
  // wrapping to a huge count.
  if (position > bytes.size() || bytes.size() - position < n) return StorageOutcome::EndOfFile;
  out = std::span<const std::uint8_t>(bytes).subspan(position, n);
  position += n;
  return StorageOutcome::Ok;
}

namespace byte_array {

// Joins up to eight bytes into one number, most significant byte first in the loop's order. Bytes
// 01 02 give 0x0102 = 258 as big endian and 0x0201 = 513 as little endian.
std::uint64_t load_uint(std::span<const std::uint8_t> bytes, Endian endian) {
  std::uint64_t value = 0;
  if (endian == Endian::Big) {
    for (std::uint8_t b : bytes) value = value << 8 | b;
  } else {
    for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
  }
  return value;
}

// The width is the span's length, and higher bits of the value are dropped. For 0x0102 in two
// bytes, round 0 takes the low byte 02 and puts it at index 1 for big endian, at index 0 for
// little.
void store_uint(std::uint64_t value, std::span<std::uint8_t> out, Endian endian) {
  const std::size_t width = out.size();
  for (std::size_t i = 0; i < width; ++i)
    out[endian == Endian::Big ? width - 1 - i : i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace byte_array

StorageOutcome ByteArrayStorage::read_uint(std::uint32_t width, std::uint64_t& out) {
  std::span<const std::uint8_t> data;
  if (const StorageOutcome read_ok = read(width, data); read_ok != StorageOutcome::Ok) return read_ok;
  out = byte_array::load_uint(data, endian);
  return StorageOutcome::Ok;
}

// Overwrites from the position and grows only for what passes the end. If the position is already
// past the end, grow_to fills the gap with zeros.
StorageOutcome ByteArrayStorage::write_bytes(std::span<const std::uint8_t> data, const StorageGrowth& growth) {
  const std::uint64_t end = std::uint64_t{position} + data.size();
  if (const StorageOutcome grown = grow_to(end, growth); grown != StorageOutcome::Ok) return grown;
  if (!data.empty()) std::memmove(bytes.data() + position, data.data(), data.size());
  position = static_cast<std::uint32_t>(end);
  return StorageOutcome::Ok;
}

// The width must be at most 8, the size of the local buffer.
StorageOutcome ByteArrayStorage::write_uint(std::uint64_t value, std::uint32_t width, const StorageGrowth& growth) {
  std::uint8_t data[8];
  byte_array::store_uint(value, std::span(data, width), endian);
  return write_bytes(std::span<const std::uint8_t>(data, width), growth);
}

StorageOutcome ByteArrayStorage::write_utf(std::span<const std::uint8_t> utf8, const StorageGrowth& growth) {
  // The length goes in front as two bytes, so 65535 is the longest text that can be told.
  if (utf8.size() > 0xFFFF) return StorageOutcome::Range;
  // The whole end is checked first, so that a refusal leaves no prefix.
  const std::uint64_t end = std::uint64_t{position} + 2 + utf8.size();
  if (const StorageOutcome grown = grow_to(end, growth); grown != StorageOutcome::Ok) return grown;
  (void)write_uint(utf8.size(), 2, growth);
  return write_bytes(utf8, growth);
}

// The source range must exist already, while the destination may reach past the end: with 8 bytes,
// copying 6 from 0 to 4 grows the storage to 10. The position is not used or moved.
StorageOutcome ByteArrayStorage::copy_within(std::uint64_t source, std::uint64_t count, std::uint64_t destination,
                                             const StorageGrowth& growth) {
  if (source + count > bytes.size()) return StorageOutcome::EndOfFile;
  if (destination + count > kMaxEnd) return StorageOutcome::Range;
  if (const StorageOutcome grown = grow_to(destination + count, growth); grown != StorageOutcome::Ok) return grown;
  // The pointers are formed after the growth, which may move the buffer, and memmove allows the
  // two ranges to overlap.
  if (count > 0) std::memmove(bytes.data() + destination, bytes.data() + source, static_cast<std::size_t>(count));
  return StorageOutcome::Ok;
}

void ByteArrayObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  storage_.trace(tracer);
}

ByteArrayObject ByteArrayObject::make(Context& cx, gc::Gc<ClassObjectData> class_object,
                                      std::vector<std::uint8_t> bytes) {
  ByteArrayStorage storage;
  storage.bytes = std::move(bytes);
  storage.object_encoding = cx.avm2.default_object_encoding;
  return ByteArrayObject(ScriptObject::instance_record<ByteArrayObjectData>(cx.mc, class_object, std::move(storage)));
}

ByteArrayObject ByteArrayObject::new_domain_memory(Context& cx) {
  return make(cx, cx.avm2.classes().byte_array.ptr, std::vector<std::uint8_t>(kDomainMemoryLength, 0));
}

std::optional<gc::Gc<ByteArrayObjectData>> ByteArrayObject::as_bytearray(Object object) {
  auto byte_array = from(object);
  if (!byte_array) return std::nullopt;
  return byte_array->ptr;
}

namespace byte_array {

StorageGrowth growth(Context& cx) { return StorageGrowth{.cap = cx.avm2.byte_array_cap, .mc = &cx.mc}; }

// Meant for failed outcomes: Ok shares the out-of-memory answer only so that the switch covers
// each value.
Error make_error_2006_or_2030(Context& cx, StorageOutcome outcome) {
  switch (outcome) {
    case StorageOutcome::EndOfFile: return error::make_error(cx, ErrorId::EndOfFileEncountered);
    case StorageOutcome::Range: return error::make_error(cx, ErrorId::IndexOutOfBounds);
    case StorageOutcome::OutOfMemory:
    case StorageOutcome::Ok: break;
  }
  return error::make_error(cx, ErrorId::OutOfMemory);
}

Value get_index(ByteArrayObject array, std::uint32_t index) {
  const auto storage = array->storage().borrow();
  if (index >= storage->bytes.size()) return Value();
  return Value(static_cast<std::int32_t>(storage->bytes[index]));
}

bool has_index(ByteArrayObject array, std::uint32_t index) {
  return index < array->storage().borrow()->bytes.size();
}

Result<void> set_index(Context& cx, ByteArrayObject array, std::uint32_t index, Value value) {
  // The conversion may run script code: no borrow is held across it.
  const std::uint32_t bits = value.is_integer() ? static_cast<std::uint32_t>(value.as_integer())
                                                : OSTREL_TRY(value.coerce_to_u32(cx));
  auto storage = array->storage().borrow_mut(cx.mc, array.ptr);
  // The length is looked at after the conversion, since script run by it may have resized the
  // array.
  if (index >= storage->bytes.size()) {
    // The growth of an index store leaves the position where it was.
    const std::uint32_t position = storage->position;
    // Index 5 in an array of 3 bytes makes the length 6, with zeros at 3 and 4. The sum is made in
    // 64 bits, so the highest index does not wrap to length 0.
    OSTREL_TRY(check(cx, storage->set_length(std::uint64_t{index} + 1, growth(cx))));
    storage->position = position;
  }
  // Only the low eight bits are kept: 257 stores 1 and -1 stores 255.
  storage->bytes[index] = static_cast<std::uint8_t>(bits);
  return {};
}

}  // namespace byte_array

}  // namespace kestrune::avm2
