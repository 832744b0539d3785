#pragma once
// The types of a module and the arena that holds them. The arena deduplicates:
// adding a type equal to one it holds (name included) returns that type's
// handle, so two handles name the same type exactly when they are equal.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "render/shader_ir/handle.hpp"

namespace render::shader_ir {

enum class ScalarKind : std::uint8_t { F32, I32, U32, Bool };
enum class ImageDim : std::uint8_t { D2, Cube };

// Where an entry point's input or output comes from or goes to.
enum class BuiltIn : std::uint8_t { ClipPosition, FragmentPosition };
enum class Interpolation : std::uint8_t { Perspective, Linear, Flat };
enum class Sampling : std::uint8_t { Center, Centroid, Sample };
struct Location {
  std::uint32_t location = 0;
  std::optional<Interpolation> interpolation;
  std::optional<Sampling> sampling;
  bool operator==(const Location&) const = default;
};
using Binding = std::variant<BuiltIn, Location>;

struct Scalar {
  ScalarKind kind = ScalarKind::F32;
  bool operator==(const Scalar&) const = default;
};
struct Vector {
  ScalarKind kind = ScalarKind::F32;
  std::uint8_t size = 4;  // 2 to 4
  bool operator==(const Vector&) const = default;
};
// f32 matrices, stored by columns; only square shapes are valid.
struct Matrix {
  std::uint8_t columns = 4;
  std::uint8_t rows = 4;
  bool operator==(const Matrix&) const = default;
};
struct Array {
  TypeHandle base;
  std::uint32_t size = 1;
  std::uint32_t stride = 16;  // bytes between elements
  bool operator==(const Array&) const = default;
};
struct StructMember {
  std::string name;
  TypeHandle type;
  std::optional<Binding> binding;
  bool operator==(const StructMember&) const = default;
};
struct Struct {
  std::vector<StructMember> members;
  bool operator==(const Struct&) const = default;
};
// A sampled float texture.
struct Image {
  ImageDim dim = ImageDim::D2;
  bool operator==(const Image&) const = default;
};
// A filtering, non-comparison sampler.
struct Sampler {
  bool operator==(const Sampler&) const = default;
};

using TypeInner = std::variant<Scalar, Vector, Matrix, Array, Struct, Image, Sampler>;

struct Type {
  std::string name;  // empty for most types; structs carry theirs
  TypeInner inner;
  bool operator==(const Type&) const = default;
};

class TypeArena {
public:
  // The handle of the equal type already held, or of `type` appended.
  TypeHandle add(Type type);
  // Null for a handle the arena does not hold.
  const Type* get(TypeHandle handle) const { return handle.index < types_.size() ? &types_[handle.index] : nullptr; }
  const Type& operator[](TypeHandle handle) const { return types_.at(handle.index); }
  std::size_t size() const { return types_.size(); }
  std::span<const Type> all() const { return types_; }
  bool operator==(const TypeArena&) const = default;

private:
  std::vector<Type> types_;
};

// Short ways to write the common types.
namespace types {
inline Type scalar(ScalarKind kind) { return {{}, Scalar{kind}}; }
inline Type f32() { return scalar(ScalarKind::F32); }
inline Type i32() { return scalar(ScalarKind::I32); }
inline Type u32() { return scalar(ScalarKind::U32); }
inline Type boolean() { return scalar(ScalarKind::Bool); }
inline Type vector(ScalarKind kind, std::uint8_t size) { return {{}, Vector{kind, size}}; }
inline Type vec(std::uint8_t size) { return vector(ScalarKind::F32, size); }
inline Type matrix(std::uint8_t size) { return {{}, Matrix{size, size}}; }
inline Type array(TypeHandle base, std::uint32_t size, std::uint32_t stride) { return {{}, Array{base, size, stride}}; }
inline Type structure(std::string name, std::vector<StructMember> members) {
  return {std::move(name), Struct{std::move(members)}};
}
inline Type image(ImageDim dim) { return {{}, Image{dim}}; }
inline Type sampler() { return {{}, Sampler{}}; }
}  // namespace types

}  // namespace render::shader_ir
