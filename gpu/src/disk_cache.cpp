/*
 * Finds the per-user folder for cached data and moves byte payloads to and from checksummed files.
 * Writing lays out magic, payload length and hash, then the payload, and puts the result in place
 * by a rename. Reading checks those same fields and hands the payload back only when they match.
 * Failures come back as an empty value or false, so a caller can carry on without a cache.
 */
#include "disk_cache.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "base/file.hpp"
#include "base/log.hpp"
#include "gpu/disk_cache.hpp"

namespace gpu {

std::string user_cache_folder(std::string_view application) {
  // Relative values are to be ignored: the folder must not move with the working directory.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
    return (std::filesystem::path(cache) / application).string();
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return (std::filesystem::path(home) / ".cache" / application).string();
  }
  // Empty when neither variable holds an absolute path; the caller has to test for that.
  return {};
}

namespace detail {
namespace {

constexpr std::string_view kTarget = "gpu::cache";
// A cache file is a few MiB at most; a larger one is not ours.
constexpr std::size_t kMaxCacheFileBytes = std::size_t{64} << 20;
// 8 bytes of magic, 8 of length and 8 of checksum make 24.
constexpr std::size_t kHeaderSize = kCacheMagicSize + 16;

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t value) {
  // Low byte first whatever the host's byte order: 0x0102 is stored as 02 01 and six zeros.
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t get_u64(const std::uint8_t* in) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= std::uint64_t{in[i]} << (8 * i);
  return value;
}

}  // namespace

std::uint64_t cache_hash(std::span<const std::uint8_t> bytes, std::uint64_t seed) {
  std::uint64_t hash = seed;
  for (std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::uint64_t cache_hash(std::string_view text, std::uint64_t seed) {
  return cache_hash(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), seed);
}

std::optional<std::vector<std::uint8_t>> read_cache_file(const std::string& path, std::string_view magic) {
  auto read = base::read_file_bounded(path, kMaxCacheFileBytes);
  if (!read) {
    // A file that does not exist yet is the normal first run, so it is not logged.
    if (read.error().os_error != ENOENT) base::log::debug(kTarget, "Cache file not used: {}", read.error().message);
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(read->data());
  // The size test must come first, as the others read the first 24 bytes. The stored length has to
  // match exactly: a 30-byte file must state 6, so a cut or extended file fails before it is
  // hashed.
  const bool sound = read->size() >= kHeaderSize && std::memcmp(bytes, magic.data(), kCacheMagicSize) == 0 &&
                     get_u64(bytes + kCacheMagicSize) == read->size() - kHeaderSize &&
                     get_u64(bytes + kCacheMagicSize + 8) ==
                         cache_hash(std::span(bytes + kHeaderSize, read->size() - kHeaderSize));
  if (!sound) {
    base::log::warn(kTarget, "Cache file {} is damaged; it is ignored and replaced", path);
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(bytes + kHeaderSize, bytes + read->size());
}

bool write_cache_file(const std::string& path, std::string_view magic, std::span<const std::uint8_t> payload) {
  // `magic` must have at least 8 characters, because 8 are copied without a check.
  std::vector<std::uint8_t> file(magic.begin(), magic.begin() + kCacheMagicSize);
  put_u64(file, payload.size());
  put_u64(file, cache_hash(payload));
  file.insert(file.end(), payload.begin(), payload.end());

  std::error_code error;
  const std::filesystem::path target(path);
  // The error is not looked at here: without the folder the temporary file cannot be opened, and
  // the stream test below catches that.
  std::filesystem::create_directories(target.parent_path(), error);
  const std::string temporary = fmt::format("{}.{}.tmp", path, ::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Closing flushes the buffer, so a full disk shows in the stream state before the rename.
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, error);
      base::log::debug(kTarget, "Cache file {} not written", path);
      return false;
    }
  }
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    base::log::debug(kTarget, "Cache file {} not written: {}", path, error.message());
    return false;
  }
  return true;
}

}  // namespace detail
}  // namespace gpu
