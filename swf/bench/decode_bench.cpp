// Decoding every tag of every real movie, against inflating the same movies'
// zlib bodies: tag decoding should cost no more than the inflation before it.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/log.hpp"
#include "swf/container.hpp"
#include "swf/tag.hpp"
#include "base/testing/paths.hpp"

namespace {

namespace fs = std::filesystem;

// Three benchmarks share one list of movies, which movies() loads once and then hands out by
// reference. decode_all_tags walks a movie's decompressed body, while inflate_movie works from the
// compressed file kept beside it, so both sides of the comparison start from the same movie. The
// last benchmark times the two passes itself and reports their ratio.
struct Movie {
  std::vector<std::uint8_t> file;  // the zlib-compressed file
  std::vector<std::uint8_t> body;  // its decompressed tag stream
  std::uint8_t version = 0;
  std::size_t inflated_len = 0;
};

const std::vector<Movie>& movies() {
  static const std::vector<Movie> all = [] {
    base::log::set_filter(base::log::Filter::parse("off"));
    std::vector<Movie> out;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(OSTREL_FIXTURES_DIR) / "real")) {
      if (!entry.is_regular_file() || entry.path().extension() != ".swf") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      Movie movie;
      movie.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      // The size test also protects inflate_movie, which subtracts 8 from the file size: a shorter
      // file would wrap the unsigned result.
      if (movie.file.size() < 8 || movie.file[0] != 'C') continue;  // zlib movies only
      auto swf = swf::read::decompress_swf(swf::Bytes(movie.file.data(), movie.file.size()));
      // A file that fails to decompress is left out of the list, so it counts in neither the
      // timings nor the "movies" counter.
      if (!swf) continue;
      movie.body = std::move(swf->data);
      movie.version = swf->header.header.version;
      movie.inflated_len = swf->header.uncompressed_len;
      out.push_back(std::move(movie));
    }
    return out;
  }();
  return all;
}

std::size_t decode_all_tags(const Movie& movie) {
  swf::read::Reader reader(swf::Bytes(movie.body.data(), movie.body.size()), movie.version);
  std::size_t count = 0;
  while (!reader.empty()) {
    auto tag = swf::read::read_tag(reader);
    // A SwfParseError concerns one tag, which is still counted, and the walk goes on with the
    // next; any other error ends the walk.
    if (!tag && tag.error().kind() != swf::ErrorKind::SwfParseError) break;
    ++count;
    if (tag) benchmark::DoNotOptimize(tag->index());
    if (tag && tag->is<swf::End>()) break;
  }
  return count;
}

std::size_t inflate_movie(const Movie& movie, std::vector<std::uint8_t>& out) {
  // The caller passes the same buffer for each movie, so memory is allocated only when a movie
  // needs more than the current capacity.
  out.resize(movie.inflated_len);
  z_stream stream{};
  inflateInit(&stream);
  // The first 8 bytes of a zlib SWF (signature, version, length) are stored uncompressed; the zlib
  // stream starts after them.
  stream.next_in = const_cast<Bytef*>(movie.file.data() + 8);
  stream.avail_in = static_cast<uInt>(movie.file.size() - 8);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  inflate(&stream, Z_FINISH);
  std::size_t produced = out.size() - stream.avail_out;
  inflateEnd(&stream);
  return produced;
}

void BM_DecodeEveryTag(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const Movie& movie : movies()) {
      benchmark::DoNotOptimize(decode_all_tags(movie));
      // Both throughput benchmarks count decompressed body bytes, which keeps their rates
      // comparable.
      bytes += movie.body.size();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_DecodeEveryTag)->Unit(benchmark::kMillisecond);

void BM_InflateEveryMovie(benchmark::State& state) {
  std::vector<std::uint8_t> out;
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const Movie& movie : movies()) {
      benchmark::DoNotOptimize(inflate_movie(movie, out));
      bytes += movie.body.size();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_InflateEveryMovie)->Unit(benchmark::kMillisecond);

// Both in one run, alternating, so that the ratio compares like with like.
void BM_DecodeToInflateRatio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  std::vector<std::uint8_t> out;
  Clock::duration decode{}, inflate_time{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (const Movie& movie : movies()) benchmark::DoNotOptimize(inflate_movie(movie, out));
    auto t1 = Clock::now();
    for (const Movie& movie : movies()) benchmark::DoNotOptimize(decode_all_tags(movie));
    auto t2 = Clock::now();
    inflate_time += t1 - t0;
    decode += t2 - t1;
  }
  state.counters["movies"] = static_cast<double>(movies().size());
  // Converting to floating-point seconds first avoids an integer division of ticks: 30 ms of
  // decoding over 40 ms of inflating gives 0.75, and a value below 1 means decoding was cheaper.
  state.counters["ratio"] = std::chrono::duration<double>(decode).count() /
                            std::chrono::duration<double>(inflate_time).count();
}
BENCHMARK(BM_DecodeToInflateRatio)->Unit(benchmark::kMillisecond);

}  // namespace
