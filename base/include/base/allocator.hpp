#pragma once
// How the process's allocator treats freed memory.
//
// The engine builds and drops large trees of small objects every frame (decoded
// AMF values, script objects and their slots, display lists). With the C
// library's defaults every drop that frees the top of the heap hands the pages
// back to the system, and the next frame faults them in again: in the
// engine's benchmarks that was up to 40% of the time. A screensaver runs for
// hours with a working set that hardly changes, so it keeps freed memory for
// reuse up to a bound instead.
#include <cstddef>

namespace base {

struct AllocatorRetention {
  // Free memory at the top of the heap kept before any is handed back.
  std::size_t keep_free_bytes = std::size_t{64} << 20;
  // Blocks from this size up get pages of their own, handed back on free.
  std::size_t own_pages_from_bytes = std::size_t{32} << 20;
};

// Applies `retention` to the whole process; call once, first thing in main.
// Answers false where the C library offers no such setting (nothing changes).
bool retain_freed_memory(AllocatorRetention retention = {});

}  // namespace base
