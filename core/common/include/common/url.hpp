#pragma once
// The engine's URL handling: parsing an absolute URL into its parts, joining
// a reference to a base, changing the host, the text form, file URLs to and
// from local paths, and form-encoded query pairs. A small parser of our own:
// the engine needs only these operations, with error texts that appear in
// its messages. Nothing here reads past its input; a hostile text fails
// with one of the texts below.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"

namespace kestrune::url {

// Error texts.
inline constexpr std::string_view kRelativeWithoutBase = "relative URL without a base";
inline constexpr std::string_view kCannotBeABase = "relative URL with a cannot-be-a-base base";
inline constexpr std::string_view kEmptyHost = "empty host";
inline constexpr std::string_view kInvalidPort = "invalid port number";
inline constexpr std::string_view kInvalidHost = "invalid domain character";

struct Url {
  std::string scheme;  // lower case
  // Present when the URL has an authority ("//..."); a host may be empty only
  // for schemes that are not special (and "file").
  bool has_authority = false;
  std::string userinfo;  // without the '@'
  std::string host;      // lower case for special schemes
  std::string port;      // digits, empty when absent
  std::string path;      // "/"-rooted for hierarchical URLs; opaque otherwise
  std::optional<std::string> query;     // without the '?'
  std::optional<std::string> fragment;  // without the '#'

  // Whether relative references can be joined to it.
  bool is_hierarchical() const { return has_authority || path.starts_with('/'); }
  // Refuses a URL without an authority and a host the URL cannot carry.
  base::Result<void, std::string> set_host(std::string_view new_host);
  std::string text() const;
  // The origin's serialisation: scheme, "://", host and the port unless it
  // is the scheme's default. None for an opaque origin (a scheme without
  // hosts of its own, such as data: or file:).
  std::optional<std::string> origin_text() const;
};

base::Result<Url, std::string> parse_absolute(std::string_view text);
// Whether a parsed host names an address rather than a domain: a dotted
// IPv4 quad (four decimal parts of at most 255) or a bracketed IPv6 literal.
bool is_address_host(std::string_view host);
// `reference` resolved against the absolute URL `base`: an absolute reference
// stands alone; otherwise the usual merge, dot segments removed.
base::Result<Url, std::string> join(std::string_view base, std::string_view reference);

// A file URL with an empty host whose path is `path`, percent-encoded; none
// when the path is not absolute.
std::optional<Url> from_file_path(std::string_view path);
// The local path of a file URL, escapes decoded; none for another scheme, a
// host other than "localhost", or a path holding a NUL. Query and fragment
// take no part.
std::optional<std::string> to_file_path(const Url& url);

// Appends `query` to the URL's query: after "?" when it has none yet, else
// after "&" (unless the URL already ends in "?" or "&"), so the pair before
// it keeps its value.
void append_query(std::string& url, std::string_view query);

// application/x-www-form-urlencoded pairs: '&'-separated (empty pieces
// skipped), split at the first '=', '+' is a space, percent escapes decoded;
// the bytes are then read as UTF-8, malformed pieces as U+FFFD.
std::vector<std::pair<std::string, std::string>> parse_form_pairs(std::string_view query);
// The same pairs one at a time, in order, without holding them all: a body
// of millions of pairs costs one pair at a time. Stops when `visit` answers false.
void for_each_form_pair(std::string_view query, const std::function<bool(std::string name, std::string value)>& visit);

}  // namespace kestrune::url
