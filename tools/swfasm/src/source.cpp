#include "swfasm/source.hpp"

#include <fmt/format.h>

namespace swfasm {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Words end at spaces and parentheses; a comma followed by a space (or ending
// the line) separates list items, a comma inside a word ("0,0,10,10") belongs
// to it. ';' starts a comment outside strings.
Result<std::vector<Token>> tokenize(std::string_view text, unsigned number) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  auto fail = [&](std::string_view what) { return std::unexpected(fmt::format("line {}: {}", number, what)); };
  while (i < text.size()) {
    char c = text[i];
    if (is_space(c)) {
      ++i;
    } else if (c == ';') {
      break;
    } else if (c == ',' && (i + 1 == text.size() || is_space(text[i + 1]))) {
      ++i;
    } else if (c == '(' || c == ')') {
      tokens.push_back({c == '(' ? Token::Kind::LParen : Token::Kind::RParen, std::string(1, c)});
      ++i;
    } else if (c == '"') {
      std::string s;
      ++i;
      for (;;) {
        if (i >= text.size()) return fail("unterminated string");
        char d = text[i++];
        if (d == '"') break;
        if (d != '\\') {
          s += d;
          continue;
        }
        if (i >= text.size()) return fail("unterminated string");
        char e = text[i++];
        switch (e) {
          case 'n': s += '\n'; break;
          case 'r': s += '\r'; break;
          case 't': s += '\t'; break;
          case 'x': {
            if (i + 2 > text.size() || hex_value(text[i]) < 0 || hex_value(text[i + 1]) < 0) {
              return fail("bad \\x escape");
            }
            s += static_cast<char>(hex_value(text[i]) * 16 + hex_value(text[i + 1]));
            i += 2;
            break;
          }
          default: s += e; break;
        }
      }
      tokens.push_back({Token::Kind::String, std::move(s)});
    } else {
      std::size_t start = i;
      while (i < text.size() && !is_space(text[i]) && text[i] != '(' && text[i] != ')' && text[i] != '"' &&
             !(text[i] == ',' && (i + 1 == text.size() || is_space(text[i + 1])))) {
        ++i;
      }
      tokens.push_back({Token::Kind::Word, std::string(text.substr(start, i - start))});
    }
  }
  return tokens;
}

}  // namespace

Result<std::vector<Line>> parse_source(std::string_view text) {
  std::vector<Line> roots;
  // The open lines from the outermost in; a new line becomes the child of
  // the last open line indented less than it.
  std::vector<Line*> open;
  unsigned number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    unsigned indent = 0;
    while (indent < raw.size() && (raw[indent] == ' ' || raw[indent] == '\t')) {
      if (raw[indent] == '\t') return std::unexpected(fmt::format("line {}: indent with spaces, not tabs", number));
      ++indent;
    }
    auto tokens = tokenize(raw, number);
    if (!tokens) return std::unexpected(tokens.error());
    if (tokens->empty()) continue;
    // A disassembly listing right-aligns its offsets in six columns ("    26:
    // Push"), so its block structure is the column of the colon, not the
    // first character.
    const Token& first = tokens->front();
    if (first.kind == Token::Kind::Word && first.text.size() >= 2 && first.text.size() <= 7 &&
        first.text.back() == ':' && first.text.find_first_not_of("0123456789") == first.text.size() - 1 &&
        indent + first.text.size() >= 7) {
      indent = indent + static_cast<unsigned>(first.text.size()) - 7;
    }
    Line line{number, indent, std::move(*tokens), {}};
    while (!open.empty() && open.back()->indent >= indent) open.pop_back();
    std::vector<Line>& siblings = open.empty() ? roots : open.back()->children;
    siblings.push_back(std::move(line));
    // Pointers into `siblings` stay valid: only the last line of each level
    // is open, and a vector only grows at its end after its last open child
    // has been closed.
    open.push_back(&siblings.back());
  }
  return roots;
}

}  // namespace swfasm
