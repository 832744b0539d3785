#pragma once
// The regular-expression engine behind RegExp and the String pattern methods:
// ECMAScript-syntax patterns over UTF-8 text, compiled once and searched from
// a byte offset over the whole subject (so look-behind and ^ see what lies
// before the offset).
//
// Hostile patterns and subjects are the normal case: every search runs under
// match, depth and heap limits and a pattern's length and nesting are bounded
// at compile time, so a catastrophic backtrack ends with a limit failure (which
// the caller turns into a script error) instead of hanging the player.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace kestrune::avm2::regexp {

struct EngineOptions {
  bool ignore_case = false;
  bool multiline = false;
  bool dotall = false;
  bool extended = false;
};

struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// A match: the whole range and one optional range per capture group, group 1
// first (absent when the group did not take part).
struct EngineMatch {
  ByteRange range;
  std::vector<std::optional<ByteRange>> captures;
};

// Why a search gave up before deciding: one of the resource limits.
enum class SearchLimit : std::uint8_t { Backtracking, Depth, Memory };

// The limits every search runs under.
inline constexpr std::uint32_t kMatchLimit = 10'000'000;
inline constexpr std::uint32_t kDepthLimit = 1'000'000;
inline constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;
// Compile-time bounds: pattern length in bytes and parenthesis nesting.
inline constexpr std::size_t kMaxPatternBytes = std::size_t{1} << 20;
inline constexpr std::uint32_t kMaxParenNesting = 250;

class CompiledPattern {
public:
  // None when the engine rejects the pattern (its message is of no use to
  // scripts and is dropped).
  static std::optional<CompiledPattern> compile(std::string_view pattern_utf8, EngineOptions options);

  CompiledPattern(CompiledPattern&&) noexcept;
  CompiledPattern& operator=(CompiledPattern&&) noexcept;
  ~CompiledPattern();

  // The first match starting at or after `offset` (a character boundary of
  // valid UTF-8 `subject`, at most its size).
  base::Result<std::optional<EngineMatch>, SearchLimit> find(std::string_view subject, std::size_t offset) const;
  // The same into a caller's record (its capture list reused): whether it matched.
  base::Result<bool, SearchLimit> find_into(std::string_view subject, std::size_t offset, EngineMatch& out) const;

  std::uint32_t capture_count() const;
  // One entry per capture group, group 1 first: its name for a named group.
  std::span<const std::optional<std::string>> group_names() const;

private:
  struct Impl;
  explicit CompiledPattern(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kestrune::avm2::regexp
