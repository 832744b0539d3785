#pragma once
// Unicode rules for the short texts of the command line and the settings.
#include <string>
#include <string_view>

namespace morvath::text {

// Removes Unicode white space at both ends of a UTF-8 text.
std::string_view trim_unicode_space(std::string_view utf8);
// Unicode lower-casing (not locale-specific). Invalid UTF-8 sequences become U+FFFD.
std::string to_lower(std::string_view utf8);

}  // namespace morvath::text
