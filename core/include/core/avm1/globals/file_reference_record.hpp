#pragma once
// The data of an AVM1 FileReference: a copy of what the last dialog chose
// (the object keeps no handle on the chosen file), and the text the script
// gave as postData. Every field is empty until a dialog result is stored.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/avm_string.hpp"
#include "core/avm1/object.hpp"
#include "gc/tracer.hpp"

namespace kestrune::avm1 {

struct FileReferenceRecord {
  std::vector<std::uint8_t> contents;
  std::optional<double> size;
  std::optional<Object> creation_date;
  std::optional<Object> modification_date;
  // UTF-8.
  std::optional<std::string> creator;
  std::optional<std::string> name;
  std::optional<std::string> type;
  std::optional<AvmString> post_data;
  bool initialised = false;

  void trace(gc::Tracer& tracer) const {
    tracer.trace(creation_date);
    tracer.trace(modification_date);
    tracer.trace(post_data);
  }
};

}  // namespace kestrune::avm1
