// A display object that a script makes belongs to the movie of the code
// that made it: two movies of one domain each make a Sprite and a Shape,
// and each object carries its maker's movie, not the root movie.
#include <gtest/gtest.h>

#include <memory>

#include "../../avm2/abc_builder.hpp"
#include "abc_code.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "player_fixture.hpp"

namespace kestrune::avm2 {
namespace {

using swf::avm2::OpKind;
using testing::AbcBuilder;
namespace abc = swf::avm2::types;

std::shared_ptr<const SwfMovie> movie_of_version(std::uint8_t version) {
  auto movie = std::make_shared<SwfMovie>();
  movie->header.header.version = version;
  return movie;
}

// A file whose method 0 returns `new Sprite()` and method 1 `new Shape()`.
std::shared_ptr<const abc::AbcFile> constructors() {
  AbcBuilder b;
  const std::uint32_t package = b.ns(abc::NamespaceKind::Package, "flash.display");
  for (const char* name : {"Sprite", "Shape"}) {
    const std::uint32_t cls = b.qname(package, name);
    standin::Code code;
    code.op(OpKind::FindPropStrict, cls).op(OpKind::ConstructProp, cls, 0).op(OpKind::ReturnValue);
    const std::uint32_t index = b.method(name);
    abc::MethodBody body;
    body.method = abc::Index<abc::Method>(index);
    body.max_stack = 2;
    body.num_locals = 1;
    body.max_scope_depth = 1;
    body.code = std::move(code.bytes);
    b.file.methods[index].body = abc::Index<abc::MethodBody>(static_cast<std::uint32_t>(b.file.method_bodies.size()));
    b.file.method_bodies.push_back(std::move(body));
  }
  return std::make_shared<const abc::AbcFile>(std::move(b.file));
}

TEST(ScriptDisplayMovie, SpritesAndShapesTakeTheMovieOfTheCodeThatMadeThem) {
  auto player = kestrune::testing::make_test_player();
  player.lock()->with_context([&](UpdateContext& update) {
    Context cx = player_context(update, update.avm2.stage_domain);
    const auto file = constructors();
    const Value global(ScriptObject::new_object(cx));
    for (const std::uint8_t version : {9, 11}) {
      const auto movie = movie_of_version(version);
      const auto tu = cx.mc.make<TranslationUnit>(file, false, *update.avm2.stage_domain, movie);
      for (std::uint32_t index : {0u, 1u}) {
        SCOPED_TRACE(::testing::Message() << "SWF " << int{version} << (index == 0 ? " Sprite" : " Shape"));
        auto method = TranslationUnit::load_method(cx, tu, index);
        ASSERT_TRUE(method);
        const BoundMethod bound{*method, std::nullopt, ScopeChain({Scope{global, false}}), std::nullopt,
                                std::nullopt};
        auto made = function::exec(cx, bound, global, {});
        ASSERT_TRUE(made) << made.error().fmt(cx);
        const auto object = StageObject::display_object_of(*made);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->get().movie, movie);
        EXPECT_NE(object->get().movie, update.root_movie);
      }
    }
  });
}

}  // namespace
}  // namespace kestrune::avm2
