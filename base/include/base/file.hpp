#pragma once
// Reading a whole file that may be hostile: only regular files are read, and
// never more than the caller's cap, so a link to an endless device or a huge
// sparse file is refused at once with flat memory.
#include <cstddef>
#include <string>

#include "base/result.hpp"

namespace base {

struct FileError {
  enum class Kind { Open, NotRegular, TooLarge, Read };
  Kind kind;
  // Names the path and says what was wrong.
  std::string message;
  // The system's error number when a system call failed, else 0.
  int os_error = 0;
};

// The whole contents of `path`, read as at most `cap` + 1 bytes: a file
// holding more than `cap` bytes is refused without reading the rest.
[[nodiscard]] Result<std::string, FileError> read_file_bounded(const std::string& path, std::size_t cap);

}  // namespace base
