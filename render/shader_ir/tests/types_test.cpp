// The type arena: equal types share one handle, and what goes in comes back.
#include <gtest/gtest.h>

#include "render/shader_ir/module.hpp"

namespace render::shader_ir {
namespace {

// The second add of vec4<f32> hands back the first handle and stores nothing, while the i32 vector
// differs in scalar kind and gets a slot. That leaves three types: vec4<f32>, f32 and vec4<i32>.
TEST(TypeArena, AddingAnExistingTypeGivesItsHandle) {
  TypeArena arena;
  const TypeHandle first = arena.add(types::vec(4));
  const TypeHandle f32 = arena.add(types::f32());
  EXPECT_EQ(arena.add(types::vec(4)), first);
  EXPECT_NE(arena.add(types::vector(ScalarKind::I32, 4)), first);
  EXPECT_NE(f32, first);
  EXPECT_EQ(arena.size(), 3u);
}

TEST(TypeArena, MatricesAndStridedArraysRoundTrip) {
  TypeArena arena;
  const TypeHandle vec4 = arena.add(types::vec(4));
  const TypeHandle mat3 = arena.add(types::matrix(3));
  // The base is a handle, so vec4 has to be in the arena before the array that refers to it.
  // Element count and stride both take part in equality, as the 27-element variant below shows.
  const TypeHandle array = arena.add(types::array(vec4, 28, 16));
  ASSERT_NE(arena.get(mat3), nullptr);
  EXPECT_EQ(std::get<Matrix>(arena[mat3].inner), (Matrix{3, 3}));
  const auto& a = std::get<Array>(arena[array].inner);
  EXPECT_EQ(a.base, vec4);
  EXPECT_EQ(a.size, 28u);
  EXPECT_EQ(a.stride, 16u);
  EXPECT_EQ(arena.add(types::array(vec4, 28, 16)), array);
  EXPECT_NE(arena.add(types::array(vec4, 27, 16)), array);
  // The arena holds four types by now, so index 99 is out of range, and get reports that with a
  // null pointer.
  EXPECT_EQ(arena.get(TypeHandle{99}), nullptr);
}

TEST(TypeArena, StructsDifferByNameAndBinding) {
  TypeArena arena;
  const TypeHandle vec4 = arena.add(types::vec(4));
  // The member's binding is part of the type's identity: the same name and layout with Location 0
  // in place of the clip position gives another handle.
  const TypeHandle a = arena.add(types::structure("Out", {{"position", vec4, Binding{BuiltIn::ClipPosition}}}));
  EXPECT_EQ(arena.add(types::structure("Out", {{"position", vec4, Binding{BuiltIn::ClipPosition}}})), a);
  EXPECT_NE(arena.add(types::structure("Other", {{"position", vec4, Binding{BuiltIn::ClipPosition}}})), a);
  EXPECT_NE(arena.add(types::structure("Out", {{"position", vec4, Binding{Location{0}}}})), a);
}

TEST(Module, CopiesByValue) {
  Module module;
  const TypeHandle vec4 = module.add_type(types::vec(4));
  module.add_global({"g", AddressSpace::Private, std::nullopt, vec4});
  Module copy = module;
  copy.globals[0].name = "changed";
  // The new type goes into the copy's own arena. The original still counts one type, which shows
  // that the two modules share no storage.
  copy.add_type(types::f32());
  EXPECT_EQ(module.globals[0].name, "g");
  EXPECT_EQ(module.types.size(), 1u);
}

}  // namespace
}  // namespace render::shader_ir
