// ByteArray over the built-in library: 10^6 writeInt then 10^6 readInt
// through the natives, and 16 MB through zlib (compress, then uncompress).
#include <benchmark/benchmark.h>

#include "avm2_standin.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/byte_array.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "gc/arena.hpp"

namespace avm2_byte_array_bench {

using namespace kestrune;
using namespace kestrune::avm2;
namespace natives = globals::flash::utils::byte_array;

// The two timings are independent. The integer one drives the natives on a single ByteArray object
// inside a machine with the built-in library, while the zlib one hands plain vectors straight to
// the codec functions and needs no machine. In both, the objects or input bytes are made once
// before the timed loop.
constexpr std::int32_t kInts = 1'000'000;
constexpr std::size_t kZlibBytes = 16u << 20;

using Machine = standin::BuiltinsMachine;

Value new_byte_array(Context& cx) { return Value(Object(cx.avm2.classes().byte_array)).construct({}, cx).value(); }

void BM_ByteArrayWriteReadInt(benchmark::State& state) {
  Machine machine;
  machine.run([&](Context& cx) {
    const Value array = new_byte_array(cx);
    const Value zero(std::int32_t{0});
    for (auto _ : state) {
      (void)natives::set_length(cx, array, std::span(&zero, 1));
      // Each value takes 4 bytes, so a pass writes 4,000,000; the length was set to zero first, so
      // passes do not pile up.
      for (std::int32_t i = 0; i < kInts; ++i) {
        const Value v(i);
        (void)natives::write_int(cx, array, std::span(&v, 1));
      }
      (void)natives::set_position(cx, array, std::span(&zero, 1));
      // The sum needs 64 bits: 0 to 999,999 add up to 499,999,500,000.
      std::int64_t sum = 0;
      for (std::int32_t i = 0; i < kInts; ++i) sum += natives::read_int(cx, array, {}).value().as_integer();
      benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kInts * 2);
  });
}
BENCHMARK(BM_ByteArrayWriteReadInt)->Unit(benchmark::kMillisecond);

// Text-like bytes (a repeating sentence with a counter), so that the codec
// does real work rather than run-length coding.
std::vector<std::uint8_t> sample_bytes() {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kZlibBytes);
  std::uint32_t n = 0;
  while (bytes.size() < kZlibBytes) {
    // The product wraps at 32 bits before the remainder is taken, so n = 0, 1, 2 give 0, 35761,
    // 4226: scattered, yet the same on every run.
    const std::string line = "tick " + std::to_string(n++ * 2654435761u % 100000) + " of the clock face\n";
    bytes.insert(bytes.end(), line.begin(), line.end());
  }
  // The last sentence can run past the end, so it is cut to leave exactly 16,777,216 bytes.
  bytes.resize(kZlibBytes);
  return bytes;
}

void BM_ByteArrayZlib16MB(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = sample_bytes();
  for (auto _ : state) {
    auto packed = compress_bytes(bytes, Compression::Zlib);
    auto unpacked = decompress_bytes(*packed, Compression::Zlib, kZlibBytes);
    benchmark::DoNotOptimize(unpacked->data());
  }
  // A round trip counts its plain bytes once, though they are both packed and unpacked.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kZlibBytes));
}
BENCHMARK(BM_ByteArrayZlib16MB)->Unit(benchmark::kMillisecond);

}  // namespace avm2_byte_array_bench
