#pragma once
// swf::avm1::read::Reader: the lazy AVM1 action reader. It is a cursor over one
// run of action bytes (a DoAction or DoInitAction body, the actions of a clip
// event or a button condition, or a function, With or Try block) and decodes
// one action per call, so a malformed action is met only when execution reaches
// it. It decodes layout only: no constant-pool lookups, no branches followed, no
// text decoded; every string and code block is a view into the bytes.
//
// The only failure is running out of bytes: swf::Error of kind Avm1ParseError,
// "Error parsing AVM1 bytecode: incomplete action header" (opcode 0) or
// "... unterminated action {name}" (the action's code). Malformed but readable
// data (an invalid push type, a short Try, a declared length that disagrees with
// the fields) is logged under "swf::avm1::read" and the action returned.
#include <cstddef>

#include "swf/avm1/types.hpp"
#include "swf/error.hpp"
#include "swf/types.hpp"

namespace swf::avm1::read {

class Reader {
public:
  Reader() = default;
  explicit Reader(Bytes code) : code_(code) {}

  // The whole code this reader walks.
  Bytes code() const { return code_; }
  // The offset of the next action within the code.
  std::size_t position() const { return pos_; }
  // The bytes left after the cursor.
  std::size_t size() const { return code_.size() - pos_; }
  bool empty() const { return pos_ >= code_.size(); }
  // Places the cursor at an offset of the same code; an offset past the end
  // leaves the cursor at the end.
  void seek(std::size_t offset) { pos_ = offset < code_.size() ? offset : code_.size(); }

  // The next action. The reader moves past the whole action (header, payload
  // and nested blocks), also when its payload fails; after a header failure it
  // stands just past the code byte.
  Result<types::Action> read_action();

private:
  Bytes code_;
  std::size_t pos_ = 0;
};

}  // namespace swf::avm1::read
