#pragma once
// Style sheets of text fields: a table from selector name ("p", ".note") to
// TextFormat that the HTML reader merges into the formats of the elements it
// reads, and parse_css, the small CSS parser behind the script classes'
// parseCSS (it hands back raw property names and values; turning them into
// formats is the script classes' business).
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "base/result.hpp"
#include "core/html/text_format.hpp"
#include "gc/arena.hpp"
#include "gc/cell.hpp"
#include "wstr/wstr.hpp"

namespace kestrune::html {

struct StyleTable {
  std::unordered_map<wstr::WString, TextFormat, wstr::Hash, wstr::Equal> styles;
};

}  // namespace kestrune::html

// Formats hold no handles.
template <>
inline constexpr bool gc::no_trace<kestrune::html::StyleTable> = true;

namespace kestrune::html {

enum class CssParseErrorKind : std::uint8_t {
  EndOfInputAfterSelector,      // the text ends before a selector's "{"
  UnexpectedCharAfterSelector,  // not ",", "{" or white space after a selector
  WhitespaceAfterPropertyName,  // white space after a property name, then no ":"
  EndOfInputInsideDeclaration,  // the text ends inside a declaration
};

struct CssParseError {
  CssParseErrorKind kind;
  std::uint32_t position;  // unit index where the parse failed

  std::string_view message() const;
  friend bool operator==(const CssParseError&, const CssParseError&) = default;
};

// Slices of the parsed text. The selectors of one rule share its property
// table, so "a,b,c,...{...}" costs the size of the text, not selectors times
// properties.
using CssProperties = std::unordered_map<wstr::WStr, wstr::WStr, wstr::Hash, wstr::Equal>;
using CssRules = std::unordered_map<wstr::WStr, std::shared_ptr<const CssProperties>, wstr::Hash, wstr::Equal>;

// A handle to an arena object; copies share one table. Each operation borrows
// the table for its own duration only; a conflicting borrow is fatal.
class StyleSheet {
public:
  static StyleSheet create(gc::Mutation& mc);

  // A copy of the stored format, or none.
  std::optional<TextFormat> get_style(wstr::WStr name) const;
  // Replaces an earlier entry of that name.
  void set_style(gc::Mutation& mc, wstr::WString name, TextFormat format) const;
  void remove_style(gc::Mutation& mc, wstr::WStr name) const;

  // Selectors with their properties, each property name and value as written
  // (trimmed only as the grammar says). Linear in the text.
  [[nodiscard]] static base::Result<CssRules, CssParseError> parse_css(wstr::WStr css);

  gc::GcCell<StyleTable> cell() const { return cell_; }
  void trace(gc::Tracer& tracer) const { tracer.trace(cell_); }
  friend bool operator==(const StyleSheet&, const StyleSheet&) = default;

private:
  explicit StyleSheet(gc::GcCell<StyleTable> cell) : cell_(cell) {}
  gc::GcCell<StyleTable> cell_;
};

namespace style_sheet {

// A CSS font-family list in the engine's names: each ','-separated entry
// loses its leading blanks (trailing ones stay), "sans-serif" becomes
// "_sans", "serif" "_serif", "mono" and "monospace" "_typewriter" (compared
// exactly), other entries pass unchanged and empty ones are dropped; the
// rest joined with ','.
wstr::WString map_font_family(wstr::WStr list);

}  // namespace style_sheet

}  // namespace kestrune::html
