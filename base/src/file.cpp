/*
 * Reads a regular file into memory in one pass: it opens the path, checks type and size on the
 * open descriptor, then reads until end of file or one byte past the cap. The reported size serves
 * only as an early refusal and a first buffer size; the count of bytes really read decides the
 * outcome.
 */
#include "base/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fmt/format.h>

namespace base {
namespace {

std::unexpected<FileError> fail(FileError::Kind kind, std::string message) {
  return std::unexpected(FileError{kind, std::move(message)});
}

std::unexpected<FileError> fail_errno(FileError::Kind kind, const std::string& path) {
  // Saved first, because formatting the message may itself change errno.
  int code = errno;
  return std::unexpected(FileError{kind, fmt::format("{}: {}", path, std::strerror(code)), code});
}

std::string_view kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Closes the descriptor on every path out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    // A negative descriptor means the open failed, so there is nothing to close.
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Result<std::string, FileError> read_file_bounded(const std::string& path, std::size_t cap) {
  // O_NONBLOCK so that opening a FIFO with no writer does not wait; the type
  // check below refuses it before any read.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return fail_errno(FileError::Kind::Open, path);
  struct stat info {};
  // Asks about the descriptor, not the path, so the file checked is the file read even if the path
  // is replaced meanwhile.
  if (::fstat(file.fd, &info) != 0) return fail_errno(FileError::Kind::Open, path);
  if (!S_ISREG(info.st_mode)) {
    return fail(FileError::Kind::NotRegular, fmt::format("{}: is {}, not a regular file", path, kind_of(info.st_mode)));
  }
  if (static_cast<std::uintmax_t>(info.st_size) > cap) {
    return fail(FileError::Kind::TooLarge, fmt::format("{}: file too large ({} bytes, at most {})", path,
                                                       static_cast<std::uintmax_t>(info.st_size), cap));
  }
  // The size can change under us; read at most cap + 1 bytes whatever it says.
  std::string bytes;
  // The spare byte lets end of file show without growing the buffer: a 100-byte file under a cap
  // of 1000 gets 101 bytes, the first read can fill 100 and the next returns 0.
  bytes.resize(static_cast<std::size_t>(info.st_size) + 1 <= cap ? static_cast<std::size_t>(info.st_size) + 1
                                                                 : cap + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      // A full buffer of cap + 1 bytes proves the file is too large. A smaller one grows, for
      // example from 101 to 4298 bytes, but never past cap + 1.
      if (bytes.size() > cap) break;
      bytes.resize(std::min(cap + 1, bytes.size() * 2 + 4096));
    }
    ssize_t got = ::read(file.fd, bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      // A signal interrupted the read before any data arrived, so it is tried again.
      if (errno == EINTR) continue;
      return fail_errno(FileError::Kind::Read, path);
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  if (used > cap)
    return fail(FileError::Kind::TooLarge, fmt::format("{}: file too large (more than {} bytes)", path, cap));
  bytes.resize(used);
  return bytes;
}

}  // namespace base
