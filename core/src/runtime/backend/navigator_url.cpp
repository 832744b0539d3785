// The little URL handling the null navigator needs: file URLs to and from
// paths, and resolving a reference against a base.
#include <cctype>
#include <string>
#include <vector>

#include "core/runtime/backend/navigator.hpp"

namespace kestrune::navigator {

namespace {

// The length of the scheme before its ':', or 0 when `url` has none.
std::size_t scheme_length(std::string_view url) {
  if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return 0;
  for (std::size_t i = 1; i < url.size(); ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (c == ':') return i;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

std::string lower_scheme(std::string url, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) url[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
  return url;
}

// Removes "." and ".." segments of an absolute path.
std::string remove_dot_segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  bool trailing_slash = false;
  // The bound includes path.size(), so that a path ending in "/" yields a last, empty segment.
  // That segment is kept and restores the final slash: "/a/" stays "/a/".
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    const std::string_view segment = path.substr(pos, next - pos);
    trailing_slash = false;
    if (segment == "..") {
      // A ".." at the root has nothing to remove and is dropped, so the result cannot climb above
      // "/".
      if (!out.empty()) out.pop_back();
      trailing_slash = true;
    } else if (segment == ".") {
      trailing_slash = true;
    } else if (!segment.empty() || next == path.size()) {
      // Empty segments before the last one are skipped, which also folds double slashes: "/a//b"
      // becomes "/a/b".
      out.push_back(segment);
    }
    pos = next + 1;
  }
  std::string result;
  for (const auto& segment : out) {
    result += '/';
    result += segment;
  }
  // A path that ends in "." or ".." names a folder and gets its slash here: "/a/b/.." leaves "a"
  // and becomes "/a/".
  if (trailing_slash || result.empty()) result += '/';
  return result;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> parse_file_url(const std::string& path) {
  // Only absolute paths have a file URL; an empty or relative one gives none.
  if (path.empty() || path[0] != '/') return std::nullopt;
  std::string url = "file://";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || std::string_view("/-._~!$&'()*+,;=:@").find(ch) != std::string_view::npos) {
      url += ch;
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

std::optional<std::string> file_url_to_path(const std::string& url) {
  if (scheme_length(url) != 4 || lower_scheme(url.substr(0, 4), 4) != "file" || url.compare(4, 3, "://") != 0) {
    return std::nullopt;
  }
  const std::size_t path_start = url.find('/', 7);
  if (path_start == std::string::npos) return std::nullopt;
  const std::string_view host = std::string_view(url).substr(7, path_start - 7);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string_view path = std::string_view(url).substr(path_start);
  // Query and fragment are cut off before the escapes are decoded, so an escaped "%3F" remains
  // part of the file name.
  path = path.substr(0, path.find_first_of("?#"));
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // A "%" without two hex digits after it is copied as it stands. For "%20" the value is 2 * 16
    // + 0 = 32, a space.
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

base::Result<std::string, std::string> resolve(const std::string& base, const std::string& reference) {
  // A reference with its own scheme is absolute: the base is not looked at, and only the scheme is
  // changed, to lower case.
  if (const std::size_t length = scheme_length(reference)) return lower_scheme(reference, length);
  const std::size_t base_scheme = scheme_length(base);
  if (base_scheme == 0) return std::unexpected(std::string("relative URL without a base"));
  const std::string_view base_view(base);
  const std::size_t after_scheme = base_scheme + 1;
  if (base_view.compare(after_scheme, 2, "//") != 0) {
    return std::unexpected(std::string("relative URL with a cannot-be-a-base base"));
  }
  // A reference such as "//host/x" takes over the scheme of the base and brings its own host.
  if (reference.starts_with("//")) return lower_scheme(base.substr(0, after_scheme) + reference, base_scheme);
  std::size_t path_start = base_view.find('/', after_scheme + 2);
  if (path_start == std::string_view::npos) path_start = base_view.size();
  const std::string origin = lower_scheme(base.substr(0, path_start), base_scheme);
  std::string_view base_path = base_view.substr(path_start);
  base_path = base_path.substr(0, base_path.find_first_of("?#"));
  if (base_path.empty()) base_path = "/";

  std::string_view ref(reference);
  std::string_view suffix;  // query and fragment of the reference
  if (const std::size_t q = ref.find_first_of("?#"); q != std::string_view::npos) {
    suffix = ref.substr(q);
    ref = ref.substr(0, q);
  }
  std::string merged;
  // An empty reference path, as in "?q", keeps the path of the base, whose own query was already
  // cut off.
  if (ref.empty()) {
    merged = base_path;
  } else if (ref[0] == '/') {
    merged = ref;
  } else {
    // The last segment of the base gives way to the reference: "/a/b" and "c" merge to "/a/c".
    merged = std::string(base_path.substr(0, base_path.rfind('/') + 1));
    merged += ref;
  }
  return origin + remove_dot_segments(merged) + std::string(suffix);
}

}  // namespace kestrune::navigator
