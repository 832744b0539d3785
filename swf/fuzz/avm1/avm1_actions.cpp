// Reads every action of the input and of the function, With and Try blocks
// nested in it, then lists it with the disassembler.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "swf/avm1/disassemble.hpp"
#include "swf/avm1/read.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static base::log::Capture quiet("off");
  using namespace swf::avm1::types;
  // Nested blocks wait on a work list with their depth; a bounded depth keeps
  // the walk linear in the input.
  struct Block {
    swf::Bytes code;
    unsigned depth;
  };
  std::vector<Block> pending{{swf::Bytes(data, size), 0}};
  while (!pending.empty()) {
    auto [code, depth] = pending.back();
    pending.pop_back();
    swf::avm1::read::Reader reader(code);
    std::vector<swf::Bytes> blocks;
    while (!reader.empty()) {
      auto action = reader.read_action();
      if (!action) break;
      if (const auto* f = std::get_if<DefineFunction>(&action->payload)) blocks.push_back(f->body);
      if (const auto* f = std::get_if<DefineFunction2>(&action->payload)) blocks.push_back(f->body);
      if (const auto* w = std::get_if<With>(&action->payload)) blocks.push_back(w->body);
      if (const auto* t = std::get_if<Try>(&action->payload)) {
        blocks.push_back(t->try_block);
        if (t->catch_block) blocks.push_back(t->catch_block->block);
        if (t->finally_block) blocks.push_back(*t->finally_block);
      }
    }
    if (depth < 32) {
      for (swf::Bytes b : blocks) pending.push_back({b, depth + 1});
    }
  }
  std::string listing;
  swf::avm1::disassemble(swf::Bytes(data, size), listing);
  return 0;
}
