/*
 * Builds loader errors and renders them in two forms: a sentence for people, and a compact form
 * that starts with the kind's name. Both look up their wording in one table indexed by the kind
 * and then fill in the fields that the kind uses.
 */
#include "core/loader/error.hpp"

#include <array>

#include <fmt/format.h>

namespace kestrune::loader {

namespace {

struct KindEntry {
  std::string_view name;
  std::string_view text;  // "{}" takes the text payload, where there is one
};

// In the order of ErrorKind.
constexpr std::array<KindEntry, 12> kKinds = {{
    {"Cancelled", "Load cancelled"},
    {"HttpNotOk", "HTTP Status is not OK: {} status: {} redirected: {} length: {}"},
    {"InvalidDomain", "Domain resolution failure: {}"},
    {"BlockedHost", "Blocked host: {}"},
    {"InvalidSwf", "Invalid SWF: {}"},
    {"InvalidBitmap", "Invalid bitmap"},
    {"InvalidSound", "Invalid sound: {}"},
    {"UnexpectedData", "Unexpected content of type {}, expected {}"},
    {"FetchError", "Could not fetch: {}"},
    {"Avm1Error", "Error running avm1 script: {}"},
    {"IoError", "System I/O error: {}"},
    {"ParseIntError", "Cannot parse integer value: {}"},
}};

// The enum value is the index, with no bounds check, so a new kind needs its row at the same
// position; a row out of place would give other kinds the wrong wording.
const KindEntry& entry(ErrorKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

}  // namespace

// The URL travels as the detail text. With "a.swf", 404, false and 0, text() gives "HTTP Status is
// not OK: a.swf status: 404 redirected: false length: 0".
Error Error::http_not_ok(std::string url, std::uint16_t status, bool redirected, std::uint64_t length) {
  Error error = with_detail(ErrorKind::HttpNotOk, std::move(url));
  error.status_ = status;
  error.redirected_ = redirected;
  error.length_ = length;
  return error;
}

Error Error::unexpected_data(ContentType expected, ContentType found) {
  Error error(ErrorKind::UnexpectedData);
  error.expected_ = expected;
  error.found_ = found;
  return error;
}

std::string Error::text() const {
  const std::string_view format = entry(kind_).text;
  switch (kind_) {
    case ErrorKind::Cancelled:
    case ErrorKind::InvalidBitmap: return std::string(format);
    // The format is picked at run time, so fmt cannot check it while compiling; a row with more
    // placeholders than arguments passed here would throw.
    case ErrorKind::HttpNotOk: return fmt::format(fmt::runtime(format), detail_, status_, redirected_, length_);
    case ErrorKind::UnexpectedData:
      // The type found first, then the one expected.
      return fmt::format(fmt::runtime(format), content_type_text(found_), content_type_text(expected_));
    default: return fmt::format(fmt::runtime(format), detail_);
  }
}

std::string Error::debug() const {
  const std::string_view name = entry(kind_).name;
  switch (kind_) {
    case ErrorKind::Cancelled: return std::string(name);
    case ErrorKind::HttpNotOk:
      return fmt::format("{}(\"{}\", {}, {}, {})", name, detail_, status_, redirected_, length_);
    case ErrorKind::UnexpectedData:
      // The expected type comes first here, the reverse of text().
      return fmt::format("{}({}, {})", name, content_type_debug(expected_), content_type_debug(found_));
    default: return fmt::format("{}(\"{}\")", name, detail_);
  }
}

}  // namespace kestrune::loader
