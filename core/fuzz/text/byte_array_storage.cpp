// ByteArray storage operations in any order on any operands: every outcome
// keeps the length within the cap and the 32-bit limit, a refusal changes
// nothing, and a read never passes the end. Input: a stream of operations,
// one opcode byte each followed by its operands.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"

using namespace kestrune::avm2;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Takes operands off the front of data, whose emptiness ends the main loop. A short u32 is not
// padded: with 01 02 left it gives 0x0102, and with nothing left 0.
struct Input {
  std::span<const std::uint8_t> data;
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4 && !data.empty(); ++i) {
      v = v << 8 | data[0];
      data = data.subspan(1);
    }
    return v;
  }
  std::uint8_t u8() {
    if (data.empty()) return 0;
    const std::uint8_t v = data[0];
    data = data.subspan(1);
    return v;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteArrayStorage storage;
  const StorageGrowth growth{.cap = 1 << 16, .mc = nullptr};
  Input in{std::span(data, size)};
  while (!in.data.empty()) {
    const ByteArrayStorage before = storage;
    // Stays Ok for the operations that report no outcome, which skips the comparison with the
    // snapshot for them.
    StorageOutcome outcome = StorageOutcome::Ok;
    switch (in.u8() % 9) {
      case 0: outcome = storage.set_length(in.u32(), growth); break;
      // The value may lie far past the end of the bytes, so later operations also meet such
      // positions.
      case 1: storage.position = in.u32(); break;
      case 2: {
        const std::size_t n = std::min<std::size_t>(in.u8(), in.data.size());
        outcome = storage.write_bytes(in.data.first(n), growth);
        // Consumed even when the write was refused, so that payload bytes are not taken for the
        // next opcode.
        in.data = in.data.subspan(n);
        break;
      }
      case 3: outcome = storage.write_uint(in.u32(), 1 + in.u8() % 8, growth); break;
      case 4: {
        std::uint64_t value = 0;
        outcome = storage.read_uint(1 + in.u8() % 8, value);
        break;
      }
      case 5: {
        std::span<const std::uint8_t> read;
        const std::uint32_t n = in.u32();
        outcome = storage.read(n, read);
        // The span handed out must have the full length asked for and end no later than the stored
        // bytes do.
        if (outcome == StorageOutcome::Ok) check(read.size() == n && read.data() + n <= storage.bytes.data() + storage.bytes.size());
        break;
      }
      case 6: {
        const std::size_t n = std::min<std::size_t>(in.u8(), in.data.size());
        outcome = storage.write_utf(in.data.first(n), growth);
        in.data = in.data.subspan(n);
        break;
      }
      case 7: {
        // Separate declarators are evaluated left to right, so the operands leave the input in
        // this order.
        const std::uint32_t source = in.u32(), count = in.u32(), destination = in.u32();
        outcome = storage.copy_within(source, count, destination, growth);
        break;
      }
      default: storage.clear(); break;
    }
    check(storage.bytes.size() <= growth.cap);
    // The position is compared as well, so a refused read must not have advanced it.
    if (outcome != StorageOutcome::Ok) check(storage.bytes == before.bytes && storage.position == before.position);
  }
  return 0;
}
