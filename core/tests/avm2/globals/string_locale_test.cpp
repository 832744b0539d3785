// localeCompare without an argument follows the version of the movie whose
// code calls it, not the root movie's, and looks through the library's own
// methods (the prototype functions) to find that movie.
#include <memory>

#include "../abc_builder.hpp"
#include "../avm2_fixture.hpp"
#include "common/swf_movie.hpp"
#include "core/avm2/globals/string.hpp"
#include "core/avm2/method.hpp"

namespace kestrune::avm2 {
namespace {

using testing::AbcBuilder;
using testing::Avm2Test;

TEST_F(Avm2Test, LocaleCompareWithoutArgumentFollowsTheCallingMovie) {
  run([&](Context& cx, testing::TestRoot&) {
    cx.avm2.root_swf_version = 19;
    const auto old_movie = std::make_shared<SwfMovie>();
    old_movie->header.header.version = 10;
    const gc::Gc<Domain> old_domain = cx.mc.make<Domain>(std::nullopt);
    cx.avm2.movie_links.domains.push_back(MovieDomain{old_movie, old_domain});

    AbcBuilder file;
    file.method();
    const gc::Gc<Method> movie_code = TranslationUnit::load_method(cx, file.unit(cx, old_domain), 0).value();
    const gc::Gc<Method> library_code = TranslationUnit::load_method(cx, file.unit(cx, old_domain, true), 0).value();

    const Value empty(cx.common().empty_string()), text(testing::str(cx, "abc"));
    const auto compare = [&](Value receiver) {
      return globals::string::locale_compare(cx, receiver, {}).value().as_integer();
    };
    // No movie code running: the root movie's rule, against "undefined".
    EXPECT_EQ(compare(empty), -1);
    EXPECT_EQ(compare(text), 'a' - 'u');
    // SWF 10 code, directly and through a library method.
    cx.avm2.call_stack = {movie_code};
    EXPECT_EQ(compare(empty), 1);
    EXPECT_EQ(compare(text), 0);
    cx.avm2.call_stack = {movie_code, library_code};
    EXPECT_EQ(compare(text), 0);
    // A movie the player no longer knows falls back to the root movie.
    cx.avm2.movie_links.domains.clear();
    EXPECT_EQ(compare(text), 'a' - 'u');
    cx.avm2.call_stack.clear();
  });
}

}  // namespace
}  // namespace kestrune::avm2
