#pragma once
// Text to nodes: the argument of the XML and XMLList constructors read by
// the engine's XML pull parser into the list of top-level nodes, with the
// namespace prefixes resolved and every malformation a numbered TypeError
// (#1083-#1104). DOCTYPE declarations are skipped, never expanded.
#include <optional>
#include <vector>

#include "common/avm_string.hpp"
#include "core/avm2/e4x/node.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::e4x {

// The XML settings that shape a parse.
struct ParseSettings {
  bool ignore_comments = true;
  bool ignore_processing_instructions = true;
  bool ignore_whitespace = true;
};

// The top-level nodes of `value`'s text in document order. Undefined and
// null read as the empty text; XML and XMLList objects as their
// toXMLString. `default_xml_namespace`: the running activation's, given to
// unprefixed elements when no default namespace is declared.
Result<std::vector<E4XNode>> parse(Context& cx, const Value& value,
                                   const std::optional<AvmString>& default_xml_namespace, ParseSettings settings);
// The same from UTF-8 text.
Result<std::vector<E4XNode>> parse_utf8(Context& cx, std::string_view text,
                                        const std::optional<AvmString>& default_xml_namespace,
                                        ParseSettings settings);

}  // namespace kestrune::avm2::e4x
