#pragma once
// Cache files of the GPU layer: a fixed magic, the payload's length and a
// checksum before the payload. A file that is missing, short, of another kind
// or damaged reads as nothing, and the caller then writes a new one. Files are
// written to a temporary name and renamed, so another process never reads half
// of one.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gpu::detail {

inline constexpr std::size_t kCacheMagicSize = 8;

// FNV-1a over the bytes, continuing from `seed`.
std::uint64_t cache_hash(std::span<const std::uint8_t> bytes, std::uint64_t seed = 0xcbf29ce484222325ull);
std::uint64_t cache_hash(std::string_view text, std::uint64_t seed = 0xcbf29ce484222325ull);

// The payload of the cache file at `path`, when it is a sound file of `magic`.
std::optional<std::vector<std::uint8_t>> read_cache_file(const std::string& path, std::string_view magic);
// Writes the payload; false (and a debug log record) when it cannot.
bool write_cache_file(const std::string& path, std::string_view magic, std::span<const std::uint8_t> payload);

}  // namespace gpu::detail
