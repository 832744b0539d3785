// uncompress over any bytes with each algorithm: a result or an error,
// never more than the cap, and what compress makes of the input comes back.
// Input: an algorithm byte, then the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"

using namespace kestrune::avm2;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::size_t kCap = 4 << 20;
  const auto algorithm = static_cast<Compression>(data[0] % 3);
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  if (auto result = decompress_bytes(bytes, algorithm, kCap); result && result->size() > kCap) std::abort();
  if (bytes.size() < 4096 && algorithm != Compression::Lzma) {
    auto packed = compress_bytes(bytes, algorithm);
    if (!packed) std::abort();
    auto unpacked = decompress_bytes(*packed, algorithm, kCap);
    if (!unpacked || !std::equal(unpacked->begin(), unpacked->end(), bytes.begin(), bytes.end())) std::abort();
  }
  return 0;
}
