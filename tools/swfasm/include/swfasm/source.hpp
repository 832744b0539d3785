#pragma once
// The text of a .swfasm file as a tree of lines: each line's words and
// strings, and the lines indented below it as its children. Indentation is
// the only block structure of the format.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace swfasm {

struct Token {
  enum class Kind : std::uint8_t { Word, String, LParen, RParen };
  Kind kind = Kind::Word;
  std::string text;  // a string's text with its escapes decoded
  bool is_word(std::string_view w) const { return kind == Kind::Word && text == w; }
};

struct Line {
  unsigned number = 0;  // 1-based, for messages
  unsigned indent = 0;
  std::vector<Token> tokens;
  std::vector<Line> children;
};

// Failures carry "line N: what is wrong".
using Error = std::string;
template <class T>
using Result = base::Result<T, Error>;

Result<std::vector<Line>> parse_source(std::string_view text);

}  // namespace swfasm
