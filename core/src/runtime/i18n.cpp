/*
 * Splits a locale tag into language, script, region and variants, then picks a Language from the
 * result. Parsing always returns an identifier: an unusable first part gives "und", which the
 * lookup turns into Undetermined. Codes are compared with their case as written, and those that
 * match nothing fall back to English.
 */
#include "core/runtime/i18n.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace kestrune {

namespace {

// Empty text is refused first, since std::all_of is true for an empty range. The cast is needed
// because the ctype functions are undefined for negative char values.
bool all_of(std::string_view text, int (*predicate)(int)) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [&](char c) { return predicate(static_cast<unsigned char>(c)) != 0; });
}

constexpr std::array<std::pair<std::string_view, Language>, 17> kTwoLetterCodes{{
    {"da", Language::Danish},
    {"nl", Language::Dutch},
    {"en", Language::English},
    {"fi", Language::Finnish},
    {"fr", Language::French},
    {"de", Language::German},
    {"hu", Language::Hungarian},
    {"it", Language::Italian},
    {"ja", Language::Japanese},
    {"ko", Language::Korean},
    {"no", Language::Norwegian},
    {"pl", Language::Polish},
    {"pt", Language::Portuguese},
    {"ru", Language::Russian},
    {"es", Language::Spanish},
    {"sv", Language::Swedish},
    {"tr", Language::Turkish},
}};

}  // namespace

LanguageIdentifier LanguageIdentifier::parse(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The loop runs one step past the last character so that the final part is pushed too. Empty
    // text therefore gives one empty part, and parts.front() is valid.
    if (i == text.size() || text[i] == '-' || text[i] == '_') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  LanguageIdentifier id;
  const std::string_view language = parts.front();
  if (!all_of(language, std::isalpha) || language.size() < 2 || language.size() > 8 || language.size() == 4) {
    id.language = "und";
    return id;
  }
  id.language = std::string(language);
  std::size_t next = 1;
  if (next < parts.size() && parts[next].size() == 4 && all_of(parts[next], std::isalpha)) {
    id.script = std::string(parts[next++]);
  }
  if (next < parts.size() && ((parts[next].size() == 2 && all_of(parts[next], std::isalpha)) ||
                              (parts[next].size() == 3 && all_of(parts[next], std::isdigit)))) {
    id.region = std::string(parts[next++]);
  }
  // Order matters: zh-Hant-TW fills script and region, but in zh-TW-Hant the script comes too late
  // and lands here as a variant.
  for (; next < parts.size(); ++next) id.variants.emplace_back(parts[next]);
  return id;
}

namespace i18n {

Language language_from_code(LanguageIdentifier id) {
  const std::string_view language = id.language;
  if (language.size() == 3) return language == "und" ? Language::Undetermined : Language::English;
  if (language.size() != 2) return Language::English;
  if (language == "zh") {
    // A missing region compares unequal to "TW", so plain "zh" is Simplified.
    const bool taiwan_only = !id.script && id.variants.empty() && id.region == "TW";
    return taiwan_only ? Language::TraditionalChinese : Language::SimplifiedChinese;
  }
  for (const auto& [code, value] : kTwoLetterCodes) {
    if (code == language) return value;
  }
  return Language::English;
}

}  // namespace i18n

}  // namespace kestrune
