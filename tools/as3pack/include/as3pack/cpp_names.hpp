#pragma once
// The C++ names that the generated tables give to the library's natives:
// ActionScript names in lower case with underscores, packages as nested
// namespaces, so `flash.display::MovieClip/gotoAndPlay` becomes
// `flash::display::movie_clip::goto_and_play`.
#include <string>
#include <string_view>

namespace as3pack {

// "gotoAndPlay" -> "goto_and_play", "XMLList" -> "xml_list", "Vector$int" ->
// "vector_int"; a C++ keyword gets a trailing underscore ("int_").
std::string snake_case(std::string_view name);

// "flash.display" -> "flash::display"; "" -> "toplevel". Underscores around a
// segment are dropped ("__AS3__.vec" -> "as3::vec").
std::string package_path(std::string_view package);

// Whether the text is a C++ identifier path ("a::b_c") without keywords
// ("int::construct" is not; "int_::construct" is).
bool is_cpp_path(std::string_view path);

}  // namespace as3pack
