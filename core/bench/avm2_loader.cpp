// The largest movie of the fixtures through an AS3 Loader: its file rebuilt
// for `loaderInfo.bytes` (header written, tag data copied), and its bytes
// handed to `loadBytes` (the copy, decompression, the movie read whole and
// installed in the loader's placeholder clip).
// Goals: each under 5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/testing/paths.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/loader.hpp"
#include "core/avm2/loader_info_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "nested_clips.hpp"

namespace avm2_loader_bench {

using namespace kestrune;
namespace loader_info = avm2::globals::flash::display::loader_info;
namespace loader = avm2::globals::flash::display::loader;

// The largest .swf file of the fixtures, as bytes.
const std::vector<std::uint8_t>& largest_file() {
  // The walk and the read run once, on the first call, and later calls get the same vector. Both
  // benchmarks make that first call ahead of their timing loops, so disk access is not timed.
  static const auto bytes = [] {
    std::filesystem::path largest;
    std::uintmax_t size = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(OSTREL_FIXTURES_DIR) + "/real")) {
      // The size must be strictly greater, so the first of two equally large files wins and an
      // empty file is never chosen. The extension match is case-sensitive.
      if (entry.path().extension() != ".swf" || entry.file_size() <= size) continue;
      size = entry.file_size();
      largest = entry.path();
    }
    std::ifstream in(largest, std::ios::binary);
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }();
  return bytes;
}

// Runs f exactly once, inside a single with_context call, so a benchmark's whole timing loop
// happens there and the objects it makes before the loop are used directly in every iteration. The
// player stays locked until f returns.
template <class F>
void in_player(F&& f) {
  PlayerHandle handle = PlayerBuilder().with_movie(bench::nested_clips(1, "file:///loader.swf")).build();
  auto player = lock_player_or_die(*handle);
  player->run_frame();
  player->with_context([&](UpdateContext& context) {
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    f(cx);
  });
}

void BM_LoaderInfoBytesOfTheLargestFixture(benchmark::State& state) {
  // Parsed before a player is built, so a movie that does not read ends the benchmark early and
  // the parse is not timed.
  auto movie = SwfMovie::from_data(largest_file(), "file:///largest.swf");
  if (!movie) {
    state.SkipWithError("the largest fixture does not read");
    return;
  }
  // The clip, the loader info and the stream below all share this one movie.
  const auto shared = std::make_shared<const SwfMovie>(std::move(*movie));
  in_player([&](avm2::Context& cx) {
    const MovieClip clip = MovieClip::new_empty(cx.mc, shared);
    auto info = *avm2::LoaderInfoObject::from_movie(cx, shared, std::nullopt, clip.as_display_object(), false);
    // The stream is set once, before the loop, and names the same movie and clip as the info, so
    // each get_bytes call starts from the same state.
    info.set_loader_stream(cx.mc, avm2::LoaderStreamSwf{shared, clip.as_display_object()});
    for (auto _ : state) {
      auto bytes = loader_info::get_bytes(cx, avm2::Value(avm2::Object(info)), {});
      benchmark::DoNotOptimize(bytes);
    }
    // The rate counts the movie's data once per iteration, not the size of the file on disk.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(shared->data.size()));
  });
}
BENCHMARK(BM_LoaderInfoBytesOfTheLargestFixture)->Unit(benchmark::kMillisecond);

void BM_LoadBytesOfTheLargestFixture(benchmark::State& state) {
  in_player([&](avm2::Context& cx) {
    // One ByteArray serves as the argument of all iterations; making it is not timed.
    const avm2::Value data(avm2::Object(
        avm2::ByteArrayObject::make(cx, cx.avm2.classes().byte_array.ptr, largest_file())));
    // The same Loader is used again and again, so from the second iteration on loadBytes works on
    // a loader that has already been given this movie.
    const avm2::Value made = *avm2::ClassObject::construct(cx, cx.avm2.classes().loader, {});
    for (auto _ : state) {
      const avm2::Value args[] = {data};
      auto done = loader::load_bytes(cx, made, args);
      if (!done) state.SkipWithError("loadBytes failed");
      benchmark::DoNotOptimize(done);
    }
  });
}
BENCHMARK(BM_LoadBytesOfTheLargestFixture)->Unit(benchmark::kMillisecond);

}  // namespace avm2_loader_bench
