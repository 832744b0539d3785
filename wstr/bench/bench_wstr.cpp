// Find, hash and equality of engine strings against the standard string views
// over the same units.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <string_view>

#include "wstr/wstr.hpp"

namespace {

// Prose-like text with the needle only at the end, so every search walks the
// whole haystack past many false starts on the needle's first letter.
std::string make_narrow(std::size_t len) {
  // The index mix visits the words in an uneven order: i = 0 to 5 picks entries 0, 7, 6, 6, 5 and
  // 4, so the text starts "the ten near near turn hands ". No word contains "needle" or the letter
  // z, and the searches below rely on both.
  static constexpr std::string_view words[] = {"the ", "nine ", "noon ", "clock ", "hands ", "turn ", "near ", "ten "};
  std::string s;
  for (std::size_t i = 0; s.size() < len; ++i) s += words[(i * 7 + i / 3) % 8];
  // The loop can overshoot by part of a word, so the text is cut to exactly len before the needle
  // goes on. For len 24 it stops at 29 characters, is cut to "the ten near near turn h" and ends
  // up 30 long, with the needle at index 24.
  s.resize(len);
  s += "needle";
  return s;
}

std::u16string make_wide(const std::string& narrow) {
  std::u16string s(narrow.begin(), narrow.end());
  // The bound keeps the last six units, the needle, unchanged. With 30 units only index 0 is
  // replaced; with 4102 units it is every 37th index from 0 to 4070.
  for (std::size_t i = 0; i + 6 < s.size(); i += 37) s[i] = u'\u3000';  // some units above 255
  return s;
}

// Members are initialised in declaration order, and narrow_copy, wide and wide_copy are each built
// from an earlier member, so narrow must stay first and wide must precede wide_copy. The copies
// exist for the equality benchmarks, which need equal contents at different addresses.
struct Data {
  std::string narrow;
  std::string narrow_copy;
  std::u16string wide;
  std::u16string wide_copy;
  std::u16string cjk;  // every unit above 255
  explicit Data(std::size_t len)
      : narrow(make_narrow(len)), narrow_copy(narrow), wide(make_wide(narrow)), wide_copy(wide) {
    // The text is plain ASCII, so c is never negative and each sum stays above 0x4E00: 'n' (0x6E)
    // becomes 0x4E6E.
    for (char c : narrow) cjk.push_back(static_cast<char16_t>(0x4E00 + c));
  }
};

const Data& data(std::size_t len) {
  // Both sets are built on the first call and live until the program exits, so the views taken
  // from them stay valid. Benchmarks call data() before their timed loop, which keeps this
  // construction out of the measurements.
  static const Data small(24), large(4096);
  // Only two sets exist: any length above 24 gets the 4096 one, so a new size in OSTREL_SIZES also
  // needs its own Data here.
  return len <= 24 ? small : large;
}

// n counts bytes, not units, so callers with 16-bit text must double their length.
std::uint64_t fnv1a_bytes(const void* p, std::size_t n) {
  wstr::Fnv1a64 h;
  h.write(static_cast<const std::uint8_t*>(p), n);
  return h.finish();
}

// ----- find -----
// The needles are opaque to the optimiser on both sides, as a needle computed
// at run time would be.
void BM_Find_StringView(benchmark::State& state) {
  std::string_view hay = data(state.range(0)).narrow;
  std::string_view needle = "needle";
  benchmark::DoNotOptimize(needle);
  for (auto _ : state) benchmark::DoNotOptimize(hay.find(needle));
}
void BM_Find_WStrNarrow(benchmark::State& state) {
  // from_latin1 only wraps the string's storage, so the loop times the search and no copying.
  wstr::WStr hay = wstr::WStr::from_latin1(data(state.range(0)).narrow);
  wstr::WStr needle = wstr::WStr::from_latin1("needle");
  benchmark::DoNotOptimize(needle);
  for (auto _ : state) benchmark::DoNotOptimize(hay.find(needle));
}
void BM_Find_U16StringView(benchmark::State& state) {
  std::u16string_view hay = data(state.range(0)).wide;
  std::u16string_view needle = u"needle";
  benchmark::DoNotOptimize(needle);
  for (auto _ : state) benchmark::DoNotOptimize(hay.find(needle));
}
void BM_Find_WStrWide(benchmark::State& state) {
  wstr::WStr hay = wstr::WStr::from_wide(data(state.range(0)).wide);
  // The needle is wide like the haystack, so this measures a search between strings of the same
  // width.
  wstr::WStr needle = wstr::WStr::from_wide(u"needle");
  benchmark::DoNotOptimize(needle);
  for (auto _ : state) benchmark::DoNotOptimize(hay.find(needle));
}
void BM_FindChar_StringView(benchmark::State& state) {
  std::string_view hay = data(state.range(0)).narrow;
  // The letter z never occurs, so this is a full scan that ends in a miss.
  for (auto _ : state) benchmark::DoNotOptimize(hay.find('z'));
}
void BM_FindChar_WStrNarrow(benchmark::State& state) {
  wstr::WStr hay = wstr::WStr::from_latin1(data(state.range(0)).narrow);
  for (auto _ : state) benchmark::DoNotOptimize(hay.find('z'));
}
void BM_FindChar_U16StringView(benchmark::State& state) {
  std::u16string_view hay = data(state.range(0)).wide;
  for (auto _ : state) benchmark::DoNotOptimize(hay.find(u'z'));
}
void BM_FindChar_WStrWide(benchmark::State& state) {
  wstr::WStr hay = wstr::WStr::from_wide(data(state.range(0)).wide);
  for (auto _ : state) benchmark::DoNotOptimize(hay.find(u'z'));
}

// ----- hash: the hash-map hash against the standard library's -----
void BM_Hash_StringView(benchmark::State& state) {
  std::string_view s = data(state.range(0)).narrow;
  for (auto _ : state) {
    // Making s opaque on each pass stops the compiler from computing the hash once and reusing it
    // for the whole loop.
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(std::hash<std::string_view>{}(s));
  }
}
void BM_Hash_WStrNarrow(benchmark::State& state) {
  wstr::WStr s = wstr::WStr::from_latin1(data(state.range(0)).narrow);
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(wstr::Hash{}(s));
  }
}
void BM_Hash_U16StringView(benchmark::State& state) {
  std::u16string_view s = data(state.range(0)).wide;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(std::hash<std::u16string_view>{}(s));
  }
}
void BM_Hash_WStrWide(benchmark::State& state) {
  wstr::WStr s = wstr::WStr::from_wide(data(state.range(0)).wide);
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(wstr::Hash{}(s));
  }
}
// In the wide text at most one unit in 37 is above 255, while here all are, which shows whether
// hashing cost depends on unit values as well as on length.
void BM_Hash_U16StringViewCjk(benchmark::State& state) {
  std::u16string_view s = data(state.range(0)).cjk;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(std::hash<std::u16string_view>{}(s));
  }
}
void BM_Hash_WStrWideCjk(benchmark::State& state) {
  wstr::WStr s = wstr::WStr::from_wide(data(state.range(0)).cjk);
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(wstr::Hash{}(s));
  }
}

// ----- FNV-1a (the interner's hash) against FNV-1a over the views' bytes -----
void BM_Fnv_StringView(benchmark::State& state) {
  std::string_view s = data(state.range(0)).narrow;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(fnv1a_bytes(s.data(), s.size()));
  }
}
void BM_Fnv_WStrNarrow(benchmark::State& state) {
  wstr::WStr s = wstr::WStr::from_latin1(data(state.range(0)).narrow);
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(wstr::fnv1a_hash(s));
  }
}
void BM_Fnv_U16StringView(benchmark::State& state) {
  std::u16string_view s = data(state.range(0)).wide;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);
    // Two bytes per unit: the 30-unit text feeds 60 bytes, including the zero high bytes of the
    // ASCII units.
    benchmark::DoNotOptimize(fnv1a_bytes(s.data(), s.size() * 2));
  }
}
void BM_Fnv_WStrWide(benchmark::State& state) {
  wstr::WStr s = wstr::WStr::from_wide(data(state.range(0)).wide);
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);
    // Unlike the raw-byte version above, this hash must give the same value for the same units
    // stored narrow, a rule the fuzz target checks, so it cannot simply hash the wide storage as
    // it lies in memory.
    benchmark::DoNotOptimize(wstr::fnv1a_hash(s));
  }
}

// ----- equality of equal strings in different buffers -----
void BM_Eq_StringView(benchmark::State& state) {
  std::string_view a = data(state.range(0)).narrow, b = data(state.range(0)).narrow_copy;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(a == b);
  }
}
void BM_Eq_WStrNarrow(benchmark::State& state) {
  wstr::WStr a = wstr::WStr::from_latin1(data(state.range(0)).narrow);
  // Viewing the copy matters: WStr equality returns at once when pointer and length word both
  // match, so two views of one buffer would never reach the memcmp.
  wstr::WStr b = wstr::WStr::from_latin1(data(state.range(0)).narrow_copy);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(a == b);
  }
}
void BM_Eq_U16StringView(benchmark::State& state) {
  std::u16string_view a = data(state.range(0)).wide, b = data(state.range(0)).wide_copy;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(a == b);
  }
}
void BM_Eq_WStrWide(benchmark::State& state) {
  wstr::WStr a = wstr::WStr::from_wide(data(state.range(0)).wide);
  // Equal length words and different pointers lead to a memcmp over twice the length in bytes, 60
  // for the small text and 8204 for the large.
  wstr::WStr b = wstr::WStr::from_wide(data(state.range(0)).wide_copy);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(a == b);
  }
}

// Expands to calls chained onto the pointer that BENCHMARK yields, so each function runs once per
// size. The argument is the length before the needle is added; the strings really hold 30 and 4102
// units.
#define OSTREL_SIZES ->Arg(24)->Arg(4096)
BENCHMARK(BM_Find_StringView) OSTREL_SIZES;
BENCHMARK(BM_Find_WStrNarrow) OSTREL_SIZES;
BENCHMARK(BM_Find_U16StringView) OSTREL_SIZES;
BENCHMARK(BM_Find_WStrWide) OSTREL_SIZES;
BENCHMARK(BM_FindChar_StringView) OSTREL_SIZES;
BENCHMARK(BM_FindChar_WStrNarrow) OSTREL_SIZES;
BENCHMARK(BM_FindChar_U16StringView) OSTREL_SIZES;
BENCHMARK(BM_FindChar_WStrWide) OSTREL_SIZES;
BENCHMARK(BM_Hash_StringView) OSTREL_SIZES;
BENCHMARK(BM_Hash_WStrNarrow) OSTREL_SIZES;
BENCHMARK(BM_Hash_U16StringView) OSTREL_SIZES;
BENCHMARK(BM_Hash_WStrWide) OSTREL_SIZES;
BENCHMARK(BM_Hash_U16StringViewCjk) OSTREL_SIZES;
BENCHMARK(BM_Hash_WStrWideCjk) OSTREL_SIZES;
BENCHMARK(BM_Fnv_StringView) OSTREL_SIZES;
BENCHMARK(BM_Fnv_WStrNarrow) OSTREL_SIZES;
BENCHMARK(BM_Fnv_U16StringView) OSTREL_SIZES;
BENCHMARK(BM_Fnv_WStrWide) OSTREL_SIZES;
BENCHMARK(BM_Eq_StringView) OSTREL_SIZES;
BENCHMARK(BM_Eq_WStrNarrow) OSTREL_SIZES;
BENCHMARK(BM_Eq_U16StringView) OSTREL_SIZES;
BENCHMARK(BM_Eq_WStrWide) OSTREL_SIZES;

}  // namespace
