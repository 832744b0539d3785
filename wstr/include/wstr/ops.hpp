#pragma once
// The pattern-taking operations of WStr, splitting and joining.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <type_traits>

#include "wstr/buf.hpp"
#include "wstr/common.hpp"
#include "wstr/pattern.hpp"

namespace wstr {

template <class Pattern>
std::optional<std::uint32_t> WStr::find(Pattern pattern) const {
  if constexpr (pattern::Latin1Unit<Pattern> || pattern::WideUnit<Pattern>) {
    // The one-unit search without a searcher's state: the common case.
    const std::uint16_t u = pattern::Latin1Unit<Pattern> ? static_cast<std::uint8_t>(pattern)
                                                         : static_cast<std::uint16_t>(pattern);
    const std::uint32_t n = len();
    if (!is_wide()) {
      if (u >= 256 || n == 0) return std::nullopt;
      const void* hit = std::memchr(data_, u, n);
      if (!hit) return std::nullopt;
      return static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(hit) -
                                        static_cast<const std::uint8_t*>(data_));
    }
    const std::uint32_t i = pattern::detail::find_unit(static_cast<const std::uint16_t*>(data_), 0, n, u);
    if (i >= n) return std::nullopt;
    return i;
  }
  if constexpr (std::is_convertible_v<const Pattern&, WStr>) {
    // Same widths: the block search without a searcher's state.
    const WStr needle = pattern;
    if (needle.is_wide() == is_wide() && !needle.is_empty()) {
      if (needle.len() > len()) return std::nullopt;
      return is_wide() ? pattern::detail::forward_match<std::uint16_t>(*this, needle, 0, len() - needle.len())
                       : pattern::detail::forward_match<std::uint8_t>(*this, needle, 0, len() - needle.len());
    }
  }
  auto searcher = pattern::make_searcher(*this, std::move(pattern));
  if (auto m = searcher.next_match()) return m->start;
  return std::nullopt;
}

template <class Pattern>
std::optional<std::uint32_t> WStr::rfind(Pattern pattern) const {
  auto searcher = pattern::make_searcher(*this, std::move(pattern));
  if (auto m = searcher.next_match_back()) return m->start;
  return std::nullopt;
}

// The pieces of a string between occurrences of one unit, in order. Views into
// the string; nothing is allocated.
class Split {
public:
  class iterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = WStr;
    using difference_type = std::ptrdiff_t;
    using reference = WStr;

    iterator() = default;
    WStr operator*() const { return current_; }
    iterator& operator++() {
      advance();
      return *this;
    }
    iterator operator++(int) {
      auto t = *this;
      advance();
      return t;
    }
    friend bool operator==(const iterator& a, const iterator& b) {
      return a.done_ == b.done_ && (a.done_ || a.start_ == b.start_);
    }

  private:
    friend class Split;
    iterator(WStr s, std::uint16_t unit) : s_(s), unit_(unit) { advance(); }
    void advance();
    WStr s_;
    WStr current_;
    std::uint16_t unit_ = 0;
    std::uint32_t start_ = 0;  // start of the piece after current_
    bool finished_ = false;    // the last piece has been produced
    bool done_ = true;         // past the last piece
  };

  Split(WStr s, std::uint16_t unit) : s_(s), unit_(unit) {}
  iterator begin() const { return iterator(s_, unit_); }
  iterator end() const { return iterator(); }

private:
  WStr s_;
  std::uint16_t unit_;
};

inline void Split::iterator::advance() {
  if (finished_) {
    done_ = true;
    return;
  }
  done_ = false;
  WStr rest = s_.slice_from(start_);
  if (auto i = rest.find(unit_)) {
    current_ = rest.slice_to(*i);
    start_ += *i + 1;
  } else {
    current_ = rest;
    finished_ = true;
  }
}

inline Split WStr::split(char16_t unit) const { return Split(*this, unit); }
inline Split WStr::split(char unit) const { return Split(*this, static_cast<std::uint8_t>(unit)); }
inline Split WStr::split(std::uint8_t unit) const { return Split(*this, unit); }

// The strings in order with the separator between neighbours, allocated once at
// the final size; narrow when every part is Latin-1.
WString join(std::span<const WStr> strings, WStr separator);
inline WString join(std::initializer_list<WStr> strings, WStr separator) {
  return join(std::span<const WStr>(strings.begin(), strings.size()), separator);
}

}  // namespace wstr
