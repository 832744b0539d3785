#include "base/allocator.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Under AddressSanitizer the sanitizer's allocator serves every block and the
// C library's settings and figures do not apply.
#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_SANITIZED_ALLOCATOR 1
#endif
#endif

namespace {

#if defined(__GLIBC__) && !defined(OSTREL_SANITIZED_ALLOCATOR)
// Freed small blocks at the top of the heap stay with the process (up to the
// bound) instead of going back to the system, so the next use faults nothing in.
TEST(Allocator, FreedMemoryAtTheTopOfTheHeapIsKeptForReuse) {
  ASSERT_TRUE(base::retain_freed_memory());
  constexpr std::size_t block = 1024;
  constexpr std::size_t count = 8192;  // 8 MiB in small blocks, all from the heap
  std::vector<std::unique_ptr<char[]>> blocks;
  blocks.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    blocks.push_back(std::make_unique<char[]>(block));
    blocks.back()[0] = 1;
  }
  blocks.clear();
  // With the library's defaults the top is trimmed to about 128 KiB here.
  EXPECT_GE(mallinfo2().keepcost, std::size_t{4} << 20);
}
#endif

}  // namespace
