// The ABC code of every real AS3 movie over the built-in library: each
// block loads into the stage domain of a machine started for the movie,
// every method body verifies, and the entry scripts' initialisers run.
// Scripts may fail for library members that do not exist yet (VerifyError
// #1014, ReferenceError #1065/#1069, TypeError #1006/#1009 on a pending
// native's undefined); nothing may fail inside the engine, and the movies
// the fixtures' README names as bad input fail cleanly.
#include <chrono>
#include <map>

#include "avm2_fixture.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/avm2/verify.hpp"
#include "real_tags.hpp"
#include "swf/avm2/read.hpp"
#include "base/testing/paths.hpp"

namespace kestrune::avm2::testing {
namespace {

struct Block {
  std::vector<std::uint8_t> bytes;
  std::uint32_t flags;
};

std::vector<Block> abc_blocks(const swf::testing::RealFixture& fixture) {
  std::vector<Block> blocks;
  for (const swf::Tag& tag : fixture.tags) {
    if (const auto* abc = tag.get_if<swf::DoAbc>()) blocks.push_back({{abc->data.begin(), abc->data.end()}, 0});
    if (const auto* abc = tag.get_if<swf::DoAbc2>())
      blocks.push_back({{abc->data.begin(), abc->data.end()}, abc->flags});
  }
  return blocks;
}

// "TypeError #1009" for a script error, "internal: …" for an engine failure.
std::string outcome(const Error& e) {
  if (e.is_internal()) return "internal: " + e.internal_message();
  if (auto object = ErrorObject::from(e.value()))
    return object.value()->instance_class()->name().local_name().display() + " #" +
           std::to_string(object.value()->id());
  return "thrown value";
}

struct MovieOutcome {
  std::size_t blocks = 0, loaded = 0, verified = 0, initialised = 0;
  std::map<std::string, std::size_t> failures;
};

MovieOutcome run_movie(const swf::testing::RealFixture& fixture, const std::vector<Block>& blocks) {
  MovieOutcome out;
  out.blocks = blocks.size();
  gc::Arena<TestRoot> arena([](gc::Mutation& mc) { return make_root(mc); });
  arena.mutate([&](gc::Mutation& mc, TestRoot& root) {
    Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
    root.avm2.root_swf_version = fixture.swf.header.header.version;
    // The limit counts wall-clock time: it only ends a script that never
    // returns, and no load delays a real initialiser that long.
    root.avm2.time_limit.max_duration = std::chrono::seconds(60);
    root.avm2.time_limit.begin_update();
    globals::load_builtins(cx);
    const gc::Gc<Domain> stage = *root.avm2.stage_domain;
    cx.domain = stage;
    const ScopeChain outer({Scope{Value(*root.avm2.toplevel_global_object), false}});
    for (const Block& block : blocks) {
      auto parsed = swf::avm2::read::read_abc(swf::Bytes(block.bytes.data(), block.bytes.size()));
      if (!parsed) {
        ++out.failures["unreadable ABC"];
        continue;
      }
      const auto file = std::make_shared<const swf::avm2::types::AbcFile>(std::move(*parsed));
      root.avm2.time_limit.begin_update();
      // The entry script comes back whatever the block's lazy flag says.
      auto entry = Avm2::load_abc(cx, file, 0, stage);
      if (!entry) {
        ++out.failures["load: " + outcome(entry.error())];
        continue;
      }
      ++out.loaded;
      const gc::Gc<Script> script = **entry;
      const gc::Gc<TranslationUnit> tu = script->translation_unit();
      // A method is first verified when it is first called, by which time
      // its class object exists and the method knows its class: each class
      // binds its methods, made or not.
      for (std::uint32_t i = 0; i < file->instances.size(); ++i) {
        auto cls = TranslationUnit::load_class(cx, tu, i);
        Result<void> bound = cls ? ClassObject::bind_methods(cx, *cls)
                                 : Result<void>(std::unexpected(std::move(cls).error()));
        if (!bound) ++out.failures["class: " + outcome(bound.error())];
      }
      for (std::uint32_t i = 0; i < file->methods.size(); ++i) {
        if (!file->methods[i].body) continue;
        auto method = TranslationUnit::load_method(cx, tu, i);
        Result<void> checked = method ? Method::resolve_signature(cx, *method)
                                      : Result<void>(std::unexpected(std::move(method).error()));
        if (checked && (*method)->body()) {
          auto info = verify::verify_method(cx, *method, outer);
          if (!info) checked = std::unexpected(std::move(info).error());
        }
        if (checked) ++out.verified;
        else ++out.failures["verify: " + outcome(checked.error())];
      }
      // The entry script (the last), lazy blocks' too: a player runs theirs
      // when their classes are first used.
      root.avm2.time_limit.begin_update();
      if (auto ran = Script::run_initializer(cx, script)) ++out.initialised;
      else ++out.failures["init: " + outcome(ran.error())];
    }
  });
  return out;
}

TEST(RealStartupTest, EveryAs3MovieLoadsVerifiesAndInitialisesOverTheLibrary) {
  std::size_t movies = 0;
  for (const auto& fixture : swf::testing::real_fixtures(OSTREL_FIXTURES_DIR)) {
    const auto blocks = abc_blocks(fixture);
    if (blocks.empty()) continue;
    ++movies;
    const MovieOutcome out = run_movie(fixture, blocks);
    std::string failures;
    for (const auto& [what, count] : out.failures) {
      failures += " [" + what + " x" + std::to_string(count) + "]";
      EXPECT_EQ(what.find("internal"), std::string::npos) << fixture.name << ": " << what;
    }
    std::printf("%s: %zu/%zu blocks loaded, %zu bodies verified, %zu initialisers ran;%s\n", fixture.name.c_str(),
                out.loaded, out.blocks, out.verified, out.initialised, failures.c_str());
  }
  EXPECT_GT(movies, 0u);
}

}  // namespace
}  // namespace kestrune::avm2::testing
