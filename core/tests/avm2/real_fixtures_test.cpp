// Every method body of every ABC block in the real movies verifies, or is
// refused with a VerifyError (classes of the full library are missing from
// the stand-in one, so #1014 is expected among them); nothing else happens.
#include <map>

#include "interp_fixture.hpp"
#include "real_tags.hpp"
#include "swf/avm2/read.hpp"
#include "base/testing/paths.hpp"

namespace kestrune::avm2::testing {
namespace {

class RealFixturesTest : public Avm2Test {};

// Gathers the code of both ABC tag kinds, copying the bytes so that the blocks own them once the
// walk over the tags is over. The flags of a DoAbc2 are not kept.
std::vector<std::vector<std::uint8_t>> real_abc_blocks() {
  std::vector<std::vector<std::uint8_t>> blocks;
  swf::testing::for_each_real_tag(OSTREL_FIXTURES_DIR, [&](const swf::testing::RealTag& real) {
    if (const auto* abc = real.tag.get_if<swf::DoAbc>()) blocks.emplace_back(abc->data.begin(), abc->data.end());
    if (const auto* abc = real.tag.get_if<swf::DoAbc2>()) blocks.emplace_back(abc->data.begin(), abc->data.end());
  });
  return blocks;
}

TEST_F(RealFixturesTest, EveryMethodBodyVerifiesOrGivesAVerifyError) {
  const auto blocks = real_abc_blocks();
  if (blocks.empty()) GTEST_SKIP() << "no ABC blocks among the real fixtures";
  std::size_t verified = 0;
  std::size_t proven = 0;
  // Counts refusals by error id over all blocks; the map's order keeps the printed summary sorted
  // by id.
  std::map<std::int32_t, std::size_t> refused;
  for (const auto& bytes : blocks) {
    auto parsed = swf::avm2::read::read_abc(swf::Bytes(bytes.data(), bytes.size()));
    if (!parsed) continue;  // the reader's own tests cover refused blocks
    auto file = std::make_shared<const abc::AbcFile>(std::move(*parsed));
    run([&](Context& cx, TestRoot&) {
      // The empty program only supplies a domain and a global object. The block's own unit is then
      // made in that domain, and its methods are loaded one at a time below.
      Program none;
      const Loaded loaded = load_program(cx, none);
      auto tu = cx.mc.make<TranslationUnit>(file, false, loaded.domain);
      const gc::Gc<Class> verify_error_class =
          cx.avm2.classes().error_class(ErrorClassRole::VerifyError)->inner_class();
      const ScopeChain outer({Scope{loaded.global, false}});
      // Internal errors are ruled out before the script value is read. A failed ASSERT leaves only
      // this lambda, so the loop goes on to the next method and that error is not counted.
      const auto refuse = [&](const Error& e) {
        ASSERT_FALSE(e.is_internal()) << e.internal_message();
        auto object = ErrorObject::from(e.value());
        ASSERT_TRUE(object);
        EXPECT_TRUE(object.value()->instance_class()->has_class_in_chain(verify_error_class)) << message_of(e);
        ++refused[object.value()->id()];
      };
      // A body passes three stages: loading, resolving its signature and verifying. A script error
      // at any of them goes through the same check, and the method is dropped there because the
      // next stage needs the result of the one before.
      for (std::uint32_t i = 0; i < file->methods.size(); ++i) {
        if (!file->methods[i].body) continue;
        auto method = TranslationUnit::load_method(cx, tu, i);
        if (!method) {
          refuse(method.error());
          continue;
        }
        if (auto signature = Method::resolve_signature(cx, *method); !signature) {
          refuse(signature.error());
          continue;
        }
        if (!(*method)->body()) continue;
        auto info = verify::verify_method(cx, *method, outer);
        if (info) {
          ++verified;
          // A subset of the verified bodies, reported in the printed line but not checked.
          if ((*info)->proven_height) ++proven;
        } else {
          refuse(info.error());
        }
      }
    });
  }
  std::string summary;
  // Three refusals with error 1014 are added as " #1014x3".
  for (const auto& [id, count] : refused) summary += " #" + std::to_string(id) + "x" + std::to_string(count);
  std::printf("verified %zu method bodies (%zu with proven stack heights); refused:%s\n", verified, proven,
              summary.c_str());
  // Refusals are allowed above, so without this a run in which every body was refused would still
  // pass.
  EXPECT_GT(verified, 0u);
}

}  // namespace
}  // namespace kestrune::avm2::testing
