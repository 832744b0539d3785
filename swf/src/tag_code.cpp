/*
 * Gives a tag code as text: its name if known, otherwise Unknown(n) with the number.
 */
#include "swf/tag_code.hpp"

#include <fmt/format.h>

namespace swf {

std::string format_tag_code(std::uint16_t code) {
  if (auto named = tag_code_from_u16(code)) return std::string(tag_code_name(*named));
  return fmt::format("Unknown({})", code);
}

}  // namespace swf
