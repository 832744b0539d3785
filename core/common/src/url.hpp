#pragma once
// The small part of URL parsing the movie handles need: an absolute URL's
// scheme and query. Anything without a valid scheme fails, as does a special
// scheme (http, https, ws, wss, ftp) with an empty host.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"

namespace kestrune::url {

struct ParsedUrl {
  std::string scheme;      // lower case
  std::string_view query;  // without the '?'; empty when absent
  bool has_query = false;
};

// The error is a short text saying what was wrong.
base::Result<ParsedUrl, std::string> parse_absolute(std::string_view url);

// application/x-www-form-urlencoded pairs: '&'-separated, '+' is a space,
// percent escapes decoded; invalid UTF-8 is decoded leniently.
std::vector<std::pair<std::string, std::string>> parse_form_pairs(std::string_view query);

}  // namespace kestrune::url
