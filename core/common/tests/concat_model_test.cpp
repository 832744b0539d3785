/*
 * Drives a long random run of string operations inside the arena and repeats each one on plain
 * std::u16string copies. Forty rounds of fifty steps build on strings left by earlier rounds;
 * after each round a full collection runs and the surviving strings are compared with their
 * copies. Index k is the only link between the two lists, so each change to one must be made to
 * the other at the same position.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/avm_string.hpp"
#include "string_arena.hpp"

namespace kestrune::testing {
namespace {

std::u16string units_of(wstr::WStr s) { return std::u16string(s.begin(), s.end()); }

// Random concatenations, substrings and collections checked against plain
// copies of the text: in-place appends must never change a string that exists.
TEST(AvmStringModel, RandomConcatenationsAndSubstringsKeepTheirUnits) {
  auto arena = make_string_arena();
  std::vector<std::u16string> model;
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    with_strings(arena, [&](StringContext& cx, StringRoot& root) {
      // True only in the first round, as the thinning step below keeps at least the last string.
      // The modulo by the list size needs a non-empty list.
      if (root.kept.empty()) {
        root.kept.push_back(AvmString::new_wstr(cx.mc, latin1("seed")));
        model.push_back(u"seed");
      }
      for (int step = 0; step < 50; ++step) {
        const std::size_t i = random() % root.kept.size();
        const std::size_t j = random() % root.kept.size();
        switch (random() % 4) {
          case 0:
          case 1: {  // concatenation, mostly onto the latest result
            // Two draws in three extend the newest string, which makes long append chains; the
            // others extend one that may have been appended to already.
            const std::size_t left = random() % 3 ? root.kept.size() - 1 : i;
            // This break leaves the switch, so the step adds nothing to either list.
            if (model[left].size() + model[j].size() > 20000) break;  // keep the test small
            root.kept.push_back(AvmString::concat(cx.mc, root.kept[left], root.kept[j]));
            model.push_back(model[left] + model[j]);
            break;
          }
          case 2: {  // substring
            const auto len = static_cast<std::uint32_t>(model[i].size());
            // start may equal len and end may equal start, so empty substrings occur. With len 5
            // and start 3, end is 3, 4 or 5.
            const std::uint32_t start = len ? random() % (len + 1) : 0;
            const std::uint32_t end = start + (len - start ? random() % (len - start + 1) : 0);
            root.kept.push_back(AvmString::substring(cx, root.kept[i], start, end));
            model.push_back(model[i].substr(start, end - start));
            break;
          }
          case 3: {  // a new short string, sometimes wide
            // 0x3042 does not fit in one byte, so such a string has to be wide.
            std::u16string text(1 + random() % 3, static_cast<char16_t>(random() % 2 ? u'a' + random() % 26 : 0x3042));
            wstr::WString buffer;
            for (char16_t c : text) buffer.push_unit(c);
            root.kept.push_back(AvmString::from_wstring(cx.mc, std::move(buffer)));
            model.push_back(text);
            break;
          }
        }
      }
      // Drop a random half now and then, so collections free shared buffers.
      if (round % 5 == 4) {
        std::vector<AvmString> kept;
        std::vector<std::u16string> kept_model;
        for (std::size_t k = 0; k < root.kept.size(); ++k) {
          // The last string is kept whatever the draw, so the list never becomes empty.
          if (random() % 2 || k + 1 == root.kept.size()) {
            kept.push_back(root.kept[k]);
            kept_model.push_back(model[k]);
          }
        }
        root.kept = std::move(kept);
        model = std::move(kept_model);
      }
    });
    arena.collect_all();
    with_strings(arena, [&](StringContext&, StringRoot& root) {
      ASSERT_EQ(root.kept.size(), model.size());
      for (std::size_t k = 0; k < model.size(); ++k) {
        ASSERT_EQ(units_of(root.kept[k].as_wstr()), model[k]) << "round " << round << ", string " << k;
      }
    });
  }
}

}  // namespace
}  // namespace kestrune::testing
