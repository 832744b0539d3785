/*
 * Turns an Error into readable text. The table expands from the same macro list as ErrorKind, so a
 * kind's numeric value is its row and the two cannot drift apart.
 */
#include "flv/error.hpp"

#include <fmt/format.h>

#include <array>

namespace flv {
namespace {

struct KindInfo {
  std::string_view text;
  bool has_number;
};

constexpr bool has_placeholder(std::string_view text) { return text.find("{}") != std::string_view::npos; }

constexpr std::array kKinds = {
#define OSTREL_FLV_ERROR_INFO(kind, text) KindInfo{text, has_placeholder(text)},
    OSTREL_FLV_ERROR_KINDS(OSTREL_FLV_ERROR_INFO)
#undef OSTREL_FLV_ERROR_INFO
};

}  // namespace

std::string_view io_error_kind_name(IoErrorKind kind) {
  switch (kind) {
    case IoErrorKind::InvalidInput: return "InvalidInput";
  }
  return "Unknown";
}

std::string Error::message() const {
  const KindInfo& info = kKinds[static_cast<std::size_t>(kind_)];
  // Io must be handled before the number branch, since its template has two placeholders and
  // number_ would fill only one.
  if (kind_ == ErrorKind::Io) return fmt::format("IO error ({}, {})", io_error_kind_name(io_kind_), io_text());
  if (info.has_number) return fmt::format(fmt::runtime(info.text), number_);
  return std::string(info.text);
}

}  // namespace flv
