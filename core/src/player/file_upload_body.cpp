/*
 * Builds the form body of a file upload: a Filename part, a Filedata part with the raw bytes and
 * an Upload part, with the boundary before, between and after them.
 */
#include "core/player/file_upload_body.hpp"

#include <algorithm>
#include <functional>

namespace kestrune::file_upload {

namespace {

void append(std::vector<std::uint8_t>& body, std::string_view text) { body.insert(body.end(), text.begin(), text.end()); }

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

bool contains_boundary(std::span<const std::uint8_t> bytes) {
  const auto token = bytes_of(kBoundary);
  const std::boyer_moore_searcher searcher(token.begin(), token.end());
  return std::search(bytes.begin(), bytes.end(), searcher) != bytes.end();
}

std::optional<std::vector<std::uint8_t>> upload_body(std::string_view file_name, std::span<const std::uint8_t> data) {
  // The boundary marks where parts end, so it must not occur in the content. A quote or line break
  // in the name would end the quoted filename or its header line early.
  if (contains_boundary(bytes_of(file_name)) || contains_boundary(data)) return std::nullopt;
  if (file_name.find_first_of("\"\r\n") != std::string_view::npos) return std::nullopt;
  constexpr std::string_view kDisposition = "Content-Disposition: form-data; name=";
  std::vector<std::uint8_t> body;
  // The fixed text takes 216 bytes and the boundary occurs four times, which makes 296 for a
  // 20-byte boundary; the name goes in twice. Another boundary length only makes the estimate less
  // exact.
  body.reserve(296 + 2 * file_name.size() + data.size());
  const auto separator = [&] {
    append(body, "\n");
    append(body, kBoundary);
    append(body, "\n");
  };
  append(body, kBoundary);
  append(body, "\n");
  append(body, kDisposition);
  append(body, "\"Filename\"\n\n");
  append(body, file_name);
  separator();
  append(body, kDisposition);
  append(body, "\"Filedata\"; filename=\"");
  append(body, file_name);
  append(body, "\"\n");
  append(body, "Content-Type: application/octet-stream\n\n");
  body.insert(body.end(), data.begin(), data.end());
  separator();
  append(body, kDisposition);
  append(body, "\"Upload\"\n\n");
  append(body, "Submit Query");
  separator();
  return body;
}

}  // namespace kestrune::file_upload
