// The ABC listing resolves the names its instructions refer to.
#include <gtest/gtest.h>

#include <vector>

#include "abc_builder.hpp"
#include "swf/avm2/dump.hpp"
#include "swf/avm2/read.hpp"

namespace swf {
namespace {

// Builds a small file by hand, then checks name lookup alone before the listing that depends on
// it, so a failure shows which of the two broke.
TEST(AbcDumpTest, ResolvesNamesInInstructions) {
  avm2::testing::AbcBuilder b;
  b.u16(16).u16(46).u30(0).u30(0).u30(0);
  b.u30(4).str("flash.display").str("Sprite").str("trace");
  b.u30(2).u8(0x16).u30(1);
  b.u30(0);
  // Multiname 2 is the generic name 1.<3>, so its parameter points forward to an entry that is
  // read after it.
  b.u30(4).u8(0x07).u30(1).u30(2).u8(0x1D).u30(1).u30(1).u30(3).u8(0x07).u30(1).u30(3);
  b.u30(1).u30(0).u30(1).u30(0).u8(0);  // method 0: no params, returns Sprite
  b.u30(0).u30(0).u30(0);
  b.u30(1).u30(0).u30(2).u30(1).u30(0).u30(1);
  // The instructions start at offsets 0, 1, 3 and 6. The zero at 6 is no opcode, so the expected
  // listing ends there and leaves out the 0x47 at 7.
  b.u30(8).raw({0xD0, 0x5D, 0x03, 0x46, 0x02, 0x00, 0x00, 0x47});
  b.u30(0).u30(0);
  auto file = avm2::read::read_abc(Bytes(b.bytes()));
  ASSERT_TRUE(file) << file.error().message();
  EXPECT_EQ(avm2::multiname_text(*file, avm2::types::Index<avm2::types::Multiname>(1)), "flash.display::Sprite");
  EXPECT_EQ(avm2::multiname_text(*file, avm2::types::Index<avm2::types::Multiname>(2)),
            "flash.display::Sprite.<flash.display::trace>");
  std::string out;
  avm2::disassemble(*file, Bytes(file->method_bodies[0].code), out);
  EXPECT_EQ(out,
            "     0: getlocal 0\n"
            "     1: findpropstrict flash.display::trace\n"
            "     3: callproperty flash.display::Sprite.<flash.display::trace> (0 args)\n"
            "     6: error: Illegal opcode 0x0\n");
}

}  // namespace
}  // namespace swf
