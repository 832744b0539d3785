// Each loaded ABC file keeps the movie that loaded it, and the version rules
// read the movie of the running code: two movies of one domain, SWF 9 and
// SWF 11, run the same code under their own rules.
#include <memory>

#include "common/swf_movie.hpp"
#include "core/avm2/globals/string.hpp"
#include "interp_fixture.hpp"

namespace kestrune::avm2::testing {
namespace {

std::shared_ptr<const SwfMovie> movie_of_version(std::uint8_t version) {
  auto movie = std::make_shared<SwfMovie>();
  movie->header.header.version = version;
  return movie;
}

// "abc".localeCompare() called from the running code: without an argument
// a movie up to SWF 10 compares with nothing (0 for a non-empty string),
// later ones with "undefined" ('a' - 'u').
Result<Value> compare_abc(Context& cx, Value, std::span<const Value>) {
  return globals::string::locale_compare(cx, Value(cx.intern("abc")), {});
}

// Defines public `compareAbc` in the domain, an engine-made native.
void define_compare(Context& cx, gc::Gc<Domain> domain) {
  auto method = cx.mc.make<Method>("compareAbc", &compare_abc);
  const FunctionObject f = function_from_method(
      cx, BoundMethod{method, std::nullopt, ScopeChain(), std::nullopt, std::nullopt});
  define_value(cx, domain, "", "compareAbc", Value(Object(f)), &standin::does_nothing);
}

TEST_F(Avm2Test, TwoMoviesOfOneDomainFollowTheirOwnVersions) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    BodySpec s;
    const std::uint32_t name = p.name("compareAbc");
    s.code.op(OpKind::FindPropStrict, name).op(OpKind::CallProperty, name, 0).op(OpKind::ReturnValue);
    const std::uint32_t m = p.add_method(std::move(s));
    const Loaded first = load_program(cx, p);
    define_compare(cx, first.domain);
    cx.avm2.root_swf_version = 19;

    const auto file = std::make_shared<const abc::AbcFile>(p.b.file);
    const auto unit_of = [&](std::uint8_t version) {
      const auto movie = movie_of_version(version);
      auto tu = cx.mc.make<TranslationUnit>(file, false, first.domain, movie);
      EXPECT_EQ(tu->movie(), movie);
      return Loaded{tu, first.domain, first.global};
    };
    const Loaded swf9 = unit_of(9);
    const Loaded swf11 = unit_of(11);
    for (int round = 0; round < 2; ++round) {
      auto old_rule = call_method(cx, swf9, m);
      ASSERT_TRUE(old_rule) << message_of(old_rule.error());
      EXPECT_EQ(describe_value(cx, *old_rule), "int 0");
      auto new_rule = call_method(cx, swf11, m);
      ASSERT_TRUE(new_rule) << message_of(new_rule.error());
      EXPECT_EQ(describe_value(cx, *new_rule), "int -20");
    }
    // A file loaded without a movie follows the root movie's version.
    auto root_rule = call_method(cx, first, m);
    ASSERT_TRUE(root_rule) << message_of(root_rule.error());
    EXPECT_EQ(describe_value(cx, *root_rule), "int -20");
    cx.avm2.root_swf_version = 10;
    EXPECT_EQ(describe_value(cx, call_method(cx, first, m).value()), "int 0");
    EXPECT_EQ(describe_value(cx, call_method(cx, swf11, m).value()), "int -20");
    // With no movie's code running, the root movie's version rules.
    EXPECT_EQ(describe_value(cx, compare_abc(cx, Value(), {}).value()), "int 0");
  });
}

// Avm2::do_abc hands the tag's movie to the unit it makes.
TEST_F(Avm2Test, LoadedBlocksKnowTheirMovie) {
  run([&](Context& cx, TestRoot&) {
    LibraryFile lib;
    lib.load(cx);
    auto domain = cx.mc.make<Domain>(cx.avm2.builtins_domain);
    Program p;
    BodySpec s;
    s.code.op(OpKind::ReturnVoid);
    const std::uint32_t init = p.add_method(std::move(s));
    p.b.file.scripts.push_back(abc::Script{abc::Index<abc::Method>(init), {}});
    const auto movie = movie_of_version(11);
    auto loaded = Avm2::load_abc(cx, std::make_shared<const abc::AbcFile>(p.b.file), 0, domain, movie);
    ASSERT_TRUE(loaded) << message_of(loaded.error());
    ASSERT_TRUE(*loaded);
    EXPECT_EQ((**loaded)->translation_unit()->movie(), movie);
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
