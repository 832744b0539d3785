#pragma once
// The form body a FileReference upload posts: the file's name and bytes
// between lines of one fixed separator token, as the servers that receive
// these uploads expect it. The form is kept byte for byte: the separators
// carry no leading "--", lines end in LF alone and no closing delimiter
// follows, so a strict multipart reader cannot parse it.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kestrune::file_upload {

inline constexpr std::string_view kBoundary = "------------BOUNDARY";
inline constexpr std::string_view kContentType = "multipart/form-data; boundary=------------BOUNDARY";

// Whether the bytes hold the separator token anywhere.
bool contains_boundary(std::span<const std::uint8_t> bytes);

// The body, 296 + 2N + D bytes for a name of N bytes and data of D; none
// when the token is in the name or the data, or the name holds a quote, CR
// or LF (which would end its quoted header value and start new headers).
std::optional<std::vector<std::uint8_t>> upload_body(std::string_view file_name, std::span<const std::uint8_t> data);

}  // namespace kestrune::file_upload
