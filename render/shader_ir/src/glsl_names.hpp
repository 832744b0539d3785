#pragma once
// How the back end spells the module's names and types. Every name carries
// its kind and index, so the module's own names (which come from movies) are
// only decoration: they cannot clash with each other or with the language.
#include <fmt/format.h>

#include <string>
#include <string_view>

#include "render/shader_ir/module.hpp"
#include "render/shader_ir/validator.hpp"

namespace render::shader_ir::glsl {

// "_g3_texture0": the prefix, then the name reduced to letters, digits and
// single underscores, cut to a length that keeps the text readable.
std::string mangle(std::string_view prefix, std::uint32_t index, std::string_view name);

// float, ivec3, mat4, _t2_Name, texture2D, sampler; arrays give their element.
std::string type_name(const Module& module, const ValueType& type);
// "vec4 name" or "vec4 name[28]".
std::string declaration(const Module& module, const ValueType& type, std::string_view name);
// The zero value of a constructible type.
std::string zero(const Module& module, const ValueType& type);
std::string literal(const Literal& literal);
std::string member_name(const Module& module, TypeHandle struct_type, std::uint32_t member);

}  // namespace render::shader_ir::glsl
