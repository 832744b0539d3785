// The packer's rules, tried on the compiler's output for the library with
// one rule broken at a time.
#include <algorithm>
#include <map>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "as3pack/abc_write.hpp"
#include "as3pack/cpp_names.hpp"
#include "as3pack/library.hpp"
#include "as3pack/movie.hpp"
#include "as3pack/pool.hpp"
#include "as3pack/tables.hpp"
#include "test_support.hpp"
#include "base/testing/paths.hpp"

namespace as3pack {
namespace {

namespace abc = swf::avm2::types;
using ::testing::HasSubstr;

// Compares the full text with no version mark removed, so it suits a file that has not been packed
// yet.
std::optional<std::uint32_t> class_named(const abc::AbcFile& file, std::string_view text) {
  Pool pool(file);
  for (std::uint32_t k = 0; k < file.instances.size(); ++k) {
    auto q = pool.qname(file.instances[k].name);
    if (q && q->text() == text) return k;
  }
  return std::nullopt;
}

// The result points into the file that was passed in, so a test can break a rule by writing
// through it. It stays valid as long as that trait list is not resized. A missing class or member
// gives null, which the tests assert against before use.
abc::Trait* member(abc::AbcFile& file, std::string_view cls, std::string_view local, bool is_static = false) {
  Pool pool(file);
  auto k = class_named(file, cls);
  if (!k) return nullptr;
  auto& traits = is_static ? file.classes[*k].traits : file.instances[*k].traits;
  for (abc::Trait& t : traits) {
    auto q = pool.qname(t.name);
    if (q && q->local == local) return &t;
  }
  return nullptr;
}

// Takes the file by value, so packing cannot disturb the caller's copy and a test may go on to
// break it in another way. Success gives an empty string, which fails any search for an expected
// message.
std::string pack_error(abc::AbcFile file) {
  auto result = pack_library(std::move(file));
  return result ? std::string() : result.error();
}

// GoogleTest builds a new fixture object for each test, so every test starts from an unbroken file
// and may change it freely.
class PackerTest : public ::testing::Test {
protected:
  abc::AbcFile file = testing::optimized_library_abc();
};

TEST_F(PackerTest, TheCompilersOutputPacks) {
  auto packed = pack_library(file);
  ASSERT_TRUE(packed.has_value()) << packed.error();
  EXPECT_FALSE(packed->natives.empty());
  EXPECT_FALSE(packed->hooks.empty());
}

TEST_F(PackerTest, PutsTheTopLevelScriptSecondWhicheverWayTheCompilerOrderedThem) {
  ASSERT_EQ(file.scripts.size(), 2u);
  auto as_written = pack_library(file);
  // The second run sees the scripts in the opposite order, so at least one of the two runs has to
  // reorder them.
  std::swap(file.scripts[0], file.scripts[1]);
  auto swapped = pack_library(file);
  ASSERT_TRUE(as_written && swapped);
  // Comparing the encoded bytes covers the whole file, not just the place of the scripts.
  EXPECT_EQ(write_abc(as_written->abc), write_abc(swapped->abc));
  Pool pool(swapped->abc);
  bool object_in_script_1 = false;
  for (const auto& t : swapped->abc.scripts[1].traits) {
    if (pool.qname(t.name)->local == "Object") object_in_script_1 = true;
  }
  EXPECT_TRUE(object_in_script_1);
}

TEST_F(PackerTest, RefusesAnyOtherNumberOfScripts) {
  // A copy of an existing script is valid in itself, which leaves the count of three as a fault to
  // be named.
  file.scripts.push_back(file.scripts[0]);
  EXPECT_THAT(pack_error(file), HasSubstr("exactly two scripts"));
}

TEST_F(PackerTest, RefusesObjectAndClassOutOfPlace) {
  // Swapping just the names leaves the rest of both entries in place. Two messages are expected
  // from one run, so the packer has to gather its errors instead of stopping at the first.
  std::swap(file.instances[0].name, file.instances[1].name);
  std::string error = pack_error(file);
  EXPECT_THAT(error, HasSubstr("class 0 is Class, but must be Object"));
  EXPECT_THAT(error, HasSubstr("class 1 is Object, but must be Class"));
}

TEST_F(PackerTest, RefusesAMissingOrMisplacedTopLevelName) {
  Pool names(file);
  // The compiler's script order is not fixed, so the top-level script is recognised by its
  // definition of Object.
  const bool first_is_toplevel = std::ranges::any_of(
      file.scripts[0].traits, [&](const abc::Trait& t) { return names.qname(t.name)->local == "Object"; });
  auto& toplevel = first_is_toplevel ? file.scripts[0] : file.scripts[1];
  auto& rest = &toplevel == &file.scripts[0] ? file.scripts[1] : file.scripts[0];
  Pool pool(file);
  auto json = std::ranges::find_if(toplevel.traits,
                                   [&](const abc::Trait& t) { return pool.qname(t.name)->local == "JSON"; });
  ASSERT_NE(json, toplevel.traits.end());
  // The trait is copied before it is erased, because erasing invalidates the iterator. Adding to
  // the other script's list does not affect it.
  rest.traits.push_back(*json);
  toplevel.traits.erase(json);
  std::string error = pack_error(file);
  // One moved name breaks two rules, since it is missing from one script and present in the other,
  // and both must be reported.
  EXPECT_THAT(error, HasSubstr("the top-level script does not define JSON"));
  EXPECT_THAT(error, HasSubstr("JSON must be defined by the top-level script"));
}

TEST_F(PackerTest, RefusesANativeFlagOnAMethodWithABody) {
  abc::Trait* getter = member(file, "Error", "errorID");
  ASSERT_NE(getter, nullptr);
  // The getter must start out as an ordinary method; otherwise setting the flag would change
  // nothing and the test would prove nothing.
  ASSERT_EQ(file.methods[getter->method.value].flags & NATIVE_FLAG, 0);
  file.methods[getter->method.value].flags |= NATIVE_FLAG;
  EXPECT_THAT(pack_error(file), HasSubstr("Error/get errorID is native but has a method body"));
}

TEST_F(PackerTest, RefusesANativeThatNoTraitDeclares) {
  abc::Method orphan;
  orphan.flags = NATIVE_FLAG;
  // Appending leaves the existing method indexes as they were, so the new method is the last one
  // and no trait refers to it.
  file.methods.push_back(orphan);
  EXPECT_THAT(pack_error(file), HasSubstr(fmt::format("method {} is native but no class or script trait declares it",
                                                      file.methods.size() - 1)));
}

// The compiler splits a native's `Vector.<IGraphicsData>` result at its last
// dot; packed, it is Vector applied to the class, which the engine resolves.
TEST_F(PackerTest, WritesANativesVectorResultAsATypeName) {
  abc::Trait* read = member(file, "flash.display::Graphics", "readGraphicsData");
  ASSERT_NE(read, nullptr);
  // The method number is taken before packing and used on the packed file, so the test also relies
  // on packing to keep method numbers.
  const std::uint32_t method = read->method.value;
  auto packed = pack_library(file);
  ASSERT_TRUE(packed.has_value()) << packed.error();
  Pool pool(packed->abc);
  const abc::Multiname* type = pool.multiname(packed->abc.methods[method].return_type);
  ASSERT_NE(type, nullptr);
  ASSERT_EQ(type->kind, abc::MultinameKind::TypeName);
  EXPECT_EQ(pool.qname(type->base_type)->text(), "__AS3__.vec::Vector");
  ASSERT_EQ(type->parameters.size(), 1u);
  EXPECT_EQ(pool.qname(type->parameters[0])->text(), "flash.display::IGraphicsData");
}

TEST_F(PackerTest, RefusesANativeResultThatIsNoVectorOfOneClass) {
  abc::Trait* read = member(file, "flash.display::Graphics", "readGraphicsData");
  ASSERT_NE(read, nullptr);
  // The three cases fail at different points: NoSuchClass is no class of the file, Map is not the
  // Vector prefix, and the nested Vector leaves an element text that still contains angle
  // brackets.
  for (const auto& [uri, local] : {std::pair{"Vector", "<NoSuchClass>"}, std::pair{"Map", "<IGraphicsData>"},
                                   std::pair{"Vector", "<Vector.<IGraphicsData>>"}}) {
    // A new copy for each case keeps the broken types from piling up. The pointer read still
    // refers to the original file and is used just for its method number, which is the same in the
    // copy.
    abc::AbcFile broken = file;
    abc::Multiname written;
    // The namespace and local name are set apart as the compiler would split them, so the packer
    // has to join them with a dot to get the text in the message.
    written.namespace_index = intern_namespace(broken,
                                               abc::Namespace{abc::NamespaceKind::Package, intern_string(broken, uri)});
    written.name = intern_string(broken, local);
    broken.methods[read->method.value].return_type = intern_multiname(broken, written);
    EXPECT_THAT(pack_error(broken),
                HasSubstr(fmt::format("native method {}: result type {}.{} is not a Vector of one class",
                                      read->method.value, uri, local)))
        << local;
  }
}

TEST_F(PackerTest, RefusesFastCallWithMoreThanTwoParameters) {
  abc::Trait* m = member(file, "flash.display::Graphics", "beginFill");
  ASSERT_NE(m, nullptr);
  // Resizing gives exactly three parameters, one over the limit, however many the method declared
  // before.
  file.methods[m->method.value].params.resize(3);
  EXPECT_THAT(pack_error(file), HasSubstr("flash.display::Graphics/beginFill is marked [FastCall] but declares 3"));
}

TEST_F(PackerTest, RefusesTwoNativesThatWouldShareAFunctionByAccident) {
  // Giving Date.getTime the name of parse makes both default to the same function.
  abc::Trait* get_time = member(file, "Date", "getTime");
  abc::Trait* parse = member(file, "Date", "parse", true);
  ASSERT_TRUE(get_time && parse);
  // The default function is derived from the class and member names, so an instance method and a
  // static one with the same name end up at the same path, date::parse.
  get_time->name = parse->name;
  EXPECT_THAT(pack_error(file), HasSubstr("would all be served by date::parse"));
}

TEST_F(PackerTest, RefusesAnUnknownHookOrApiVersion) {
  Pool pool(file);
  for (auto& m : file.metadata) {
    for (auto& item : m.items) {
      // The strings are looked up again for each comparison. Adding one below may move the others,
      // so a view kept from before could dangle.
      if (pool.string(m.name) == "NativeHooks" && pool.string(item.key) == "custom_constructor") {
        // A new string is added and this one item is pointed at it. Changing the old string in
        // place would alter every other use of it in the file.
        file.constant_pool.strings.push_back("custom_allocator");
        // Pool indexes start at 1, so the size after the addition is the index of the new string.
        item.key = abc::Index<abc::PoolString>(static_cast<std::uint32_t>(file.constant_pool.strings.size()));
      }
      if (pool.string(m.name) == "API") {
        file.constant_pool.strings.push_back("FP_99");
        item.value = abc::Index<abc::PoolString>(static_cast<std::uint32_t>(file.constant_pool.strings.size()));
      }
    }
  }
  std::string error = pack_error(file);
  EXPECT_THAT(error, HasSubstr("unknown hook custom_allocator"));
  EXPECT_THAT(error, HasSubstr("unknown API version \"FP_99\""));
}

TEST_F(PackerTest, NumbersPrivateSlotsByExplicitIdsAndRefusesCollisions) {
  abc::Trait* target = member(file, "flash.events::EventDispatcher", "target");
  abc::Trait* list = member(file, "flash.events::EventDispatcher", "dispatchList");
  ASSERT_TRUE(target && list);
  // The ids reverse the order in which the slots would otherwise be numbered. Ids start at 1 and
  // slots at 0, so id 2 becomes slot 1 and id 1 becomes slot 0.
  target->id = 2;
  list->id = 1;
  auto packed = pack_library(file);
  ASSERT_TRUE(packed.has_value()) << packed.error();
  std::map<std::string, std::uint32_t> slots;
  for (const PrivateSlot& slot : packed->slots) {
    if (slot.class_name == "flash.events::EventDispatcher") slots[slot.name] = slot.slot_index;
  }
  EXPECT_EQ(slots, (std::map<std::string, std::uint32_t>{{"dispatchList", 0}, {"target", 1}}));

  // target still holds id 2 from above, so this makes the two collide.
  list->id = 2;
  EXPECT_THAT(pack_error(file), HasSubstr("flash.events::EventDispatcher: two slots at slot id 2"));
  // An id far out of range has to be refused rather than leave a huge gap in the numbering.
  list->id = 1000000;
  EXPECT_THAT(pack_error(file), HasSubstr("slot id 1000000 is beyond"));
}

TEST_F(PackerTest, OutputIsDeterministic) {
  auto a = pack_library(file);
  auto b = pack_library(file);
  ASSERT_TRUE(a && b);
  auto movie_a = write_library_movie(write_abc(a->abc));
  EXPECT_EQ(movie_a, write_library_movie(write_abc(b->abc)));
  // Both calls get the same movie bytes, so a difference here could come just from the packed data
  // or the generator itself.
  EXPECT_EQ(generate_tables(*a, movie_a), generate_tables(*b, movie_a));
}

TEST_F(PackerTest, GeneratesNoEmptyArrays) {
  // An empty C++ array is ill-formed, so an empty list becomes an empty span.
  auto packed = pack_library(file);
  ASSERT_TRUE(packed.has_value());
  // Clearing the flag on every native empties the fast-call list while the natives stay, so the
  // output must mix empty spans with a real array.
  for (NativeMethod& n : packed->natives) n.fast_call = false;
  packed->slots.clear();
  // Three bytes in place of a real movie keep the expected array text short enough to write out
  // below.
  auto files = generate_tables(*packed, {1, 2, 3});
  const std::string& tables = files["src/tables.cpp"];
  EXPECT_EQ(tables.find("FAST_CALL_METHODS"), std::string::npos);
  EXPECT_EQ(tables.find("PRIVATE_SLOTS"), std::string::npos);
  EXPECT_THAT(tables, HasSubstr("fast_call_methods() { return {}; }"));
  EXPECT_THAT(tables, HasSubstr("std::span<const NativeMethod>(NATIVE_METHODS)"));
  EXPECT_THAT(files["src/library_movie.cpp"], HasSubstr("LIBRARY_MOVIE[3] = {\n    1, 2, 3,\n};"));
}

TEST(AbcWriter, WritesBackTheBytesItRead) {
  // The compiler's own encoding, and ABC blocks of real movies.
  std::vector<std::vector<std::uint8_t>> blocks = testing::abc_blocks(testing::read_file(OSTREL_AS3_OPTIMIZED_SWF));
  for (const char* movie : {"/real/as3/as3.swf", "/real/namespaces/namespaces.swf"}) {
    for (auto& block : testing::abc_blocks(testing::read_file(std::string(OSTREL_FIXTURES_DIR) + movie))) {
      blocks.push_back(std::move(block));
    }
  }
  // The three movies read above should give at least one block each, so a fixture that yields
  // nothing cannot make the loop below pass by default.
  ASSERT_GE(blocks.size(), 3u);
  for (const auto& block : blocks) {
    auto file = swf::avm2::read::read_abc(block);
    ASSERT_TRUE(file.has_value());
    // Comparing bytes is stricter than comparing parsed files, since it also fixes how numbers are
    // encoded and in what order entries are written.
    EXPECT_EQ(write_abc(*file), block);
  }
}

TEST(LibraryMovie, ExtractsTheOnlyAbcBlockAndRefusesOthers) {
  std::vector<std::uint8_t> abc = {0x10, 0x00, 0x2E, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  auto movie = write_library_movie(abc);
  auto extracted = extract_abc(movie);
  ASSERT_TRUE(extracted.has_value()) << extracted.error();
  EXPECT_EQ(*extracted, abc);

  // Two DoAbc2 tags: splice a copy of the tag in before End.
  std::vector<std::uint8_t> twice(movie.begin(), movie.end() - 2);
  // The copy starts at byte 13, just past the 8 bytes of signature, version and length, 1 of frame
  // rectangle, 2 of frame rate and 2 of frame count. It runs to the end of the movie, so it brings
  // back the 2 bytes of End that were cut off above.
  twice.insert(twice.end(), movie.begin() + 13, movie.end());
  // The splice made the movie longer, so its length field is rewritten to match. The refusal then
  // has to come from the number of blocks.
  std::uint32_t length = static_cast<std::uint32_t>(twice.size());
  for (int i = 0; i < 4; ++i) twice[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  auto refused = extract_abc(twice);
  ASSERT_FALSE(refused.has_value());
  EXPECT_THAT(refused.error(), HasSubstr("holds 2 ABC blocks"));
  // Three bytes are too few for a SWF header, so this takes the path where the movie cannot be
  // read at all.
  EXPECT_FALSE(extract_abc(std::vector<std::uint8_t>{'F', 'W', 'S'}).has_value());
}

TEST(CppNames, FollowTheEnginesNaming) {
  // The cases cover a run of capitals, which splits before the last one when a lower-case letter
  // follows (XMLList gives xml_list), a dollar sign that turns into an underscore, and names such
  // as int, class and errno, which C++ already uses and which get an underscore at the end.
  struct Case {
    std::string_view as3, cpp;
  } cases[] = {
      {"gotoAndPlay", "goto_and_play"}, {"XMLList", "xml_list"},   {"QName", "q_name"},
      {"Vector$int", "vector_int"},     {"int", "int_"},           {"Class", "class_"},
      {"_toString", "_to_string"},      {"URIError", "uri_error"}, {"x", "x"},
      {"errno", "errno_"},
  };
  for (const Case& c : cases) EXPECT_EQ(snake_case(c.as3), c.cpp) << c.as3;
  EXPECT_EQ(package_path(""), "toplevel");
  EXPECT_EQ(package_path("flash.display3D.textures"), "flash::display3d::textures");
  EXPECT_EQ(package_path("__AS3__.vec"), "as3::vec");
  // Each part between the double colons must be a valid C++ identifier and no keyword, so an empty
  // part, a leading digit, a space and a bare int are refused, while int_ passes.
  EXPECT_TRUE(is_cpp_path("math::abs"));
  EXPECT_FALSE(is_cpp_path("math::"));
  EXPECT_FALSE(is_cpp_path("1abs"));
  EXPECT_FALSE(is_cpp_path("a b"));
  EXPECT_FALSE(is_cpp_path("int::construct"));
  EXPECT_TRUE(is_cpp_path("int_::construct"));
  // The parts are joined with a single underscore even where one already ends or begins a part,
  // because C++ reserves identifiers with two underscores in a row.
  EXPECT_EQ(enum_id("class_::get_prototype"), "class_get_prototype");
  EXPECT_EQ(enum_id("object::_to_string"), "object_to_string");
}

}  // namespace
}  // namespace as3pack
