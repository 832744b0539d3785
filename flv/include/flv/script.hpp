#pragma once
// Script data: the named values an FLV carries (its "onMetaData" with duration,
// size and rates, cue points, XMP text). Strings and names stay raw byte ranges
// of the buffer; nothing is copied.
//
// Objects and arrays nest. A hostile stream can nest them as deep as its bytes
// allow, so reading refuses values nested more than kMaxValueDepth containers
// deep (NestingTooDeep); that also bounds the recursion of everything that later
// walks or destroys a value.
#include <cstdint>
#include <variant>
#include <vector>

#include "flv/reader.hpp"

namespace flv {

inline constexpr int kMaxValueDepth = 64;

struct Value;
struct Variable;

struct Number {
  double value = 0;
};
struct Boolean {
  bool value = false;
};
struct String {
  Bytes bytes;
};
struct Object {
  std::vector<Variable> entries;
};
// A path to a movie clip.
struct MovieClip {
  Bytes path;
};
struct Null {};
struct Undefined {};
struct Reference {
  std::uint16_t index = 0;
};
// Named entries; the declared count only sized the list, the end marker ends it.
struct EcmaArray {
  std::vector<Variable> entries;
};
struct StrictArray {
  std::vector<Value> values;
};
struct Date {
  double unix_time = 0;  // milliseconds since 1970
  std::int16_t local_offset = 0;
};
struct LongString {
  Bytes bytes;
};

// The value's leading type byte is its index in this variant, with the object
// end marker (9) missing between EcmaArray and StrictArray.
struct Value {
  std::variant<Number, Boolean, String, Object, MovieClip, Null, Undefined, Reference, EcmaArray, StrictArray, Date,
               LongString>
      data;

  // Reads one value (its type byte and payload) at the reader's position. The
  // first error anywhere ends the whole value.
  [[nodiscard]] static Result<Value> parse(Reader& reader);
};

struct Variable {
  Bytes name;
  Value value;
};

struct ScriptData {
  std::vector<Variable> variables;

  // Reads a script-data body of `data_size` bytes: one skipped byte (the type
  // marker of the first name), then named values until the end marker 00 00 09
  // or until `data_size` bytes have been read.
  [[nodiscard]] static Result<ScriptData> parse(Reader& reader, std::uint32_t data_size);
};

}  // namespace flv
