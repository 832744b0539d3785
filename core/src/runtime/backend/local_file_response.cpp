/*
 * Serves file URLs from the local disk, limited to one folder. fetch_local_file resolves the URL
 * and compares the path's text with the folder, then returns a LocalFileResponse without opening
 * anything. The response opens the file when its body, a chunk or its length is asked for, and
 * open_checked then repeats the folder test with symbolic links resolved. Reading is done within
 * the call, so the futures are ready when returned. Chunked reading keeps its place in fd_, while
 * body and length_hint open descriptors of their own.
 */
#include "local_file_response.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "common/url.hpp"

namespace kestrune::navigator {

namespace {

constexpr std::size_t kChunk = 4096;

// An open descriptor, or the text of why there is none.
struct Opened {
  // Stays negative when opening failed; otherwise the receiver of this struct has to close it.
  int fd = -1;
  std::string error;
  bool refused = false;  // outside the folder or not a regular file
};

// Opens `path` for reading once it is known to be a regular file inside
// the folder, after every symbolic link is resolved.
Opened open_checked(const std::string& path, const LocalFolder& folder) {
  auto refuse = [&](std::string why) { return Opened{-1, std::move(why), true}; };
  char resolved[PATH_MAX];
  // A missing file fails here and is not marked as refused, so the caller gets the system's own
  // error text.
  if (::realpath(path.c_str(), resolved) == nullptr) return Opened{-1, std::strerror(errno), false};
  // The path is fully resolved at this point, so the root must be as well, as canonical_folder
  // makes it. An empty root refuses each file.
  if (folder.root.empty() || !lexically_below(resolved, folder.root)) return refuse("outside the movie's folder");
  // O_NONBLOCK: opening a FIFO must not wait for a writer; O_NOFOLLOW: the
  // last component cannot have become a link since it was resolved.
  const int fd = ::open(resolved, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Opened{-1, std::strerror(errno), false};
  struct stat info {};
  // The test is made on the open descriptor, so it concerns the very file that will be read. A
  // directory can be opened read-only and is turned away here.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return refuse("not a regular file");
  }
  return Opened{fd, {}, false};
}

std::string refusal_text(const LocalFolder& folder, const std::string& url, const Opened& opened) {
  // The folder's refusal text is a format string known at run time, with the URL as its one
  // argument; fmt throws if it is malformed.
  if (opened.refused && !folder.refusal.empty()) return fmt::format(fmt::runtime(folder.refusal), url);
  return opened.error;
}

// Reads from the descriptor's position to the end of the file. The descriptor stays open, and
// closing it is left to the caller.
base::Result<Bytes, std::string> read_all(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(std::string(std::strerror(errno)));
  // Turns a large file away before any memory is reserved for it.
  if (static_cast<std::uint64_t>(info.st_size) > kMaxLocalBody) {
    return std::unexpected(fmt::format("file of {} bytes is larger than the {} bytes a load may read",
                                       static_cast<std::uint64_t>(info.st_size), kMaxLocalBody));
  }
  Bytes out;
  out.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buffer[64 * 1024];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A read interrupted by a signal has failed without taking data, so it is simply repeated.
      if (errno == EINTR) continue;
      return std::unexpected(std::string(std::strerror(errno)));
    }
    if (n == 0) return out;
    // The file may grow while it is read.
    if (out.size() + static_cast<std::size_t>(n) > kMaxLocalBody)
      return std::unexpected(fmt::format("file is larger than the {} bytes a load may read", kMaxLocalBody));
    out.insert(out.end(), buffer, buffer + n);
  }
}

}  // namespace

// Compares whole path components, not characters: "/a/bc" is not below "/a/b", while "/a/b/c" is.
// A path equal to the root also passes. The disk is not consulted, so links are not followed.
bool lexically_below(const std::string& path, const std::string& root) {
  namespace fs = std::filesystem;
  const fs::path normal_path = fs::path(path).lexically_normal();
  const fs::path normal_root = fs::path(root).lexically_normal();
  auto root_it = normal_root.begin();
  auto path_it = normal_path.begin();
  for (; root_it != normal_root.end(); ++root_it) {
    if (root_it->empty()) continue;  // the trailing separator of a folder
    if (path_it == normal_path.end() || *path_it != *root_it) return false;
    ++path_it;
  }
  // No ".." is left after the root: a lexically normal path keeps none
  // except at its start.
  for (; path_it != normal_path.end(); ++path_it) {
    if (*path_it == "..") return false;
  }
  return true;
}

// Returns an empty string for an empty or unresolvable folder, and an empty root makes the checks
// in this file refuse each path.
std::string canonical_folder(const std::string& folder) {
  if (folder.empty()) return {};
  char resolved[PATH_MAX];
  if (::realpath(folder.c_str(), resolved) == nullptr) return {};
  return resolved;
}

LocalFileResponse::LocalFileResponse(std::string url, std::string path, LocalFolder folder)
    : url_(std::move(url)), path_(std::move(path)), folder_(std::move(folder)) {}

// A descriptor is left here when chunks were read and body was not called afterwards.
LocalFileResponse::~LocalFileResponse() {
  if (fd_ >= 0) ::close(fd_);
}

loader::Future<base::Result<Bytes, loader::Error>> LocalFileResponse::body() {
  // Opened afresh, so the whole file is returned even if some chunks have already been read.
  Opened opened = open_checked(path_, folder_);
  // A placeholder that both branches below replace.
  base::Result<Bytes, loader::Error> result = std::unexpected(loader::Error::fetch_error(""));
  if (opened.fd < 0) {
    result = std::unexpected(loader::Error::fetch_error(refusal_text(folder_, url_, opened)));
  } else {
    auto bytes = read_all(opened.fd);
    ::close(opened.fd);
    if (bytes) result = std::move(*bytes);
    else result = std::unexpected(loader::Error::fetch_error(std::move(bytes).error()));
  }
  // The response is consumed: an open chunked read ends here too.
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  return loader::Future<base::Result<Bytes, loader::Error>>::ready(std::move(result));
}

loader::Future<base::Result<std::optional<Bytes>, loader::Error>> LocalFileResponse::read_chunk() {
  using Out = base::Result<std::optional<Bytes>, loader::Error>;
  // The first call opens the file and later calls go on from where the descriptor stands. A file
  // of 10000 bytes comes as 4096, 4096 and 1808 bytes, given full reads, then as an empty
  // optional.
  if (fd_ < 0) {
    Opened opened = open_checked(path_, folder_);
    if (opened.fd < 0) {
      return loader::Future<Out>::ready(
          std::unexpected(loader::Error::fetch_error(refusal_text(folder_, url_, opened))));
    }
    fd_ = opened.fd;
  }
  Bytes chunk(kChunk);
  ssize_t n;
  do {
    n = ::read(fd_, chunk.data(), chunk.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) return loader::Future<Out>::ready(std::unexpected(loader::Error::fetch_error(std::strerror(errno))));
  // The empty optional marks the end. The descriptor stays open until body or the destructor
  // closes it.
  if (n == 0) return loader::Future<Out>::ready(Out{std::nullopt});
  // A read may return fewer bytes than asked for, and the rest of the buffer is no file data.
  chunk.resize(static_cast<std::size_t>(n));
  return loader::Future<Out>::ready(Out{std::move(chunk)});
}

base::Result<std::optional<std::uint64_t>, loader::Error> LocalFileResponse::length_hint() {
  // A separate descriptor leaves the position of a chunked read untouched, and the same checks
  // apply as for reading.
  Opened opened = open_checked(path_, folder_);
  if (opened.fd < 0) return std::unexpected(loader::Error::io_error(refusal_text(folder_, url_, opened)));
  struct stat info {};
  const int status = ::fstat(opened.fd, &info);
  // close may overwrite errno, so the value from fstat is kept for the message.
  const int saved = errno;
  ::close(opened.fd);
  if (status != 0) return std::unexpected(loader::Error::io_error(std::strerror(saved)));
  return std::optional<std::uint64_t>(static_cast<std::uint64_t>(info.st_size));
}

}  // namespace kestrune::navigator

namespace kestrune::navigator {

// Once the URL has been resolved, strict replaces the specific messages with the general non-local
// one, so the caller is not told whether the path was unusable or outside the folder.
FetchFuture fetch_local_file(std::string_view backend, const std::string& base_path, const LocalFolder& folder,
                             Request request, bool strict) {
  auto fail = [](std::string url, std::string message) {
    return FetchFuture::ready(std::unexpected(FetchFailure{std::move(url), loader::Error::fetch_error(message)}));
  };
  // Moved out before the request is reset, since the URL is the one part needed further on.
  const std::string request_url = std::move(request.url);
  // The method, body and headers are not used.
  request = Request{};
  auto resolved = resolve_in_folder(base_path, request_url);
  if (!resolved) return fail(request_url, fmt::format("{} {}: {}", "Invalid URL", request_url, resolved.error()));
  const std::string non_local = fmt::format("{} can't fetch non-local URL {}", backend, *resolved);
  auto parsed = url::parse_absolute(*resolved);
  if (!parsed || parsed->scheme != "file") return fail(*resolved, non_local);
  std::optional<std::string> path = url::to_file_path(*parsed);
  if (!path) return fail(*resolved, strict ? non_local : fmt::format("Unable to create path out of URL {}", *resolved));
  // This compares text alone, before the disk is touched. Links inside the folder that lead out of
  // it are caught when the response opens the file.
  if (folder.root.empty() || !lexically_below(*path, folder.root)) {
    return fail(*resolved, strict ? non_local
                                  : fmt::format("{} can't fetch file outside its base path: {}", backend, *resolved));
  }
  // The file is not opened yet, so a missing file still gives a successful fetch here and an error
  // when the response is read.
  std::unique_ptr<FetchResponse> response = std::make_unique<LocalFileResponse>(*resolved, std::move(*path), folder);
  return FetchFuture::ready(FetchResult(std::move(response)));
}

}  // namespace kestrune::navigator
