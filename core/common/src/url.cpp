#include "url.hpp"

#include <algorithm>
#include <cctype>

namespace kestrune::url {

namespace {

bool is_special_with_host(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes that begin no valid UTF-8 sequence become the Latin-1 character of their value.
std::string lenient_utf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  auto append_latin1 = [&](unsigned char c) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  };
  while (i < bytes.size()) {
    auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool valid = len > 0 && i + len <= bytes.size();
    for (std::size_t k = 1; valid && k < len; ++k) {
      valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    }
    if (valid && len == 2) valid = c >= 0xC2;
    if (valid) {
      out.append(bytes, i, len);
      i += len;
    } else {
      append_latin1(c);
      ++i;
    }
  }
  return out;
}

std::string form_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  return lenient_utf8(bytes);
}

}  // namespace

base::Result<ParsedUrl, std::string> parse_absolute(std::string_view url) {
  // Leading and trailing spaces and control characters are not part of a URL.
  auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!url.empty() && is_trimmed(url.front())) url.remove_prefix(1);
  while (!url.empty() && is_trimmed(url.back())) url.remove_suffix(1);

  std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) {
    return std::unexpected(std::string("relative URL without a base"));
  }
  ParsedUrl parsed;
  for (std::size_t i = 0; i < colon; ++i) {
    char c = url[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return std::unexpected(std::string("relative URL without a base"));
    }
    parsed.scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  std::string_view rest = url.substr(colon + 1);
  if (is_special_with_host(parsed.scheme)) {
    std::size_t host_start = 0;
    while (host_start < rest.size() && (rest[host_start] == '/' || rest[host_start] == '\\')) ++host_start;
    std::size_t host_end = rest.find_first_of("/\\?#", host_start);
    std::string_view authority = rest.substr(host_start,
                                             host_end == std::string_view::npos ? rest.npos : host_end - host_start);
    std::size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (host.empty() || host.front() == ':') return std::unexpected(std::string("empty host"));
  }
  std::size_t hash = rest.find('#');
  std::string_view before_fragment = rest.substr(0, hash);
  std::size_t question = before_fragment.find('?');
  if (question != std::string_view::npos) {
    parsed.has_query = true;
    parsed.query = before_fragment.substr(question + 1);
  }
  return parsed;
}

std::vector<std::pair<std::string, std::string>> parse_form_pairs(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (piece.empty()) continue;
    std::size_t eq = piece.find('=');
    std::string_view name = piece.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
    pairs.emplace_back(form_decode(name), form_decode(value));
  }
  return pairs;
}

}  // namespace kestrune::url
