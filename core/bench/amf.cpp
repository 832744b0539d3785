// AMF3 encode and decode of 100,000 small typed objects (five sealed members
// each, one shared class definition) in a strict array: the shape a
// ByteArray.writeObject of a record list gives the codec. Goal: the pair
// under 50 ms of CPU, leaving the conversion to script values room within
// writeObject's and readObject's 100 ms.
#include <benchmark/benchmark.h>

#include "core/amf/codec.hpp"

namespace amf_bench {

using namespace kestrune::amf;

ValueRef records(int count) {
  auto traits = std::make_shared<const ClassDefinition>(
      ClassDefinition{"Record", false, false, {"id", "name", "ratio", "active", "parent"}});
  StrictArray array;
  for (int i = 0; i < count; ++i) {
    array.values.push_back(make(Object{kNoId,
                                       {{"id", integer(i)},
                                        {"name", string(i % 2 ? "odd" : "even")},
                                        {"ratio", number(i + 0.125)},
                                        {"active", make(Bool{i % 3 == 0})},
                                        {"parent", make(Null{})}},
                                       traits}));
  }
  return make(std::move(array));
}

void BM_AmfRoundTrip(benchmark::State& state) {
  const ValueRef tree = records(100'000);
  for (auto _ : state) {
    auto bytes = encode(*tree, Version::Amf3);
    if (!bytes) state.SkipWithError(bytes.error().message.c_str());
    auto back = decode(*bytes, Version::Amf3);
    if (!back) state.SkipWithError(back.error().message.c_str());
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_AmfRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace amf_bench

namespace amf_bench {

// The two halves of the round trip, to see which one a change moves.
void BM_AmfEncode(benchmark::State& state) {
  const ValueRef tree = records(100'000);
  for (auto _ : state) benchmark::DoNotOptimize(encode(*tree, Version::Amf3));
}
BENCHMARK(BM_AmfEncode)->Unit(benchmark::kMillisecond);

void BM_AmfDecode(benchmark::State& state) {
  const auto bytes = encode(*records(100'000), Version::Amf3);
  for (auto _ : state) benchmark::DoNotOptimize(decode(*bytes, Version::Amf3));
}
BENCHMARK(BM_AmfDecode)->Unit(benchmark::kMillisecond);

}  // namespace amf_bench
