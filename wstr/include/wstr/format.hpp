/*
 * Lets fmt print the engine's string types. One formatter reads the spec and renders a view into a
 * temporary std::string; those of the owning types inherit its parsing and pass it their view, so
 * a spec means the same for each.
 */
#pragma once
// fmt support: "{}" writes a string's display form, "{:?}" its debug form.
#include <fmt/format.h>

#include <string>

#include "wstr/buf.hpp"
#include "wstr/common.hpp"

template <>
struct fmt::formatter<wstr::WStr> {
  bool debug = false;

  constexpr auto parse(fmt::format_parse_context& ctx) {
    auto it = ctx.begin();
    if (it != ctx.end() && *it == '?') {
      debug = true;
      ++it;
    }
    // Only an empty spec or a lone "?" gets past this test; a width such as "{:8}" throws.
    if (it != ctx.end() && *it != '}') throw fmt::format_error("invalid format for an engine string");
    return it;
  }
  template <class FormatContext>
  auto format(wstr::WStr s, FormatContext& ctx) const {
    std::string text;
    if (debug) s.write_debug(text);
    else s.write_display(text);
    return std::copy(text.begin(), text.end(), ctx.out());
  }
};

template <>
struct fmt::formatter<wstr::WString> : fmt::formatter<wstr::WStr> {
  template <class FormatContext>
  auto format(const wstr::WString& s, FormatContext& ctx) const {
    return fmt::formatter<wstr::WStr>::format(s.as_wstr(), ctx);
  }
};

template <>
struct fmt::formatter<wstr::MaybeOwned> : fmt::formatter<wstr::WStr> {
  template <class FormatContext>
  auto format(const wstr::MaybeOwned& s, FormatContext& ctx) const {
    return fmt::formatter<wstr::WStr>::format(s.view(), ctx);
  }
};
