/*
 * Builds parse errors that carry extra detail, and turns errors into a readable message or a debug
 * form. An error from a tag body can be wrapped with its tag code, and both text forms then
 * descend into the wrapped error. The code_ field is shared between kinds: it holds the tag code,
 * the AVM1 opcode or the end-of-data mark of an ABC error. Comparison relies on the message text,
 * so changing a wording can change which errors are equal.
 */
#include "swf/error.hpp"

#include <fmt/format.h>

#include "swf/tag_code.hpp"

namespace swf::error {

// Holds an Error inside an Error, which works only because the outer one keeps it behind a
// pointer. The detail is const and shared, so copies of an error refer to the same one.
struct Error::Detail {
  // SwfParseError: the body's error. Avm1/Abc: unused.
  std::optional<Error> source;
  std::string text;
};

Error Error::swf_parse(std::uint16_t tag_code, Error source) {
  Error e(ErrorKind::SwfParseError, {}, nullptr);
  e.code_ = tag_code;
  e.detail_ = std::make_shared<const Detail>(Detail{std::move(source), {}});
  return e;
}

Error Error::avm1_parse(std::uint8_t opcode, std::string detail) {
  Error e(ErrorKind::Avm1ParseError, {}, nullptr);
  e.code_ = opcode;
  e.detail_ = std::make_shared<const Detail>(Detail{std::nullopt, std::move(detail)});
  return e;
}

Error Error::abc_parse(std::string detail, bool is_eof) {
  Error e(ErrorKind::AbcParseError, {}, nullptr);
  // Here the code is only a mark for running out of data. debug() prints UnexpectedEof for 1 and
  // the detail text for 0.
  e.code_ = is_eof ? 1 : 0;
  e.detail_ = std::make_shared<const Detail>(Detail{std::nullopt, std::move(detail)});
  return e;
}

// The pointer leads into the shared detail and stays valid only while this error or a copy of it
// lives. Kinds other than SwfParseError give null.
const Error* Error::source() const {
  if (kind_ != ErrorKind::SwfParseError || !detail_ || !detail_->source) return nullptr;
  return &*detail_->source;
}

std::string_view Error::detail() const {
  if (!detail_) return {};
  return detail_->text;
}

std::string Error::message() const {
  switch (kind_) {
    case ErrorKind::Avm1ParseError: return fmt::format("Error parsing AVM1 bytecode: {}", detail());
    case ErrorKind::AbcParseError: return fmt::format("Error parsing ABC: {}", detail());
    case ErrorKind::InvalidData: return fmt::format("Invalid data: {}", text());
    case ErrorKind::SwfParseError: {
      const Error* src = source();
      return fmt::format("Error parsing SWF tag {}: {}", format_tag_code(code_), src ? src->message() : std::string());
    }
    case ErrorKind::IoError:
      // A custom text wins over the standard wording for the I/O kind.
      if (text_ != nullptr) return std::string(text_);
      return io_kind_ == IoErrorKind::UnexpectedEof ? "unexpected end of file" : "invalid input parameter";
    case ErrorKind::Unsupported: return fmt::format("Unsupported data: {}", text());
  }
  return {};
}

std::string Error::debug() const {
  switch (kind_) {
    case ErrorKind::Avm1ParseError:
      return fmt::format("Avm1ParseError {{ opcode: {}, source: UnexpectedEof }}", opcode());
    case ErrorKind::AbcParseError:
      return fmt::format("AbcParseError({})", code_ ? std::string_view("UnexpectedEof") : detail());
    case ErrorKind::InvalidData: return fmt::format("InvalidData(\"{}\")", text());
    case ErrorKind::SwfParseError: {
      const Error* src = source();
      return fmt::format("SwfParseError {{ tag_code: {}, source: {} }}", code_, src ? src->debug() : std::string());
    }
    case ErrorKind::IoError: {
      std::string_view kind = io_kind_ == IoErrorKind::UnexpectedEof ? "UnexpectedEof" : "InvalidInput";
      if (text_ == nullptr) return fmt::format("IoError(Kind({}))", kind);
      return fmt::format("IoError(Custom {{ kind: {}, error: \"{}\" }})", kind, text_);
    }
    case ErrorKind::Unsupported: return fmt::format("Unsupported(\"{}\")", text());
  }
  return {};
}

// The code is compared apart from the message because an ABC error does not show its end-of-data
// mark there. The same holds for the I/O kind, which a custom text hides. Wrapped errors are
// compared through their messages, which include that of the source.
bool operator==(const Error& a, const Error& b) {
  if (a.kind_ != b.kind_ || a.code_ != b.code_) return false;
  if (a.kind_ == ErrorKind::IoError && a.io_kind_ != b.io_kind_) return false;
  return a.message() == b.message();
}

}  // namespace swf::error
