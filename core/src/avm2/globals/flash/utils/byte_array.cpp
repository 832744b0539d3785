// Natives of flash.utils::ByteArray: the instance allocator, length and
// position, the byte order and object encoding, numbers and byte ranges.
#include "core/avm2/globals/byte_array.hpp"

#include <bit>
#include <cstring>

#include "base/log.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "avm2/globals/flash/utils/byte_array_support.hpp"
#include "core/avm2/player_services.hpp"
#include "core/library/movie_library.hpp"

namespace kestrune::avm2::globals::flash::utils::byte_array {

namespace {

using avm2::byte_array::check;
using avm2::byte_array::growth;

Error not_accepted(Context& cx, std::string_view name) {
  const error_messages::ErrorArg args[] = {name};
  return error::make_error_with(cx, ErrorId::ParameterNotAccepted, args);
}

// Takes width bytes as one unsigned integer. Sign and floating-point meaning are added later by
// number_value, and a failed read comes back as the error that check makes of it.
Result<std::uint64_t> read_uint(Context& cx, Value receiver, std::uint32_t width) {
  const ByteArrayObject array = self(receiver);
  std::uint64_t value = 0;
  OSTREL_TRY(check(cx, storage_mut(cx, array)->read_uint(width, value)));
  return value;
}

// The common path of the numeric read natives: width_of gives the byte count and number_value
// turns the raw bits into a script value. A single byte 0xFF, for example, becomes -1 as Byte and
// 255 as UnsignedByte.
Result<Value> read_number(Context& cx, Value receiver, NumberForm form) {
  return number_value(form, OSTREL_TRY(read_uint(cx, receiver, width_of(form))));
}

Result<Value> write_number(Context& cx, Value receiver, NumberForm form, const Value& value) {
  // Conversion comes before the storage is borrowed, because coercing an object may run script
  // that uses this same array. A failed conversion returns here with nothing written.
  const std::uint64_t bits = OSTREL_TRY(number_bits(cx, form, value));
  const ByteArrayObject array = self(receiver);
  OSTREL_TRY(check(cx, storage_mut(cx, array)->write_uint(bits, width_of(form), growth(cx))));
  return Value();
}

// The ByteArray argument of readBytes and writeBytes.
Result<ByteArrayObject> bytes_argument(Context& cx, const Value& value) {
  // A value that is neither null nor a ByteArray, such as a number or a plain object, gets the
  // same null-parameter error below.
  if (value.is_null_or_undefined()) return std::unexpected(null_parameter(cx, "bytes"));
  auto array = value.object() ? ByteArrayObject::from(*value.object()) : std::nullopt;
  if (!array) return std::unexpected(null_parameter(cx, "bytes"));
  return *array;
}

// Gives null when the movie is gone, has no library or does not know the id, so the caller can go
// on to its next entry. The player is used unchecked: callers must make sure there is one, as
// bound_character does.
const Character* character_of(Context& cx, const std::weak_ptr<const SwfMovie>& movie, std::uint16_t id) {
  const auto locked = movie.lock();
  const MovieLibrary* library = locked ? cx.player->library().library_for_movie(locked) : nullptr;
  return library ? library->character_by_id(id) : nullptr;
}

// The character a class stands for, nearest class first: the binary data
// bound to it, else any other character SymbolClass gave it.
const Character* bound_character(Context& cx, gc::Gc<ClassObjectData> class_object) {
  // Without a player there is no library to search, so the class counts as unbound.
  if (!cx.player) return nullptr;
  const gc::Gc<Class> stop = cx.avm2.classes().byte_array->inner_class();
  // The walk stops before ByteArray itself, so a plain ByteArray never enters the loop. A binding
  // is inherited: if B extends A, A extends ByteArray and only A is bound, a new B gets A's
  // character.
  for (std::optional<gc::Gc<Class>> c = class_object->inner_class(); c && *c != stop; c = (*c)->super_class()) {
    // For each class this list is searched first, so it wins over class_symbols. An entry whose
    // character cannot be found does not end the search.
    for (const CharacterClass& entry : cx.avm2.movie_links.character_classes)
      if (entry.class_object.cast<ClassObjectData>()->inner_class() == *c)
        if (const Character* character = character_of(cx, entry.movie, entry.id)) return character;
    // The fallback for the same class, tried before the walk moves on to the superclass.
    for (const ClassSymbol& symbol : cx.avm2.movie_links.class_symbols)
      if (symbol.cls == *c)
        if (const Character* character = character_of(cx, symbol.movie, symbol.id)) return character;
  }
  return nullptr;
}

}  // namespace

// Makes the instance with its initial bytes: a copy of the bound binary data, or none when no
// character is bound or the character is of another kind.
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  std::vector<std::uint8_t> bytes;
  if (const Character* character = bound_character(cx, class_object)) {
    if (character->tag == CharacterTag::BinaryData) {
      const swf::Bytes data = character->binary_data;
      // The room is asked for before the copy, so a refusal returns the error with no bytes copied
      // and no object made.
      if (!cx.mc.reserve(data.size())) return std::unexpected(avm2::byte_array::make_error_2006_or_2030(
                                             cx, StorageOutcome::OutOfMemory));
      // The array gets bytes of its own, so later writes by script do not reach the character's
      // data.
      bytes.assign(data.begin(), data.end());
    } else {
      base::log::warn(kLogTarget, "The class {} is bound to a character that is no binary data; it starts empty",
                      class_object->inner_class()->name().to_qualified_name_text());
    }
  }
  return Object(ByteArrayObject::make(cx, class_object, std::move(bytes)));
}

Result<Value> get_length(Context&, Value receiver, std::span<const Value>) {
  // uint_value keeps a length of 2^31 or more positive by returning a Number instead of an int.
  return uint_value(self(receiver)->storage().borrow()->length());
}

Result<Value> set_length(Context& cx, Value receiver, std::span<const Value> args) {
  // Coerced before the storage is borrowed, since the conversion may run script.
  const std::uint32_t n = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
  const ByteArrayObject array = self(receiver);
  OSTREL_TRY(check(cx, storage_mut(cx, array)->set_length(n, growth(cx))));
  return Value();
}

Result<Value> get_position(Context&, Value receiver, std::span<const Value>) {
  return uint_value(self(receiver)->storage().borrow()->position);
}

Result<Value> set_position(Context& cx, Value receiver, std::span<const Value> args) {
  const std::uint32_t n = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
  const ByteArrayObject array = self(receiver);
  // The position is not clamped and the buffer does not grow here. A position of 10 in a 4-byte
  // array is kept, and readBytes into another array then fails with the end-of-file error.
  storage_mut(cx, array)->position = n;
  return Value();
}

Result<Value> get_bytes_available(Context&, Value receiver, std::span<const Value>) {
  return uint_value(self(receiver)->storage().borrow()->bytes_available());
}

Result<Value> get_endian(Context& cx, Value receiver, std::span<const Value>) {
  const bool big = self(receiver)->storage().borrow()->endian == Endian::Big;
  return Value(AvmString::new_utf8(cx.mc, big ? "bigEndian" : "littleEndian"));
}

Result<Value> set_endian(Context& cx, Value receiver, std::span<const Value> args) {
  const Value value = arg(args, 0);
  // Tested before the coercion, so that null gives the null-parameter error and not the one for an
  // unknown name.
  if (value.is_null_or_undefined()) return std::unexpected(null_parameter(cx, "endian"));
  const AvmString text = OSTREL_TRY(value.coerce_to_string(cx));
  Endian endian;
  // Only the two full names are taken. Any other text returns an error before the storage is
  // touched, so the old byte order stays.
  if (text.as_wstr() == wstr::WStr::from_latin1("bigEndian")) {
    endian = Endian::Big;
  } else if (text.as_wstr() == wstr::WStr::from_latin1("littleEndian")) {
    endian = Endian::Little;
  } else {
    return std::unexpected(not_accepted(cx, "endian"));
  }
  const ByteArrayObject array = self(receiver);
  storage_mut(cx, array)->endian = endian;
  return Value();
}

Result<Value> get_object_encoding(Context&, Value receiver, std::span<const Value>) {
  return Value(static_cast<std::int32_t>(self(receiver)->storage().borrow()->object_encoding));
}

Result<Value> set_object_encoding(Context& cx, Value receiver, std::span<const Value> args) {
  const std::uint32_t n = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
  // Other values are refused because readObject and writeObject treat everything but 3 as AMF0. An
  // argument of -1 coerces to 4294967295 and is refused too. The narrowing to one byte below is
  // therefore exact.
  if (n != 0 && n != 3) return std::unexpected(not_accepted(cx, "objectEncoding"));
  const ByteArrayObject array = self(receiver);
  storage_mut(cx, array)->object_encoding = static_cast<std::uint8_t>(n);
  return Value();
}

Result<Value> get_default_object_encoding(Context& cx, Value, std::span<const Value>) {
  return Value(static_cast<std::int32_t>(cx.avm2.default_object_encoding));
}

Result<Value> set_default_object_encoding(Context& cx, Value, std::span<const Value> args) {
  const std::uint32_t n = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
  // Unlike the setter of a single array, this one refuses no number: 0, 1 and 2 become 0, and 3 or
  // more becomes 3. An argument of -1 coerces to 4294967295 and so gives 3.
  cx.avm2.default_object_encoding = n > 2 ? 3 : 0;
  return Value();
}

Result<Value> clear(Context& cx, Value receiver, std::span<const Value>) {
  const ByteArrayObject array = self(receiver);
  storage_mut(cx, array)->clear();
  return Value();
}

// One byte, where any value but 0 reads as true. The read natives from here to read_double differ
// only in the form they pass on.
Result<Value> read_boolean(Context& cx, Value receiver, std::span<const Value>) {
  return read_number(cx, receiver, NumberForm::Boolean);
}

Result<Value> read_byte(Context& cx, Value receiver, std::span<const Value>) {
  return read_number(cx, receiver, NumberForm::Byte);
}

Result<Value> read_unsigned_byte(Context& cx, Value receiver, std::span<const Value>) {
  return read_number(cx, receiver, NumberForm::UnsignedByte);
}

// Two bytes, sign-extended: the bits 0xFFFE give -2 here and 65534 in read_unsigned_short.
Result<Value> read_short(Context& cx, Value receiver, std::span<const Value>) {
  return read_number(cx, receiver, NumberForm::Short);
}

Result<Value> read_unsigned_short(Context& cx, Value receiver, std::span<const Value>) {
  return read_number(cx, receiver, NumberForm::UnsignedShort);
}

Result<Value> read_int(Context& cx, Value receiver, std::span<const Value>) {
  return read_number(cx, receiver, NumberForm::Int);
}

// A result of 2^31 or more comes back as a Number, since it does not fit an int.
Result<Value> read_unsigned_int(Context& cx, Value receiver, std::span<const Value>) {
  return read_number(cx, receiver, NumberForm::UnsignedInt);
}

// The four bytes are taken as a single and widened to a double, which loses nothing.
Result<Value> read_float(Context& cx, Value receiver, std::span<const Value>) {
  return read_number(cx, receiver, NumberForm::Float);
}

Result<Value> read_double(Context& cx, Value receiver, std::span<const Value>) {
  return read_number(cx, receiver, NumberForm::Double);
}

// The value is reduced to 1 or 0 by its truthiness before the byte is written. The write natives
// below share this path and differ in form only; a missing argument is passed on as a default
// Value.
Result<Value> write_boolean(Context& cx, Value receiver, std::span<const Value> args) {
  return write_number(cx, receiver, NumberForm::Boolean, arg(args, 0));
}

// Goes through the int32 conversion, as write_short and write_int do, so -1 becomes the bits
// 0xFFFFFFFF, with a width of 1 passed to the storage.
Result<Value> write_byte(Context& cx, Value receiver, std::span<const Value> args) {
  return write_number(cx, receiver, NumberForm::Byte, arg(args, 0));
}

Result<Value> write_short(Context& cx, Value receiver, std::span<const Value> args) {
  return write_number(cx, receiver, NumberForm::Short, arg(args, 0));
}

Result<Value> write_int(Context& cx, Value receiver, std::span<const Value> args) {
  return write_number(cx, receiver, NumberForm::Int, arg(args, 0));
}

Result<Value> write_unsigned_int(Context& cx, Value receiver, std::span<const Value> args) {
  return write_number(cx, receiver, NumberForm::UnsignedInt, arg(args, 0));
}

// Rounded to a single before it is stored, so 0.1 does not read back as exactly the same Number.
Result<Value> write_float(Context& cx, Value receiver, std::span<const Value> args) {
  return write_number(cx, receiver, NumberForm::Float, arg(args, 0));
}

Result<Value> write_double(Context& cx, Value receiver, std::span<const Value> args) {
  return write_number(cx, receiver, NumberForm::Double, arg(args, 0));
}

// Copies from this array's position into the target at offset. A length that is 0 or missing means
// all the bytes left after the position.
Result<Value> read_bytes(Context& cx, Value receiver, std::span<const Value> args) {
  const ByteArrayObject target = OSTREL_TRY(bytes_argument(cx, arg(args, 0)));
  // Both coercions may run script, so they finish before any storage is borrowed.
  const std::uint32_t offset = OSTREL_TRY(arg(args, 1).coerce_to_u32(cx));
  const std::uint32_t length = OSTREL_TRY(arg(args, 2).coerce_to_u32(cx));
  const ByteArrayObject array = self(receiver);
  // When an array is read into itself, source and destination are one storage, which cannot be
  // borrowed mutably twice. The copy is done inside a single borrow instead.
  if (target.ptr == array.ptr) {
    auto storage = storage_mut(cx, array);
    const std::uint32_t n = length != 0 ? length : storage->bytes_available();
    OSTREL_TRY(check(cx, storage->copy_within(storage->position, n, offset, growth(cx))));
    return Value();
  }
  auto source = storage_mut(cx, array);
  auto destination = storage_mut(cx, target);
  const std::uint32_t n = length != 0 ? length : source->bytes_available();
  // The position is compared first because the subtraction is unsigned: with position 10 and
  // length 4 it would wrap to 4294967290 and let the copy through.
  if (source->position > source->length() || source->length() - source->position < n)
    return std::unexpected(avm2::byte_array::make_error_2006_or_2030(cx, StorageOutcome::EndOfFile));
  // Every check comes before any change: a refused copy leaves both arrays
  // as they were.
  const std::uint64_t end = std::uint64_t{offset} + n;
  // The end was summed in 64 bits, so offset 4294967295 with 2 bytes gives 4294967297 and can be
  // compared with the limit, where 32 bits would wrap to 1.
  if (end > ByteArrayStorage::kMaxEnd)
    return std::unexpected(avm2::byte_array::make_error_2006_or_2030(cx, StorageOutcome::Range));
  // The target only ever grows: with length 10, offset 2 and 3 bytes the end is 5, and the length
  // stays 10.
  if (end > destination->length()) {
    // Saved so that growing the target does not disturb its position. The minimum below matters
    // only when the position was beyond the new end: position 20 with a new length of 10 becomes
    // 10.
    const std::uint32_t kept = destination->position;
    OSTREL_TRY(check(cx, destination->set_length(end, growth(cx))));
    destination->position = std::min<std::uint64_t>(kept, end);
  }
  // An empty vector may have a null data pointer, which memcpy must not be given, hence the test.
  // The pointers are taken after the growth, which may move the buffer, and two different arrays
  // cannot overlap.
  if (n > 0) std::memcpy(destination->bytes.data() + offset, source->bytes.data() + source->position, n);
  // Moves only after the copy has succeeded, and only the source's position: the target's is not
  // advanced.
  source->position += n;
  return Value();
}

// The mirror of read_bytes: offset and length select bytes of the argument, which are written at
// this array's position.
Result<Value> write_bytes(Context& cx, Value receiver, std::span<const Value> args) {
  const ByteArrayObject source_array = OSTREL_TRY(bytes_argument(cx, arg(args, 0)));
  const std::uint32_t offset = OSTREL_TRY(arg(args, 1).coerce_to_u32(cx));
  const std::uint32_t length = OSTREL_TRY(arg(args, 2).coerce_to_u32(cx));
  const ByteArrayObject array = self(receiver);
  // A given length is returned unchecked; the copy itself must test it. Zero means the rest after
  // offset: 10 bytes with offset 4 give 6, and offset 12 gives 0 instead of a wrapped difference.
  const auto count = [&](const ByteArrayStorage& source) -> std::uint32_t {
    if (length != 0) return length;
    return offset < source.length() ? source.length() - offset : 0;
  };
  // An array written into itself again needs the single borrow.
  if (source_array.ptr == array.ptr) {
    auto storage = storage_mut(cx, array);
    const std::uint32_t n = count(*storage);
    OSTREL_TRY(check(cx, storage->copy_within(offset, n, storage->position, growth(cx))));
    // Steps past the bytes just placed at the old position, and only once check has let the copy
    // pass.
    storage->position += n;
    return Value();
  }
  // A shared borrow is enough, as neither the bytes nor the position of the source change.
  auto source = source_array->storage().borrow();
  const std::uint32_t n = count(*source);
  // An offset past the end is refused even when the count is 0, while an offset equal to the
  // length with no length given passes and writes nothing.
  if (offset > source->length() || source->length() - offset < n)
    return std::unexpected(avm2::byte_array::make_error_2006_or_2030(cx, StorageOutcome::EndOfFile));
  auto storage = storage_mut(cx, array);
  // The span points into the source's buffer. It stays valid because the source remains borrowed
  // and only the other array can grow.
  OSTREL_TRY(check(cx, storage->write_bytes(std::span(source->bytes).subspan(offset, n), growth(cx))));
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::utils::byte_array
