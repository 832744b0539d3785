#pragma once
// The script objects a display object holds. The display list keeps them
// alive and compares them but cannot look into them: each script machine
// makes these handles of its own objects and turns them back (avm1::Object,
// avm2::Object). `Machine` keeps the two machines' handles apart; `tag` is
// what the machine keeps beside the record (the AVM2 kind tag).
#include <cstdint>

#include "gc/gc.hpp"

namespace kestrune {

template <class Machine>
class ScriptHandle {
public:
  ScriptHandle(std::uint8_t tag, gc::Gc<gc::Object> record) : tag_(tag), record_(record) {}

  std::uint8_t tag() const { return tag_; }
  gc::Gc<gc::Object> record() const { return record_; }

  friend bool operator==(ScriptHandle a, ScriptHandle b) { return a.record_ == b.record_; }
  void trace(gc::Tracer& tracer) const { tracer.trace(record_); }

private:
  std::uint8_t tag_;
  gc::Gc<gc::Object> record_;
};

struct Avm1Machine;
struct Avm2Machine;
using Avm1ObjectHandle = ScriptHandle<Avm1Machine>;
using Avm2ObjectHandle = ScriptHandle<Avm2Machine>;

}  // namespace kestrune
