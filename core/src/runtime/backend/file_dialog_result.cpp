/*
 * Reads and writes the file at path_ and reports its properties. Dates, sizes and contents are
 * taken from the disk at each call and nothing is cached, so two calls can differ. Failed file
 * operations show as an empty result or false, while the name and type come from the path's text
 * alone.
 */
#include "core/runtime/backend/file_dialog_result.hpp"

#include <chrono>
#include <fstream>
#include <system_error>

namespace kestrune {

std::optional<double> FileDialogResult::modification_date() const {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(path_, error);
  if (error) return std::nullopt;
  // The file clock may count from another epoch, so the time is converted to system time before it
  // is given as milliseconds since 1970.
  const auto system = std::chrono::file_clock::to_sys(written);
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count());
}

std::string FileDialogResult::file_name() const { return path_.filename().string(); }

std::optional<std::uint64_t> FileDialogResult::size() const {
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(path_, error);
  if (error) return std::nullopt;
  return static_cast<std::uint64_t>(bytes);
}

// The dot is included and only the last extension counts: "a.tar.gz" gives ".gz". A name such as
// ".profile" has none.
std::optional<std::string> FileDialogResult::file_type() const {
  std::string extension = path_.extension().string();
  if (extension.empty()) return std::nullopt;
  return extension;
}

// An empty result can mean a missing, unreadable or too large file, or one that is really empty.
std::vector<std::uint8_t> FileDialogResult::contents() const {
  const auto known = size();
  if (!known || *known > kMaxContentBytes) return {};
  std::ifstream in(path_, std::ios::binary);
  if (!in) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*known));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Cuts the buffer to what was read, in case the file shrank after its size was taken. Bytes
  // added since then are not read.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool FileDialogResult::write_contents(const std::vector<std::uint8_t>& bytes) const {
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushed before the state is tested, so that errors in writing out buffered bytes are seen too.
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace kestrune
