/*
 * Splits absolute URLs into a Url value, resolves references against a base, writes URLs back as
 * text, and converts between file URLs and paths. parse_absolute does the splitting and join
 * builds on it, telling a relative reference from a broken one by the error text
 * kRelativeWithoutBase. Rooted paths go through escape_controls and then remove_dot_segments,
 * while parsed hosts and those given to set_host must pass check_host. The form helpers cut a
 * query into pairs first and decode each name and value afterwards. Failures come back as an error
 * string or an empty optional.
 */
#include "common/url.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

namespace kestrune::url {

namespace {

bool is_special_with_host(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

// Gives -1 for anything but a hex digit, so callers check both characters of an escape before
// combining them: %2F is 2 * 16 + 15 = 47.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The decoded bytes read as UTF-8, each malformed piece (the longest start
// of a sequence that could still have been valid) one U+FFFD, as the
// Encoding Standard's decoder reads them.
std::string utf8_replacing(const std::string& bytes) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Read as unsigned, since where char is signed a byte from 0x80 up would compare as negative.
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // A byte that cannot start a sequence (0x80 to 0xC1, or 0xF5 and up) leaves this at 0 and
    // becomes one U+FFFD by itself.
    std::size_t needed = 0;
    // The range of the second byte. E0 and F0 narrow it to refuse overlong forms, ED to refuse
    // surrogates, and F4 to stay within U+10FFFF.
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      if (lead == 0xE0) lower = 0xA0;
      if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      if (lead == 0xF0) lower = 0x90;
      if (lead == 0xF4) upper = 0x8F;
    }
    std::size_t length = 1;
    // The byte that breaks a sequence is not consumed: E2 82 41 stops at length 2, gives one
    // U+FFFD for E2 82, and the next round reads 41 as "A".
    while (length <= needed && i + length < bytes.size()) {
      const auto next = static_cast<unsigned char>(bytes[i + length]);
      if (next < lower || next > upper) break;
      lower = 0x80;
      upper = 0xBF;
      ++length;
    }
    if (needed > 0 && length == needed + 1) {
      out.append(bytes, i, length);
    } else {
      out.append(kReplacement);
    }
    i += length;
  }
  return out;
}

// An escape counts only when two hex digits follow; otherwise the '%' stays as text, so "%41+%4"
// gives "A %4".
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
  // UTF-8 is read from the finished bytes because one character may span several escapes, as in
  // %C3%A9.
  return utf8_replacing(bytes);
}

}  // namespace

namespace {

bool is_special(std::string_view scheme) { return is_special_with_host(scheme) || scheme == "file"; }

// Changes ASCII letters only, whatever the locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Removes "." and ".." segments of a "/"-rooted path; ".." never climbs
// above the root.
std::string remove_dot_segments(std::string_view path) {
  // A stack of views into path that ".." pops: "/a/b/../c" leaves a and c, giving "/a/c".
  std::vector<std::string_view> out;
  std::size_t pos = 1;  // after the leading '/'
  bool trailing_slash = false;
  // The <= lets a path ending in '/' yield a last, empty segment, which is what keeps the slash of
  // "/a/".
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    const std::string_view segment = path.substr(pos, next - pos);
    // Reset for each segment so that only the last one decides: "/a/b/.." gives "/a/", but
    // "/a/../b" gives "/b".
    trailing_slash = false;
    if (segment == "..") {
      if (!out.empty()) out.pop_back();
      trailing_slash = true;
    } else if (segment == ".") {
      trailing_slash = true;
    } else {
      out.push_back(segment);
    }
    pos = next + 1;
  }
  std::string result;
  for (const auto& segment : out) {
    result += '/';
    result += segment;
  }
  if (trailing_slash || result.empty()) result += '/';
  return result;
}

// Bytes from 0x80 up are accepted as they are. '%' is refused, so a host written with escapes is
// invalid.
bool valid_host_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u == 0x7F) return false;
  return std::string_view("#%/:<>?@[\\]^|").find(c) == std::string_view::npos;
}

// Expects the host without userinfo or port, since '@' and ':' are refused outside brackets. An
// empty host passes for "file" and for schemes that are not special.
base::Result<void, std::string> check_host(std::string_view scheme, std::string_view host) {
  if (host.empty()) {
    if (is_special_with_host(scheme)) return std::unexpected(std::string(kEmptyHost));
    return {};
  }
  // A bracketed IPv6 literal is taken as it stands, save for what would end it.
  if (host.front() == '[') {
    if (host.back() != ']' || host.find_first_of("/?#@ ", 0) != std::string_view::npos)
      return std::unexpected(std::string(kInvalidHost));
    return {};
  }
  for (const char c : host) {
    if (!valid_host_char(c)) return std::unexpected(std::string(kInvalidHost));
  }
  return {};
}

// Control characters, space and DEL as escapes: a text form with one at
// its end would lose it to trimming when parsed again.
std::string escape_controls(std::string_view text) {
  // '%' itself passes through, so existing escapes are not doubled and a second run changes
  // nothing. A space becomes %20.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

bool is_address_host(std::string_view host) {
  if (host.starts_with('[')) return true;
  int parts = 0;
  std::size_t at = 0;
  // The <= gives a trailing dot one more, empty part, so "1.2.3.4." is refused, as is an empty
  // host. After the last part, at is one past the size and the loop ends.
  while (at <= host.size()) {
    const std::size_t dot = std::min(host.find('.', at), host.size());
    const std::string_view part = host.substr(at, dot - at);
    if (part.empty() || part.size() > 3 || !std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    int value = 0;
    for (const char c : part) value = value * 10 + (c - '0');
    if (value > 255) return false;
    ++parts;
    at = dot + 1;
  }
  return parts == 4;
}

// The new host is checked in a copy and stored only if it passes, so a refused host leaves the URL
// unchanged.
base::Result<void, std::string> Url::set_host(std::string_view new_host) {
  if (!has_authority) return std::unexpected(std::string("URL has no host to set"));
  std::string lowered(new_host);
  if (is_special(scheme)) {
    for (char& c : lowered) c = lower(c);
  }
  OSTREL_TRY(check_host(scheme, lowered));
  host = std::move(lowered);
  return {};
}

// Only the schemes in the table have an origin here; "file", unknown schemes and an empty host
// give none.
std::optional<std::string> Url::origin_text() const {
  static constexpr std::pair<std::string_view, unsigned long> kDefaultPorts[] = {
      {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}, {"ftp", 21}};
  const auto known = std::find_if(std::begin(kDefaultPorts), std::end(kDefaultPorts),
                                  [&](const auto& entry) { return entry.first == scheme; });
  if (known == std::end(kDefaultPorts) || host.empty()) return std::nullopt;
  std::string out = scheme + "://" + host;
  // The parser keeps the port's digits as written (at most five).
  if (!port.empty()) {
    // Compared as numbers, so on https a port of "00443" is the default and is left out, while
    // "08080" is written as 8080.
    const unsigned long number = std::stoul(port);
    if (number != known->second) out += ":" + std::to_string(number);
  }
  return out;
}

std::string Url::text() const {
  std::string out = scheme;
  out += ':';
  if (has_authority) {
    out += "//";
    if (!userinfo.empty()) {
      out += userinfo;
      out += '@';
    }
    out += host;
    if (!port.empty()) {
      out += ':';
      out += port;
    }
  }
  // A path of "//..." without an authority would read back as a host.
  if (!has_authority && path.starts_with("//")) out += "/.";
  // Parsing drops the added "/." again: x:/.//a is read back with the path "//a".
  out += path;
  if (query) {
    out += '?';
    out += *query;
  }
  if (fragment) {
    out += '#';
    out += *fragment;
  }
  return out;
}

// A missing or malformed scheme gives kRelativeWithoutBase, which join relies on to recognise a
// relative reference. A bad port or host gives its own error.
base::Result<Url, std::string> parse_absolute(std::string_view url) {
  // Leading and trailing spaces and control characters are not part of a URL.
  auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!url.empty() && is_trimmed(url.front())) url.remove_prefix(1);
  while (!url.empty() && is_trimmed(url.back())) url.remove_suffix(1);

  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) {
    return std::unexpected(std::string(kRelativeWithoutBase));
  }
  Url parsed;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = url[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return std::unexpected(std::string(kRelativeWithoutBase));
    }
    parsed.scheme.push_back(lower(c));
  }
  std::string_view rest = url.substr(colon + 1);
  const bool special = is_special(parsed.scheme);
  auto is_slash = [special](char c) { return c == '/' || (special && c == '\\'); };

  // Fragment and query first: neither takes part in the authority or path.
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    // The fragment is cut off before '?' is searched for, so in "a#b?c" the '?' belongs to the
    // fragment and there is no query.
    parsed.fragment = escape_controls(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    parsed.query = escape_controls(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }

  std::size_t slashes = 0;
  while (slashes < rest.size() && is_slash(rest[slashes])) ++slashes;
  if (special || slashes >= 2) {
    // A special scheme always has an authority, however many slashes
    // introduce it; "file" takes exactly two and the rest is path.
    std::size_t host_start = special ? slashes : 2;
    if (parsed.scheme == "file") host_start = std::min<std::size_t>(slashes, 2);
    std::size_t host_end = host_start;
    while (host_end < rest.size() && !is_slash(rest[host_end])) ++host_end;
    std::string_view authority = rest.substr(host_start, host_end - host_start);
    parsed.has_authority = true;
    // The last '@' ends the userinfo, so "a@b@h" has userinfo "a@b" and host h.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      parsed.userinfo = std::string(authority.substr(0, at));
      authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    // The last colon starts a port unless a ']' follows it: "[::1]" is all host, while "[::1]:80"
    // has port 80.
    const std::size_t port_colon = authority.rfind(':');
    if (port_colon != std::string_view::npos && authority.find(']', port_colon) == std::string_view::npos) {
      host = authority.substr(0, port_colon);
      const std::string_view port = authority.substr(port_colon + 1);
      // The limit of five digits also keeps std::stoul from overflowing. The empty port of "h:" is
      // accepted and stored as empty.
      if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::unexpected(std::string(kInvalidPort));
      if (!port.empty() && std::stoul(std::string(port)) > 65535) return std::unexpected(std::string(kInvalidPort));
      parsed.port = std::string(port);
    }
    if (host.empty() && is_special_with_host(parsed.scheme)) return std::unexpected(std::string(kEmptyHost));
    parsed.host = std::string(host);
    if (special) {
      for (char& c : parsed.host) c = lower(c);
    }
    OSTREL_TRY(check_host(parsed.scheme, parsed.host));
    // Backslashes must become slashes before dot segments are removed, or "\..\" would pass as
    // plain text. The query is already cut off and keeps its own.
    std::string path = escape_controls(rest.substr(host_end));
    if (special) std::replace(path.begin(), path.end(), '\\', '/');
    parsed.path = path.empty() ? (special ? std::string("/") : std::string()) : remove_dot_segments(path);
  } else if (rest.starts_with('/')) {
    parsed.path = remove_dot_segments(escape_controls(rest));
  } else {
    parsed.path = escape_controls(rest);  // opaque: mailto:, javascript:, data:
  }
  return parsed;
}

// Resolves reference against base. A reference with its own scheme is returned as parsed and the
// base is not even looked at; one that has a scheme but is broken fails with its own error.
base::Result<Url, std::string> join(std::string_view base, std::string_view reference) {
  if (auto absolute = parse_absolute(reference)) return absolute;
  else if (absolute.error() != kRelativeWithoutBase) return absolute;
  auto parsed_base = parse_absolute(base);
  if (!parsed_base) return std::unexpected(std::string(kRelativeWithoutBase));
  const Url& b = *parsed_base;
  if (!b.is_hierarchical()) return std::unexpected(std::string(kCannotBeABase));

  std::string_view ref = reference;
  while (!ref.empty() && static_cast<unsigned char>(ref.front()) <= 0x20) ref.remove_prefix(1);
  while (!ref.empty() && static_cast<unsigned char>(ref.back()) <= 0x20) ref.remove_suffix(1);
  const bool special = is_special(b.scheme);
  auto is_slash = [special](char c) { return c == '/' || (special && c == '\\'); };
  // A reference such as "//h/x" takes only the scheme from the base.
  if (ref.size() >= 2 && is_slash(ref[0]) && is_slash(ref[1])) {
    return parse_absolute(b.scheme + ":" + std::string(ref));
  }
  std::string_view ref_path = ref;
  std::string_view suffix;  // the reference's query and fragment
  if (const std::size_t q = ref.find_first_of("?#"); q != std::string_view::npos) {
    suffix = ref.substr(q);
    ref_path = ref.substr(0, q);
  }
  // The copy carries scheme, userinfo, host and port over; the base's fragment is never inherited.
  Url out = b;
  out.fragment.reset();
  std::string merged;
  if (ref_path.empty()) {
    merged = b.path.empty() ? std::string("/") : b.path;
    // A reference of only a fragment keeps the base's query.
    if (!suffix.starts_with('#')) out.query.reset();
  } else {
    out.query.reset();
    if (is_slash(ref_path[0])) {
      merged = std::string(ref_path);
    } else {
      const std::string_view base_path = b.path.empty() ? std::string_view("/") : std::string_view(b.path);
      // Keeps the base path up to its last slash: "/a/b" with "c" gives "/a/c". Without a slash,
      // npos + 1 wraps to 0 and nothing is kept.
      merged = std::string(base_path.substr(0, base_path.rfind('/') + 1));
      merged += ref_path;
    }
  }
  if (special) std::replace(merged.begin(), merged.end(), '\\', '/');
  // remove_dot_segments skips the first character unread, so it has to be a slash.
  if (!merged.starts_with('/')) merged.insert(merged.begin(), '/');
  out.path = remove_dot_segments(escape_controls(merged));
  if (const std::size_t hash = suffix.find('#'); hash != std::string_view::npos) {
    out.fragment = escape_controls(suffix.substr(hash + 1));
    suffix = suffix.substr(0, hash);
  }
  if (suffix.starts_with('?')) out.query = escape_controls(suffix.substr(1));
  return out;
}

// Takes absolute paths only. The path is encoded as it stands, with its dot segments kept.
std::optional<Url> from_file_path(std::string_view path) {
  if (path.empty() || path[0] != '/') return std::nullopt;
  Url out;
  out.scheme = "file";
  out.has_authority = true;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    // '%', '?', '#' and the backslash are not listed and so get escaped; left bare, they would be
    // read as an escape, a query, a fragment or a slash.
    if (std::isalnum(c) || std::string_view("/-._~!$&'()*+,;=:@").find(ch) != std::string_view::npos) {
      encoded += ch;
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  out.path = std::move(encoded);
  return out;
}

// Accepts only "file" URLs whose host is empty or "localhost". Unlike in form_decode, '+' stays a
// plus and the decoded bytes are not checked as UTF-8.
std::optional<std::string> to_file_path(const Url& url) {
  if (url.scheme != "file" || !url.has_authority) return std::nullopt;
  if (!url.host.empty() && url.host != "localhost") return std::nullopt;
  const std::string_view path = url.path;
  if (!path.starts_with('/')) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && hex_value(path[i + 1]) >= 0 && hex_value(path[i + 2]) >= 0) {
      const char decoded = static_cast<char>(hex_value(path[i + 1]) * 16 + hex_value(path[i + 2]));
      if (decoded == '\0') return std::nullopt;  // no path can hold a NUL
      out += decoded;
      i += 2;
    } else {
      out += path[i];
    }
  }
  return out;
}

// Calls visit for each non-empty piece until it returns false: "a=1&&b" gives ("a", "1") and ("b",
// "").
void for_each_form_pair(std::string_view query, const std::function<bool(std::string name, std::string value)>& visit) {
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (piece.empty()) continue;
    // Only the first '=' divides, so "a=b=c" has the value "b=c". Decoding comes after the cuts,
    // so %26 and %3D can stand inside a name or value.
    std::size_t eq = piece.find('=');
    std::string_view name = piece.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
    if (!visit(form_decode(name), form_decode(value))) return;
  }
}

// The query is added without escaping: "u" and "a=1" give "u?a=1", and "u?b=2" gives "u?b=2&a=1".
void append_query(std::string& url, std::string_view query) {
  // A query that already ends in a separator takes the text as it is.
  if (url.find('?') == std::string::npos) {
    url += '?';
  } else if (!url.ends_with('?') && !url.ends_with('&')) {
    url += '&';
  }
  url += query;
}

std::vector<std::pair<std::string, std::string>> parse_form_pairs(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for_each_form_pair(query, [&](std::string name, std::string value) {
    pairs.emplace_back(std::move(name), std::move(value));
    return true;
  });
  return pairs;
}

}  // namespace kestrune::url
