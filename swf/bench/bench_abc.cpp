// Reading ABC files: a synthetic file shaped like a large class library
// (5,000 methods with bodies, 500 classes with traits, full constant pools),
// read whole, and the instruction decoding of all its method bodies.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tests/support/abc_builder.hpp"
#include "swf/avm2/read.hpp"

namespace {

using swf::avm2::testing::AbcBuilder;

// Builds one ABC image in memory and measures two stages on it: parsing the whole file, and
// walking the bytecode of its bodies. synthetic_abc writes the sections in the order the format
// fixes, since a reader finds each one only by where the last ended. abc keeps the bytes for both
// benchmarks, and the decoding benchmark parses once before its timed loop, so parsing stays out
// of its figure.
constexpr std::uint32_t METHODS = 5000;
constexpr std::uint32_t CLASSES = 500;
constexpr std::uint32_t STRINGS = 8000;
constexpr std::uint32_t MULTINAMES = 8000;

std::vector<std::uint8_t> synthetic_abc() {
  AbcBuilder b;
  b.u16(16).u16(46);
  // Constant pool counts are one above the entries written, because entry 0 is implicit: 101
  // announces 100 integers. The counts of methods, metadata and classes further down are exact.
  b.u30(101);
  for (std::uint32_t i = 0; i < 100; ++i) b.u30(i * 1000);
  b.u30(51);
  for (std::uint32_t i = 0; i < 50; ++i) b.u30(i * 7 + 3000000000u);
  b.u30(51);
  for (std::uint32_t i = 0; i < 50; ++i) b.raw({0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
  b.u30(STRINGS + 1);
  for (std::uint32_t i = 0; i < STRINGS; ++i) b.str(i % 3 == 0 ? "flash.display.private" : "name" + std::to_string(i));
  b.u30(201);
  for (std::uint32_t i = 0; i < 200; ++i) b.u8(i % 2 ? 0x16 : 0x05).u30(1 + i);
  b.u30(21);
  for (std::uint32_t i = 0; i < 20; ++i) b.u30(4).u30(1).u30(2 + i).u30(3 + i).u30(4 + i);
  b.u30(MULTINAMES + 1);
  for (std::uint32_t i = 0; i < MULTINAMES; ++i) {
    // The index expressions 1 + i % N stay within 1 to N, so they skip entry 0 and never pass the
    // end of their pool.
    if (i % 10 == 9) {
      b.u8(0x09).u30(1 + i % STRINGS).u30(1 + i % 20);
    } else {
      b.u8(0x07).u30(1 + i % 200).u30(1 + i % STRINGS);
    }
  }
  b.u30(METHODS);
  for (std::uint32_t i = 0; i < METHODS; ++i) {
    b.u30(2).u30(1 + i % MULTINAMES).u30(2).u30(3).u30(1 + i % STRINGS);
    if (i % 4 == 0) {
      b.u8(0x08).u30(1).u30(1).u8(0x0C);  // one optional parameter
    } else {
      b.u8(0);
    }
  }
  b.u30(10);
  for (std::uint32_t i = 0; i < 10; ++i) b.u30(1 + i).u30(2).u30(1).u30(2).u30(3).u30(4);
  b.u30(CLASSES);
  for (std::uint32_t i = 0; i < CLASSES; ++i) {
    // Each class owns a block of ten method indices: i * 10 is the instance initializer, + 1 to +
    // 4 its methods, + 5 the class initializer and + 6 a static method. Class 499 ends at 4996, so
    // METHODS must stay at least ten times CLASSES.
    b.u30(1 + i).u30(2).u8(0x09).u30(3).u30(1).u30(4).u30(i * 10);
    b.u30(8);
    for (std::uint32_t t = 0; t < 4; ++t) b.u30(10 + t).u8(0x01).u30(t + 1).u30(i * 10 + t + 1);
    // A slot whose value index is 0 has no value kind byte after it; the constant trait below has
    // index 1 and so needs one.
    for (std::uint32_t t = 0; t < 4; ++t) b.u30(20 + t).u8(0x00).u30(t + 1).u30(5).u30(0);
  }
  for (std::uint32_t i = 0; i < CLASSES; ++i) {
    b.u30(i * 10 + 5).u30(2);
    b.u30(30).u8(0x06).u30(1).u30(6).u30(1).u8(0x03);
    b.u30(31).u8(0x01).u30(2).u30(i * 10 + 6);
  }
  // The single script takes method 4999, which no class block uses, and exposes every class as a
  // trait.
  b.u30(1).u30(4999).u30(CLASSES);
  for (std::uint32_t i = 0; i < CLASSES; ++i) b.u30(1 + i).u8(0x04).u30(i + 1).u30(i);
  b.u30(METHODS);
  for (std::uint32_t i = 0; i < METHODS; ++i) {
    // getlocal_0, pushscope, findpropstrict, getproperty, pushbyte, callproperty, iffalse, pushstring,
    // returnvalue, returnvoid, padded to a typical body of about 40 bytes.
    std::vector<std::uint8_t> code{0xD0, 0x30, 0x5D, 0x81, 0x01, 0x66, 0x82, 0x02, 0x24, 0x07,
                                   0x46, 0x83, 0x03, 0x01, 0x12, 0x03, 0x00, 0x00, 0x2C, 0x04};
    for (int k = 0; k < 9; ++k) code.insert(code.end(), {0xD1, 0xD2, 0xA0});
    code.insert(code.end(), {0x48, 0x47});
    b.u30(i).u30(4).u30(3).u30(1).u30(3).u30(static_cast<std::uint32_t>(code.size()));
    for (std::uint8_t c : code) b.u8(c);
    // One body in 16 has an exception handler, 313 in all, so that path is read too.
    if (i % 16 == 0) {
      b.u30(1).u30(0).u30(10).u30(20).u30(0).u30(0);
    } else {
      b.u30(0);
    }
    b.u30(0);
  }
  return b.bytes();
}

const std::vector<std::uint8_t>& abc() {
  static const std::vector<std::uint8_t> bytes = synthetic_abc();
  return bytes;
}

void BM_ReadAbcFile(benchmark::State& state) {
  const auto& bytes = abc();
  for (auto _ : state) {
    auto file = swf::avm2::read::read_abc(swf::Bytes(bytes));
    if (!file || file->methods.size() != METHODS || file->instances.size() != CLASSES) {
      state.SkipWithError("the synthetic file did not read");
      // SkipWithError does not leave the loop by itself.
      break;
    }
    benchmark::DoNotOptimize(file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadAbcFile)->Unit(benchmark::kMillisecond);

void BM_DecodeAllInstructions(benchmark::State& state) {
  auto file = swf::avm2::read::read_abc(swf::Bytes(abc()));
  if (!file) {
    state.SkipWithError("the synthetic file did not read");
    return;
  }
  std::size_t ops = 0;
  for (auto _ : state) {
    for (const auto& body : file->method_bodies) {
      swf::avm2::read::Reader reader{swf::Bytes(body.code)};
      while (!reader.empty()) {
        auto op = reader.read_op();
        if (!op) [[unlikely]]
          break;
        benchmark::DoNotOptimize(op);
        // Counts over all iterations, so the total needs no multiplying by iterations: 37
        // instructions a body, 185,000 a pass.
        ++ops;
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(ops));
}
BENCHMARK(BM_DecodeAllInstructions)->Unit(benchmark::kMillisecond);

}  // namespace
