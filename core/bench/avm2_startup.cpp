// Start-up of the AVM2 machine over the built-in library, split into its
// phases: parsing the library (movie and ABC block), loading its classes
// (native tables, the bootstrap of Object and Class, every class loaded and
// exported), the whole start-up (the rest is running the two scripts and
// registering the system classes), and a whole player build.
#include <benchmark/benchmark.h>

#include <memory>

#include "as3_builtins/builtins.hpp"
#include "avm2_standin.hpp"
#include "common/swf_movie.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/early_classes.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/avm2/globals/native_tables.hpp"
#include "core/player/builder.hpp"
#include "gc/arena.hpp"
#include "swf/asset_tags.hpp"
#include "swf/avm2/read.hpp"

namespace avm2_startup_bench {

using namespace kestrune;
using namespace kestrune::avm2;

// The arena root is the one of programs that run bytecode on their own.
using Root = standin::Root;

// The library movie decompressed and its one ABC block parsed.
std::shared_ptr<const swf::avm2::types::AbcFile> parse_library() {
  auto movie = SwfMovie::from_data(as3_builtins::library_movie(), "file:///");
  if (!movie) return nullptr;
  swf::read::Reader reader(swf::Bytes(movie->data.data(), movie->data.size()), movie->version());
  std::shared_ptr<const swf::avm2::types::AbcFile> file;
  globals::load_builtins_tags(reader, [&](std::span<const std::uint8_t> abc) {
    if (auto parsed = swf::avm2::read::read_abc(abc))
      file = std::make_shared<const swf::avm2::types::AbcFile>(std::move(*parsed));
  });
  return file;
}

void BM_ParseLibrary(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(parse_library());
}
BENCHMARK(BM_ParseLibrary)->Unit(benchmark::kMillisecond);

void BM_LoadLibraryClasses(benchmark::State& state) {
  const auto file = parse_library();
  if (!file) {
    state.SkipWithError("the library does not parse");
    return;
  }
  for (auto _ : state) {
    gc::Arena<Root> arena(&Root::make);
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
      root.avm2.natives = globals::builtin_native_tables();
      auto tu = mc.make<TranslationUnit>(file, true, *root.avm2.builtins_domain);
      if (!load_early_classes(cx, tu) || !load_classes_of_unit(cx, tu)) state.SkipWithError("classes do not load");
    });
  }
}
BENCHMARK(BM_LoadLibraryClasses)->Unit(benchmark::kMillisecond);

void BM_Startup(benchmark::State& state) {
  for (auto _ : state) {
    gc::Arena<Root> arena(&Root::make);
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
      globals::load_builtins(cx);
    });
  }
}
BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond);

void BM_PlayerBuild(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlayerBuilder().build());
}
BENCHMARK(BM_PlayerBuild)->Unit(benchmark::kMillisecond);

}  // namespace avm2_startup_bench
