#include "base/allocator.hpp"

#include <climits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace base {

bool retain_freed_memory(AllocatorRetention retention) {
#if defined(__GLIBC__)
  auto as_int = [](std::size_t bytes) { return bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes); };
  // Setting either value also stops the library from moving the thresholds by
  // itself, so both are set: a fixed own-pages size keeps mid-sized blocks
  // (display-list arrays, pixel rows) in the heap where they are reused.
  bool trim = mallopt(M_TRIM_THRESHOLD, as_int(retention.keep_free_bytes)) == 1;
  bool own_pages = mallopt(M_MMAP_THRESHOLD, as_int(retention.own_pages_from_bytes)) == 1;
  return trim && own_pages;
#else
  (void)retention;
  return false;
#endif
}

}  // namespace base
