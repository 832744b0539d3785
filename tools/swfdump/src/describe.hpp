#pragma once
// One-line descriptions of decoded tag records for swfdump --records.
#include <string>

#include "swf/tag.hpp"

namespace swfdump {

std::string describe(const swf::Tag& tag);

}  // namespace swfdump
