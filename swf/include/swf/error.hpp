#pragma once
// swf::Error (also swf::error::Error): the one error type of the SWF reader and
// writer, and swf::Result<T>. Kinds: Avm1ParseError, AbcParseError, InvalidData,
// SwfParseError (a tag's code around the error of its body), IoError (unexpected
// end of file, or invalid input such as a bit count above 32), Unsupported.
//
// Texts as shown by message():
//   IoError        the text it carries, or "unexpected end of file" for a bare EOF
//   InvalidData    "Invalid data: {text}"
//   Unsupported    "Unsupported data: {text}"
//   SwfParseError  "Error parsing SWF tag {name or Unknown(code)}: {source message}"
//   Avm1ParseError "Error parsing AVM1 bytecode: {detail}"
//   AbcParseError  "Error parsing ABC: {detail}"
// The common errors hold only static texts, so making one allocates nothing.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace swf {
namespace error {

enum class ErrorKind : std::uint8_t {
  Avm1ParseError,
  AbcParseError,
  InvalidData,
  SwfParseError,
  IoError,
  Unsupported,
};

enum class IoErrorKind : std::uint8_t {
  UnexpectedEof,
  InvalidInput,
};

class [[nodiscard]] Error {
public:
  // The bare end-of-file error of byte-level reads ("unexpected end of file").
  static Error eof() { return Error(ErrorKind::IoError, IoErrorKind::UnexpectedEof, nullptr); }
  // End of file met by an exact read of a fixed block (the bit cursor, DebugId,
  // the file header): "failed to fill whole buffer".
  static Error eof_fill() {
    return Error(ErrorKind::IoError, IoErrorKind::UnexpectedEof, "failed to fill whole buffer");
  }
  static Error io(IoErrorKind kind, const char* text) { return Error(ErrorKind::IoError, kind, text); }
  static Error invalid_data(const char* text) { return Error(ErrorKind::InvalidData, {}, text); }
  static Error unsupported(const char* text) { return Error(ErrorKind::Unsupported, {}, text); }
  static Error swf_parse(std::uint16_t tag_code, Error source);
  // `detail` is what follows "Error parsing AVM1 bytecode: " ("incomplete action
  // header", "unterminated action Push"); the source is the AVM1 reader's
  // end-of-data marker ("unexpected end of SWF or tag").
  static Error avm1_parse(std::uint8_t opcode, std::string detail);
  // `detail` is the ABC reader's own error text; `is_eof` marks its
  // UnexpectedEof kind, whose source is the end-of-data marker.
  static Error abc_parse(std::string detail, bool is_eof);

  ErrorKind kind() const { return kind_; }
  bool is_io() const { return kind_ == ErrorKind::IoError; }
  bool is_eof() const { return kind_ == ErrorKind::IoError && io_kind_ == IoErrorKind::UnexpectedEof; }
  IoErrorKind io_kind() const { return io_kind_; }
  // The static text of IoError, InvalidData and Unsupported (empty for a bare EOF).
  std::string_view text() const { return text_ ? std::string_view(text_) : std::string_view(); }
  // SwfParseError: the tag code; Avm1ParseError: the opcode; otherwise 0.
  std::uint16_t tag_code() const { return code_; }
  std::uint8_t opcode() const { return static_cast<std::uint8_t>(code_); }
  // SwfParseError: the wrapped error; otherwise null.
  const Error* source() const;
  // Avm1ParseError and AbcParseError: the detail text.
  std::string_view detail() const;

  std::string message() const;
  // The variant names with their fields, e.g.
  // SwfParseError { tag_code: 28, source: IoError(UnexpectedEof) }.
  std::string debug() const;

  // Same kind and same message.
  friend bool operator==(const Error& a, const Error& b);

private:
  struct Detail;
  Error(ErrorKind kind, IoErrorKind io_kind, const char* text) : kind_(kind), io_kind_(io_kind), text_(text) {}

  ErrorKind kind_;
  IoErrorKind io_kind_{};
  std::uint16_t code_ = 0;
  const char* text_ = nullptr;
  std::shared_ptr<const Detail> detail_;
};

}  // namespace error

using error::Error;
using error::ErrorKind;
using error::IoErrorKind;

template <class T>
using Result = base::Result<T, Error>;

}  // namespace swf
