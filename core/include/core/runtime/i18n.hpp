#pragma once
// The user's language as the engine reports it to scripts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// A language identifier split into its subtags ("zh-Hant-TW": language "zh",
// script "Hant", region "TW"). Subtags are kept exactly as written.
struct LanguageIdentifier {
  std::string language;
  std::optional<std::string> script;
  std::optional<std::string> region;
  std::vector<std::string> variants;

  // Splits on '-' or '_': the language, then a four-letter script, then a
  // region of two letters or three digits, then variants. An empty or
  // malformed language subtag gives "und".
  static LanguageIdentifier parse(std::string_view text);
  friend bool operator==(const LanguageIdentifier&, const LanguageIdentifier&) = default;
};

// The numbers scripts see; 0 is never produced.
#define OSTREL_LANGUAGES(X)                                                                                      \
  X(Danish, 1)                                                                                                   \
  X(Dutch, 2) X(English, 3) X(Finnish, 4) X(French, 5) X(German, 6) X(Hungarian, 7) X(Italian, 8) X(Japanese, 9) \
      X(Korean, 10) X(Norwegian, 11) X(Undetermined, 12) X(Polish, 13) X(Portuguese, 14) X(Russian, 15)          \
          X(SimplifiedChinese, 16) X(Spanish, 17) X(Swedish, 18) X(TraditionalChinese, 19) X(Turkish, 20)

enum class Language : std::uint8_t {
  Unknown = 0,
#define OSTREL_LANGUAGE_ENUM(name, value) name = value,
  OSTREL_LANGUAGES(OSTREL_LANGUAGE_ENUM)
#undef OSTREL_LANGUAGE_ENUM
};

namespace i18n {

// Decided by the primary language subtag; English for anything unknown.
Language language_from_code(LanguageIdentifier id);

}  // namespace i18n

}  // namespace kestrune
