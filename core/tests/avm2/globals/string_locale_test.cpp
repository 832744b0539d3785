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
    const gc::Gc<Domain> domain = cx.mc.make<Domain>(std::nullopt);

    AbcBuilder file;
    file.method();
    const auto abc_file = std::make_shared<const swf::avm2::types::AbcFile>(file.file);
    const auto unit = [&](bool builtins, std::shared_ptr<const SwfMovie> movie) {
      return cx.mc.make<TranslationUnit>(abc_file, builtins, domain, std::move(movie));
    };
    const gc::Gc<Method> movie_code = TranslationUnit::load_method(cx, unit(false, old_movie), 0).value();
    const gc::Gc<Method> library_code = TranslationUnit::load_method(cx, unit(true, nullptr), 0).value();
    const gc::Gc<Method> movieless_code = TranslationUnit::load_method(cx, unit(false, nullptr), 0).value();

    const Value empty(cx.common().empty_string()), text(testing::str(cx, "abc"));
    const auto compare = [&](Value receiver) {
      return globals::string::locale_compare(cx, receiver, {}).value().as_integer();
    };
    // No movie code running: the root movie's rule, against "undefined".
    EXPECT_EQ(compare(empty), -1);
    EXPECT_EQ(compare(text), 'a' - 'u');
    // SWF 10 code, directly and through a library method.
    {
      const RecordedCall movie_call(cx.avm2, movie_code);
      EXPECT_EQ(compare(empty), 1);
      EXPECT_EQ(compare(text), 0);
      {
        const RecordedCall library_call(cx.avm2, library_code);
        EXPECT_EQ(compare(text), 0);
      }
      // Code of a file loaded without a movie follows the root movie.
      const RecordedCall movieless_call(cx.avm2, movieless_code);
      EXPECT_EQ(compare(text), 'a' - 'u');
    }
  });
}

}  // namespace
}  // namespace kestrune::avm2
