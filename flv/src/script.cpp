#include "flv/script.hpp"

#include <algorithm>

namespace flv {
namespace {

// Lists are sized ahead from their declared count only this far: the count
// comes from the stream and need not match the entries that follow.
constexpr std::uint32_t kMaxReserve = 256;

enum TypeByte : std::uint8_t {
  kNumber = 0,
  kBoolean = 1,
  kString = 2,
  kObject = 3,
  kMovieClip = 4,
  kNull = 5,
  kUndefined = 6,
  kReference = 7,
  kEcmaArray = 8,
  kObjectEnd = 9,
  kStrictArray = 10,
  kDate = 11,
  kLongString = 12,
};

Result<Value> parse_value(Reader& reader, int depth);

// Tests for the end marker 00 00 09 at the position: consumes it and answers
// true, or answers false leaving the position. The three bytes must be present.
Result<bool> take_object_end(Reader& reader) {
  std::uint64_t end = OSTREL_TRY(reader.end_of(3));
  Bytes marker = reader.range(reader.position(), end);
  if (marker[0] == 0 && marker[1] == 0 && marker[2] == kObjectEnd) {
    reader.set_position(end);
    return true;
  }
  return false;
}

Result<Variable> parse_variable(Reader& reader, int depth) {
  std::uint16_t name_length = OSTREL_TRY(reader.read_u16());
  Bytes name = OSTREL_TRY(reader.read_bytes(name_length));
  Value value = OSTREL_TRY(parse_value(reader, depth));
  return Variable{name, std::move(value)};
}

// Named entries up to the end marker; only the marker or an error ends them.
Result<std::vector<Variable>> parse_variables(Reader& reader, int depth, std::uint32_t declared_count) {
  std::vector<Variable> entries;
  entries.reserve(std::min(declared_count, kMaxReserve));
  while (true) {
    if (OSTREL_TRY(take_object_end(reader))) return entries;
    entries.push_back(OSTREL_TRY(parse_variable(reader, depth)));
  }
}

Result<Bytes> parse_short_string(Reader& reader) {
  std::uint16_t length = OSTREL_TRY(reader.read_u16());
  return reader.read_bytes(length);
}

Result<Value> parse_value(Reader& reader, int depth) {
  const std::uint8_t type = OSTREL_TRY(reader.read_u8());
  auto nested = [&]() -> Result<int> {
    if (depth >= kMaxValueDepth) return std::unexpected(Error::of(ErrorKind::NestingTooDeep));
    return depth + 1;
  };
  switch (type) {
    case kNumber: return Value{Number{OSTREL_TRY(reader.read_f64())}};
    case kBoolean: return Value{Boolean{OSTREL_TRY(reader.read_u8()) != 0}};
    case kString: return Value{String{OSTREL_TRY(parse_short_string(reader))}};
    case kObject: {
      int inner = OSTREL_TRY(nested());
      return Value{Object{OSTREL_TRY(parse_variables(reader, inner, 0))}};
    }
    case kMovieClip: return Value{MovieClip{OSTREL_TRY(parse_short_string(reader))}};
    case kNull: return Value{Null{}};
    case kUndefined: return Value{Undefined{}};
    case kReference: return Value{Reference{OSTREL_TRY(reader.read_u16())}};
    case kEcmaArray: {
      int inner = OSTREL_TRY(nested());
      std::uint32_t count = OSTREL_TRY(reader.read_u32());
      return Value{EcmaArray{OSTREL_TRY(parse_variables(reader, inner, count))}};
    }
    case kStrictArray: {
      int inner = OSTREL_TRY(nested());
      std::uint32_t count = OSTREL_TRY(reader.read_u32());
      StrictArray array;
      array.values.reserve(std::min(count, kMaxReserve));
      for (std::uint32_t i = 0; i < count; ++i) array.values.push_back(OSTREL_TRY(parse_value(reader, inner)));
      return Value{std::move(array)};
    }
    case kDate: {
      double unix_time = OSTREL_TRY(reader.read_f64());
      std::int16_t local_offset = OSTREL_TRY(reader.read_i16());
      return Value{Date{unix_time, local_offset}};
    }
    case kLongString: {
      std::uint32_t length = OSTREL_TRY(reader.read_u32());
      return Value{LongString{OSTREL_TRY(reader.read_bytes(length))}};
    }
    default:  // the object end marker's own type, and 13 and above
      return std::unexpected(Error::of(ErrorKind::UnknownValueType));
  }
}

}  // namespace

Result<Value> Value::parse(Reader& reader) { return parse_value(reader, 0); }

Result<ScriptData> ScriptData::parse(Reader& reader, std::uint32_t data_size) {
  const std::uint64_t start = reader.position();
  OSTREL_TRY(reader.read_bytes(1));
  ScriptData script;
  while (reader.position() - start < data_size) {
    if (OSTREL_TRY(take_object_end(reader))) break;
    script.variables.push_back(OSTREL_TRY(parse_variable(reader, 0)));
  }
  return script;
}

}  // namespace flv
