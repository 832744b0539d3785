// The AVM1 listing: nested blocks, failures and blocks nested too deeply.
#include <gtest/gtest.h>

#include <vector>

#include "base/log.hpp"
#include "swf/avm1/disassemble.hpp"

namespace swf {
namespace {

TEST(Avm1DisassembleTest, ListsNestedBlocksAndStopsAtAFailure) {
  std::vector<std::uint8_t> code{0x96, 0x04, 0x00, 0x00, 'h',  'i',  0x00,  // Push "hi"
                                 0x9B, 0x08, 0x00, 'f',  0x00, 0x01, 0x00,
                                 'x',  0x00, 0x01, 0x00,         // DefineFunction f(x)
                                 0x17,                           // body: Pop
                                 0x99, 0x02, 0x00, 0xFB, 0xFF,   // Jump -5
                                 0x96, 0x05, 0x00, 0x07, 0x01};  // Push cut short
  base::log::Capture quiet("off");
  std::string out;
  avm1::disassemble(Bytes(code), out);
  // The numbers are byte offsets from the start of the code, inside nested blocks too. The first
  // Push fills 0 to 6 and the function's header 7 to 17, so its body is at 18. The jump counts
  // from its own end at 24, and 24 - 5 = 19 leads back to itself. The last Push has one of its
  // integer's four bytes, which ends the listing with an error.
  EXPECT_EQ(out,
            "     0: Push \"hi\"\n"
            "     7: DefineFunction \"f\" (\"x\") body 1 bytes\n"
            "        18: Pop\n"
            "    19: Jump -5 (-> 19)\n"
            "    24: error: Error parsing AVM1 bytecode: unterminated action Push\n");
}

TEST(Avm1DisassembleTest, DeepNestingIsSummarised) {
  // 40 With blocks, each holding the next one.
  std::vector<std::uint8_t> code;
  const int depth = 40;
  for (int i = 0; i < depth; ++i) {
    // Each With header takes five bytes, so the outermost block must cover 39 more headers and the
    // final byte, 5 * 39 + 1 = 196, and the innermost covers 1.
    std::uint16_t body = static_cast<std::uint16_t>(5 * (depth - 1 - i) + 1);
    code.insert(code.end(), {0x94, 0x02, 0x00, static_cast<std::uint8_t>(body), static_cast<std::uint8_t>(body >> 8)});
  }
  code.push_back(0x07);
  std::string out;
  avm1::disassemble(Bytes(code), out);
  EXPECT_NE(out.find("(blocks nested too deeply to list)"), std::string::npos);
  // Stop lies in the innermost block, so its absence shows that the listing ended before that
  // depth.
  EXPECT_EQ(out.find("Stop"), std::string::npos);
}

}  // namespace
}  // namespace swf
