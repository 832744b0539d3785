// The class loading of start-up over the built-in library the build packs:
// the bootstrap of Object and Class, every class loaded and exported, and a
// linked class object for each. The library file sits in the build tree
// beside the test programs' folder; without it there is nothing to load.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "library_fixture.hpp"
#include "swf/asset_tags.hpp"
#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/avm2/read.hpp"

namespace kestrune::avm2 {
namespace {

using testing::Avm2Test;
using testing::message_of;

constexpr std::uint16_t kDoAbc2 = 82;

// The ABC block of the packed library movie, if the build made one.
std::optional<std::vector<std::uint8_t>> library_abc() {
  // The test program sits in the engine's build folder, beside avm2/as3_builtins.
  const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "avm2" / "as3_builtins" /
                    "builtins.swf";
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto movie = swf::read::decompress_swf(file);
  if (!movie) return std::nullopt;
  swf::read::Reader tags(movie->data, movie->header.header.version);
  while (!tags.empty()) {
    auto header = tags.read_tag_code_and_length();
    if (!header) return std::nullopt;
    auto body = tags.read_slice(header->length);
    if (!body) return std::nullopt;
    if (header->code != kDoAbc2) continue;
    swf::read::Reader reader(*body, movie->header.header.version);
    auto tag = swf::read::read_do_abc_2(reader);
    if (!tag) return std::nullopt;
    return std::vector<std::uint8_t>(tag->data.begin(), tag->data.end());
  }
  return std::nullopt;
}

TEST_F(Avm2Test, EveryClassOfTheBuiltInLibraryLoadsAndLinks) {
  const auto bytes = library_abc();
  if (!bytes) GTEST_SKIP() << "the build has not packed the built-in library";
  auto parsed = swf::avm2::read::read_abc(*bytes);
  ASSERT_TRUE(parsed);
  const auto file = std::make_shared<const swf::avm2::types::AbcFile>(std::move(*parsed));
  run([&](Context& cx, testing::TestRoot& root) {
    cx.avm2.natives.methods.assign(file->methods.size(), &testing::does_nothing);
    auto domain = cx.mc.make<Domain>(std::nullopt);
    cx.avm2.builtins_domain = domain;
    cx.domain = domain;
    auto tu = cx.mc.make<TranslationUnit>(file, true, domain);
    auto early = load_early_classes(cx, tu);
    ASSERT_TRUE(early) << message_of(early.error());
    EXPECT_EQ(cx.avm2.class_defs().object->name().local_name().display(), "Object");
    EXPECT_EQ(cx.avm2.class_defs().class_->name().local_name().display(), "Class");
    auto all = load_classes_of_unit(cx, tu);
    ASSERT_TRUE(all) << message_of(all.error());
    for (std::uint32_t i = 2; i < file->instances.size(); ++i) {
      const auto cls = TranslationUnit::load_class(cx, tu, i).value();
      std::optional<ClassObject> super;
      if (auto s = cls->super_class()) {
        super = ClassObject::of(*s);
        ASSERT_TRUE(super) << "superclass after its subclass: " << cls->name().to_qualified_name_text();
      }
      const ClassObject made = ClassObject::create_and_link(cx, cls, super, ScopeChain());
      auto bound = ClassObject::bind_methods(cx, made);
      ASSERT_TRUE(bound) << cls->name().to_qualified_name_text() << ": " << message_of(bound.error());
      root.keep.push_back(Value(Object(made)));
    }
  });
  collect();
  run([&](Context& cx, testing::TestRoot& root) {
    for (const Value& v : root.keep) {
      const ClassObject c = ClassObject::from(v).value();
      EXPECT_EQ(tobject::to_string(cx, c).display(), fmt::format("[class {}]", c->inner_class()->name().local_name()));
    }
  });
}

}  // namespace
}  // namespace kestrune::avm2
