/*
 * Turns a parse error's kind and its two stored numbers into readable text, and wraps that text in
 * the library-wide error type.
 */
#include <fmt/format.h>

#include "base/fatal.hpp"
#include "swf/avm2/read.hpp"

namespace swf::avm2::read {

std::string Error::message() const {
  switch (kind_) {
    case ErrorKind::MethodInfoOutOfBounds:
      // first_ holds the number of methods and second_ the index that overran it, so the text
      // prints them in reverse order.
      return fmt::format("Method body refers to index {} but there are only {} method infos", second_, first_);
    case ErrorKind::DuplicateMethodBody: return fmt::format("Duplicate method body for method #{}", first_);
    case ErrorKind::TooManyOptionalParams:
      return fmt::format("Method declares {} optional parameters but only has {} parameters in total", second_, first_);
    case ErrorKind::InvalidNamespace: return fmt::format("Invalid namespace kind {:#x}", first_);
    case ErrorKind::InvalidMultiname: return fmt::format("Invalid multiname kind {:#x}", first_);
    case ErrorKind::InvalidDefaultValue: return fmt::format("Invalid default value kind {:#x}", first_);
    case ErrorKind::InvalidTraitKind: return fmt::format("Invalid trait kind {:#x}", first_);
    case ErrorKind::IllegalOpcode: return fmt::format("Illegal opcode {:#x}", first_);
    case ErrorKind::UnexpectedEof: return "Unexpected end of bytecode";
  }
  OSTREL_UNREACHABLE();
}

// The flag is true just for UnexpectedEof, which keeps truncated input distinct from malformed
// input without looking at the text.
swf::Error Error::to_swf_error() const { return swf::Error::abc_parse(message(), kind_ == ErrorKind::UnexpectedEof); }

}  // namespace swf::avm2::read
