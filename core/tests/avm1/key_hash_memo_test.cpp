// The memo of member-name hashes answers for each string by its identity:
// equal texts in other strings, other texts in the same slot and names
// pushed out and hashed again all give the hash of their own units.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/avm1/key_hash_memo.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace key_hash_memo_test {

using testing::Harness;

TEST(KeyHashMemo, EveryStringGetsTheHashOfItsOwnUnits) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    // More names than entries, so slots are shared and entries replaced;
    // each text in two strings, so a memo answering by slot alone would be
    // seen.
    std::vector<AvmString> names;
    for (int i = 0; i < 3 * static_cast<int>(KeyHashMemo::kEntries); ++i) {
      const std::string text = "member" + std::to_string(i / 2);
      names.push_back(AvmString::new_wstr(cx.mc, wstr::WStr::from_latin1(text)));
    }
    KeyHashMemo memo;
    for (int pass = 0; pass < 3; ++pass)
      for (const AvmString name : names)
        EXPECT_EQ(memo.hash(name), property_key_hash(name.as_wstr())) << name.display() << " pass " << pass;
  });
}

}  // namespace key_hash_memo_test
}  // namespace kestrune::avm1
