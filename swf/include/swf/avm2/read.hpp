#pragma once
// swf::avm2::read::Reader: the ABC reader. read() turns one ABC byte string (a
// DoAbc or DoAbc2 payload, or the built-in class library) into an AbcFile in a
// single pass; read_op() decodes one instruction of a method body's code.
//
// Only what is needed to build the tables is checked: the kind bytes of
// namespaces, multinames, default values and traits, the optional-parameter
// count, the link from each method body to its method, and the opcodes.
// Declared counts are never trusted for allocation: a list is reserved for at
// most as many entries as the bytes left could hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "swf/avm2/op.hpp"
#include "swf/avm2/types.hpp"
#include "swf/error.hpp"
#include "swf/types.hpp"

namespace swf::avm2::read {

enum class ErrorKind : std::uint8_t {
  MethodInfoOutOfBounds,
  DuplicateMethodBody,
  TooManyOptionalParams,
  InvalidNamespace,
  InvalidMultiname,
  InvalidDefaultValue,
  InvalidTraitKind,
  IllegalOpcode,
  UnexpectedEof,
};

class [[nodiscard]] Error {
public:
  static Error method_info_out_of_bounds(std::uint32_t method_count, std::uint32_t method_index) {
    return Error(ErrorKind::MethodInfoOutOfBounds, method_count, method_index);
  }
  static Error duplicate_method_body(std::uint32_t method_index) {
    return Error(ErrorKind::DuplicateMethodBody, method_index, 0);
  }
  static Error too_many_optional_params(std::uint32_t num_params, std::uint32_t num_optional_params) {
    return Error(ErrorKind::TooManyOptionalParams, num_params, num_optional_params);
  }
  static Error invalid_namespace(std::uint8_t kind) { return Error(ErrorKind::InvalidNamespace, kind, 0); }
  static Error invalid_multiname(std::uint8_t kind) { return Error(ErrorKind::InvalidMultiname, kind, 0); }
  static Error invalid_default_value(std::uint8_t kind) { return Error(ErrorKind::InvalidDefaultValue, kind, 0); }
  static Error invalid_trait_kind(std::uint8_t kind) { return Error(ErrorKind::InvalidTraitKind, kind, 0); }
  static Error illegal_opcode(std::uint8_t opcode) { return Error(ErrorKind::IllegalOpcode, opcode, 0); }
  static Error unexpected_eof() { return Error(ErrorKind::UnexpectedEof, 0, 0); }

  ErrorKind kind() const { return kind_; }
  // MethodInfoOutOfBounds.
  std::uint32_t method_count() const { return first_; }
  // MethodInfoOutOfBounds and DuplicateMethodBody.
  std::uint32_t method_index() const { return kind_ == ErrorKind::MethodInfoOutOfBounds ? second_ : first_; }
  // TooManyOptionalParams.
  std::uint32_t num_params() const { return first_; }
  std::uint32_t num_optional_params() const { return second_; }
  // The kind byte of the Invalid* kinds, the opcode of IllegalOpcode.
  std::uint8_t byte() const { return static_cast<std::uint8_t>(first_); }

  // "Invalid namespace kind 0x6", "Unexpected end of bytecode", ...
  std::string message() const;
  // As the SWF error's AbcParseError: "Error parsing ABC: {message}".
  swf::Error to_swf_error() const;

  bool operator==(const Error&) const = default;

private:
  Error(ErrorKind kind, std::uint32_t first, std::uint32_t second) : kind_(kind), first_(first), second_(second) {}

  ErrorKind kind_;
  std::uint32_t first_;
  std::uint32_t second_;
};

template <class T>
using Result = base::Result<T, Error>;

class Reader {
public:
  Reader() = default;
  explicit Reader(Bytes data) : data_(data) {}

  Bytes data() const { return data_; }
  std::size_t position() const { return pos_; }
  std::size_t size() const { return data_.size() - pos_; }
  bool empty() const { return pos_ >= data_.size(); }
  // Places the cursor at an offset of the same bytes; past the end means at the end.
  void seek(std::size_t offset) { pos_ = offset < data_.size() ? offset : data_.size(); }

  // The whole file from the cursor on; bytes after the last method body are ignored.
  Result<types::AbcFile> read();
  // The next instruction; the cursor ends just after it.
  Result<types::Op> read_op();

  // The ABC variable-length integer (u30, u32 and s32 fields alike): 7 bits a
  // byte, lowest first, at most five bytes, the fifth shifted by 28 whole.
  Result<std::uint32_t> read_u30() {
    // Fast path for the one-byte form that most counts and indexes use.
    if (pos_ < data_.size() && data_[pos_] < 0x80) [[likely]]
      return data_[pos_++];
    return read_u30_slow();
  }
  // Three bytes, little-endian, sign-extended from bit 23.
  Result<std::int32_t> read_i24();
  Result<std::uint8_t> read_u8() {
    if (pos_ >= data_.size()) [[unlikely]]
      return std::unexpected(Error::unexpected_eof());
    return data_[pos_++];
  }
  Result<std::uint16_t> read_u16();
  Result<double> read_f64();

private:
  Result<std::uint32_t> read_u30_slow();

  Bytes data_;
  std::size_t pos_ = 0;
};

// Reads a whole ABC file.
inline Result<types::AbcFile> read_abc(Bytes data) { return Reader(data).read(); }

}  // namespace swf::avm2::read
