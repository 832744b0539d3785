#pragma once
// Why a load failed. Each kind has a fixed message (text()) and a debug form
// naming the kind and its payload; the table in error.cpp holds both.
#include <cstdint>
#include <string>

#include "common/content_type.hpp"

namespace kestrune::loader {

// In this order.
enum class ErrorKind : std::uint8_t {
  Cancelled,
  HttpNotOk,
  InvalidDomain,
  BlockedHost,
  InvalidSwf,
  InvalidBitmap,
  InvalidSound,
  UnexpectedData,
  FetchError,
  Avm1Error,
  IoError,
  ParseIntError,
};

class Error {
public:
  static Error cancelled() { return Error(ErrorKind::Cancelled); }
  static Error http_not_ok(std::string url, std::uint16_t status, bool redirected, std::uint64_t length);
  static Error invalid_domain(std::string text) { return with_detail(ErrorKind::InvalidDomain, std::move(text)); }
  static Error blocked_host(std::string text) { return with_detail(ErrorKind::BlockedHost, std::move(text)); }
  // `text`: the SWF reader's message.
  static Error invalid_swf(std::string text) { return with_detail(ErrorKind::InvalidSwf, std::move(text)); }
  // `text`: the decoder's message, kept for the debug form.
  static Error invalid_bitmap(std::string text) { return with_detail(ErrorKind::InvalidBitmap, std::move(text)); }
  static Error invalid_sound(std::string text) { return with_detail(ErrorKind::InvalidSound, std::move(text)); }
  static Error unexpected_data(ContentType expected, ContentType found);
  static Error fetch_error(std::string text) { return with_detail(ErrorKind::FetchError, std::move(text)); }
  static Error avm1_error(std::string text) { return with_detail(ErrorKind::Avm1Error, std::move(text)); }
  // `text`: the system's description of the I/O error.
  static Error io_error(std::string text) { return with_detail(ErrorKind::IoError, std::move(text)); }
  static Error parse_int_error(std::string text) { return with_detail(ErrorKind::ParseIntError, std::move(text)); }

  ErrorKind kind() const { return kind_; }
  // The text payload (empty for kinds without one).
  const std::string& detail() const { return detail_; }
  // The HTTP status of HttpNotOk; 0 for the other kinds.
  std::uint16_t status() const { return status_; }
  // Whether the HttpNotOk response came after a redirect; false for the other kinds.
  bool redirected() const { return redirected_; }
  // The body length that came with the HttpNotOk response; 0 for the other kinds.
  std::uint64_t length() const { return length_; }
  // The message shown, e.g. "Could not fetch: ..." or
  // "Unexpected content of type PNG, expected SWF".
  std::string text() const;
  // The kind's name and its payload, e.g. FetchError("...").
  std::string debug() const;

  friend bool operator==(const Error&, const Error&) = default;

private:
  explicit Error(ErrorKind kind) : kind_(kind) {}
  static Error with_detail(ErrorKind kind, std::string detail) {
    Error error(kind);
    error.detail_ = std::move(detail);
    return error;
  }

  ErrorKind kind_;
  std::string detail_;  // the text payload; the URL of HttpNotOk
  std::uint16_t status_ = 0;
  bool redirected_ = false;
  std::uint64_t length_ = 0;
  ContentType expected_ = ContentType::Unknown;
  ContentType found_ = ContentType::Unknown;
};

}  // namespace kestrune::loader
