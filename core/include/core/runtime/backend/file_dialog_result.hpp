#pragma once
// A file a dialog chose, read and written through its path. Every answer is
// read from the file system when asked: a file that vanished or cannot be
// read answers none, or no bytes, and never ends the process.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrune {

class FileDialogResult {
public:
  explicit FileDialogResult(std::filesystem::path path) : path_(std::move(path)) {}

  // Milliseconds since 1970-01-01 00:00 UTC. The file system keeps no
  // creation time that the standard library can read, so that one is none.
  std::optional<double> creation_date() const { return std::nullopt; }
  std::optional<double> modification_date() const;
  std::string file_name() const;
  std::optional<std::uint64_t> size() const;
  // The name's extension with its dot; none when it has none.
  std::optional<std::string> file_type() const;
  std::optional<std::string> creator() const { return std::nullopt; }
  // The whole file, or nothing when it cannot be read or is larger than
  // kMaxContentBytes.
  std::vector<std::uint8_t> contents() const;
  // Replaces the file's bytes; false when it could not be written whole.
  bool write_contents(const std::vector<std::uint8_t>& bytes) const;

  const std::filesystem::path& path() const { return path_; }

  static constexpr std::uint64_t kMaxContentBytes = 1ull << 30;

private:
  std::filesystem::path path_;
};

}  // namespace kestrune
