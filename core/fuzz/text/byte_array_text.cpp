// A ByteArray's bytes made text, by toString's rule and by readUTF's: any
// bytes give a string no longer than the bytes, without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "gc/arena.hpp"

using namespace kestrune;

namespace {
struct FuzzRoot {
  void trace(gc::Tracer&) const {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gc::Arena<FuzzRoot> arena([](gc::Mutation&) { return FuzzRoot{}; });
  arena.mutate([&](gc::Mutation& mc, FuzzRoot&) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (avm2::byte_array::text_from_bytes(mc, bytes).len() > size) std::abort();
    if (avm2::byte_array::utf_text(mc, bytes).len() > size) std::abort();
  });
  return 0;
}
