/*
 * Turns ActionScript names into C++ ones and checks C++ paths written by hand. snake_case converts
 * one identifier, package_path applies it to each dot-separated segment of a package, and
 * is_cpp_path accepts or refuses a finished path without changing it. Conversion and checking
 * share one list of reserved words, so a word that snake_case would extend with an underscore is
 * refused when it is written by hand.
 */
#include "as3pack/cpp_names.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace as3pack {
namespace {

constexpr std::array<std::string_view, 50> KEYWORDS = {
    "alignas", "alignof",   "and",      "asm",     "auto",     "bool",   "break",   "case",      "catch",  "char",
    "class",   "const",     "continue", "default", "delete",   "do",     "double",  "else",      "enum",   "explicit",
    "export",  "extern",    "false",    "float",   "for",      "friend", "goto",    "if",        "inline", "int",
    "long",    "namespace", "new",      "not",     "operator", "or",     "private", "protected", "public", "register",
    "return",  "short",     "signed",   "sizeof",  "static",   "struct", "switch",  "this",      "throw",  "true"};
constexpr std::array<std::string_view, 12> MORE_KEYWORDS = {"try",   "typedef",  "typeid", "typename",
                                                            "union", "unsigned", "using",  "virtual",
                                                            "void",  "volatile", "while",  "xor"};

// Lower-case macros of the C and C++ standard headers: a slot named after one
// (AccessibilityImplementation.errno) would be rewritten by the preprocessor.
constexpr std::array<std::string_view, 7> STANDARD_MACROS = {"assert", "errno",  "offsetof", "setjmp",
                                                             "stderr", "stdin", "stdout"};

// Matches the exact spelling, so snake_case must pass its final lower-case form: class is found,
// Class is not. The standard macros count as keywords too, which turns errno into errno_ and makes
// is_cpp_path refuse it.
bool is_keyword(std::string_view s) {
  return std::ranges::find(KEYWORDS, s) != KEYWORDS.end() || std::ranges::find(MORE_KEYWORDS, s) != MORE_KEYWORDS.end() ||
         std::ranges::find(STANDARD_MACROS, s) != STANDARD_MACROS.end();
}

bool is_upper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool is_lower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string snake_case(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      // '$' and other separators become one underscore, never doubled.
      if (!out.empty() && out.back() != '_') out += '_';
      else if (out.empty() && c == '_') out += '_';
      continue;
    }
    if (is_upper(c) && i > 0) {
      // A capital after a digit stays attached: "display3D" -> "display3d".
      bool after_lower = is_lower(name[i - 1]);
      // The last capital of a run opens a new word when a lower-case letter follows. In XMLList
      // the second L gets the underscore, giving xml_list, while URI stays uri.
      bool ends_acronym = is_upper(name[i - 1]) && i + 1 < name.size() && is_lower(name[i + 1]);
      if ((after_lower || ends_acronym) && !out.empty() && out.back() != '_') out += '_';
    }
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  while (out.size() > 1 && out.back() == '_') out.pop_back();
  // Identifiers starting with a double underscore are reserved.
  while (out.size() > 1 && out[0] == '_' && out[1] == '_') out.erase(0, 1);
  if (!out.empty() && std::isdigit(static_cast<unsigned char>(out[0]))) out = "_" + out;
  // Runs last, on the finished spelling: Delete becomes a keyword only through lower-casing, and
  // comes out as delete_.
  if (is_keyword(out)) out += '_';
  return out;
}

std::string package_path(std::string_view package) {
  if (package.empty()) return "toplevel";
  std::string out;
  std::size_t start = 0;
  while (start <= package.size()) {
    std::size_t dot = package.find('.', start);
    // Underscores around a segment are dropped before conversion, so __AS3__.vec becomes as3::vec;
    // snake_case alone would keep one in front and give _as3.
    std::string_view segment = package.substr(start,
                                              dot == std::string_view::npos ? std::string_view::npos : dot - start);
    while (!segment.empty() && segment.front() == '_') segment.remove_prefix(1);
    while (!segment.empty() && segment.back() == '_') segment.remove_suffix(1);
    if (!out.empty()) out += "::";
    out += snake_case(segment);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

bool is_cpp_path(std::string_view path) {
  if (path.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t sep = path.find("::", start);
    std::string_view part = path.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
    // An empty part means a leading, trailing or repeated separator, so ::a, a:: and a::::b are
    // refused. A single colon is no separator and fails the character test below.
    if (part.empty() || std::isdigit(static_cast<unsigned char>(part[0])) || is_keyword(part)) return false;
    for (char c : part) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    if (sep == std::string_view::npos) return true;
    start = sep + 2;
  }
}

}  // namespace as3pack
