// The main of every benchmark program: the process is set up as the
// screensaver sets up its own (the allocator keeps freed memory for reuse),
// so figures measure the engine the way it runs.
#include <benchmark/benchmark.h>

#include "base/allocator.hpp"

int main(int argc, char** argv) {
  base::retain_freed_memory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
