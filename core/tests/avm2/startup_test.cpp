// Start-up over the built-in library: the tag walk over library movies
// (synthetic ones for its edge cases), the system class tables and built-in
// type tags it leaves, and the broken invariants of the library that end
// the process.
#include <algorithm>
#include <cstring>

#include "abc_builder.hpp"
#include "as3_builtins/builtins.hpp"
#include "avm2_fixture.hpp"
#include "base/log.hpp"
#include "base/testing/fatal.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/globals/load_builtins.hpp"

namespace kestrune::avm2 {
namespace startup_test {

using testing::Avm2Test;

// Runs the library loader on hand-built tag streams and on the real library movie, then checks
// what it leaves behind. The tag walk tests need no fixture: a builder writes the bytes, and a
// callback collects the ABC blocks in the order they are handed over. The other tests work in the
// fixture's context, where the builtins domain is made current before the library is loaded and
// the class tables, definitions and domain memory are read from cx.avm2 afterwards. The death
// tests break one precondition each and match the fatal message. This constant is the log target
// under which the walk's messages are expected.
constexpr std::string_view kTarget = "kestrune_core::avm2::globals";

// A tag stream: long-form headers, each tag's bytes as given.
struct Tags {
  std::vector<std::uint8_t> bytes;
  Tags& tag(std::uint16_t code, const std::vector<std::uint8_t>& data) {
    // The tag code sits above a six-bit length field, and the value 0x3F there says that a 32-bit
    // length follows. Code 82 gives 82 * 64 + 63 = 0x14BF, written low byte first as BF 14.
    const auto header = static_cast<std::uint16_t>(code << 6 | 0x3F);
    bytes.push_back(static_cast<std::uint8_t>(header));
    bytes.push_back(static_cast<std::uint8_t>(header >> 8));
    // The length is little-endian as well: 300 bytes of data are announced as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(data.size() >> (8 * i)));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
  }
  // A DoAbc2 tag: flags 1, empty name, then the ABC bytes.
  Tags& do_abc2(const std::vector<std::uint8_t>& abc) {
    // The flags take four bytes, low byte first, and the fifth byte is the terminator of the empty
    // name.
    std::vector<std::uint8_t> data{1, 0, 0, 0, 0};
    data.insert(data.end(), abc.begin(), abc.end());
    return tag(82, data);
  }
};

// The ABC blocks the walk hands over.
std::vector<std::vector<std::uint8_t>> walk(const Tags& tags) {
  // Each block is copied out of the span given to the callback, so the result stays valid after
  // the tag bytes are gone.
  std::vector<std::vector<std::uint8_t>> loaded;
  swf::read::Reader reader(swf::Bytes(tags.bytes.data(), tags.bytes.size()), 19);
  globals::load_builtins_tags(reader,
                              [&](std::span<const std::uint8_t> abc) { loaded.emplace_back(abc.begin(), abc.end()); });
  return loaded;
}

TEST(BuiltinTagWalkTest, EveryDoAbc2IsLoadedAndEndIsPassedOver) {
  // The End tag sits between two blocks, and the second block must still arrive: End doesn't stop
  // the walk.
  const auto loaded = walk(Tags().do_abc2({1, 2}).tag(0, {}).do_abc2({3}));
  EXPECT_EQ(loaded, (std::vector<std::vector<std::uint8_t>>{{1, 2}, {3}}));
}

TEST(BuiltinTagWalkTest, AnUnknownTagIsWarnedAboutAndSkipped) {
  base::log::Capture capture;
  // The walk uses the length in the header to step over the two bytes of the unknown tag, so the
  // block behind it is read from the right place.
  const auto loaded = walk(Tags().tag(1000, {9, 9}).do_abc2({4}));
  EXPECT_EQ(loaded, (std::vector<std::vector<std::uint8_t>>{{4}}));
  EXPECT_TRUE(capture.contains(kTarget, base::log::Level::Warn, "Unknown tag code: 1000"));
}

TEST(BuiltinTagWalkTest, ATagLongerThanTheDataEndsTheWalkWithAnError) {
  base::log::Capture capture;
  Tags tags;
  // This complete block comes first to show that a walk which ends with an error keeps what it has
  // already handed over.
  tags.do_abc2({5});
  tags.bytes.insert(tags.bytes.end(), {0xBF, 0x14, 100, 0, 0, 0, 1, 2});  // DoAbc2 of 100 bytes, 2 there
  EXPECT_EQ(walk(tags), (std::vector<std::vector<std::uint8_t>>{{5}}));
  EXPECT_TRUE(capture.contains(kTarget, base::log::Level::Error, "Unexpected EOF when reading tag"));
}

TEST(BuiltinTagWalkDeathTest, AnyOtherKnownTagIsFatal) {
  // Code 9 is a tag the reader knows, and that makes the difference: an unknown code is only
  // warned about, a known one that has no place in the library ends the process.
  OSTREL_EXPECT_FATAL(walk(Tags().tag(9, {0, 0, 0})),
                      "builtins should only contain `DoAbc2` tag - found tag SetBackgroundColor");
}

TEST(BuiltinTagWalkDeathTest, AnUnreadableDoAbc2IsFatal) {
  // The header is in order and its two bytes are present, but they are too few for the four-byte
  // flags. The failure is therefore in the tag's body, which is fatal, unlike a tag cut off by the
  // end of the data.
  OSTREL_EXPECT_FATAL(walk(Tags().tag(82, {1, 0})), "builtins_avm2.swf should be valid");
}

class StartupTest : public Avm2Test {
protected:
  // Makes the builtins domain current before loading. Tests that load an altered library can't use
  // this helper and have to set the domain themselves.
  static void start(Context& cx) {
    cx.domain = cx.avm2.builtins_domain;
    globals::load_builtins(cx);
  }
  // Gives a copy of the library movie with each occurrence of one name overwritten by another.
  // Both names must have the same length: the bytes are replaced in place, so the tag lengths and
  // string lengths around them stay true. If the name doesn't occur, the copy is returned
  // unchanged and nothing reports it.
  static std::vector<std::uint8_t> library_with(std::string_view from, std::string_view to) {
    const auto movie = as3_builtins::library_movie();
    std::vector<std::uint8_t> bytes(movie.begin(), movie.end());
    // The body moves the iterator past the text just written, so the next search starts behind it
    // and the loop ends once nothing more is found.
    for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), from.begin(), from.end())) != bytes.end();)
      it = std::copy(to.begin(), to.end(), it);
    return bytes;
  }
};

TEST_F(StartupTest, BuiltinTypesAreTaggedOnTheirDefinitionsOnly) {
  run([](Context& cx, testing::TestRoot&) {
    start(cx);
    const SystemClassDefs& defs = cx.avm2.class_defs();
    const std::pair<gc::Gc<Class>, BuiltinType> tagged[] = {
        {defs.int_, BuiltinType::Int},        {defs.uint, BuiltinType::Uint},  {defs.number, BuiltinType::Number},
        {defs.boolean, BuiltinType::Boolean}, {defs.void_, BuiltinType::Void}, {defs.object, BuiltinType::Object},
        {defs.string, BuiltinType::String}};
    for (const auto& [cls, type] : tagged) EXPECT_EQ(cls->builtin_type(), type) << cls->name().to_qualified_name_text();
    // These definitions are in the same table but must carry no tag, so a tag given to one class
    // too many shows up here.
    for (gc::Gc<Class> cls :
         {defs.array, defs.function, defs.namespace_, defs.xml, defs.xml_list, defs.class_, defs.null})
      EXPECT_FALSE(cls->builtin_type().has_value()) << cls->name().to_qualified_name_text();
    EXPECT_EQ(defs.null->name().local_name().display(), "null");
    EXPECT_EQ(defs.void_->name().local_name().display(), "void");
    EXPECT_EQ(defs.generic_vector->attributes(), CLASS_FINAL | CLASS_GENERIC);
  });
}

TEST_F(StartupTest, ApplyingVectorGivesTheRecordedClasses) {
  run([](Context& cx, testing::TestRoot&) {
    start(cx);
    const SystemClasses& classes = cx.avm2.classes();
    const SystemClassDefs& defs = cx.avm2.class_defs();
    // A null parameter stands for the untyped Vector.<*>, whose recorded class is object_vector.
    const std::pair<Value, gc::Gc<Class>> cases[] = {
        {Value(Object(classes.int_)), defs.int_vector},
        {Value(Object(classes.uint)), defs.uint_vector},
        {Value(Object(classes.number)), defs.number_vector},
        {Value::null(), defs.object_vector},
    };
    for (const auto& [param, expected] : cases) {
      auto applied = ClassObject::apply_type_op(cx, classes.generic_vector, std::span(&param, 1), ScopeChain());
      ASSERT_TRUE(applied) << testing::message_of(applied.error());
      // Compares pointers, not names: applying a type must give the class recorded at start-up and
      // not a second class that looks the same.
      EXPECT_EQ((*applied)->inner_class().get(), expected.get()) << expected->name().to_qualified_name_text();
    }
    // Applies the null parameter once more and compares the class objects themselves, which is
    // stricter than comparing the classes inside them.
    auto any = ClassObject::apply_type_op(cx, classes.generic_vector, std::span(&cases[3].first, 1), ScopeChain());
    EXPECT_EQ(any->ptr, classes.object_vector.ptr);
  });
}

TEST_F(StartupTest, ANumberOfEitherKindIsOfClassNumber) {
  run([](Context& cx, testing::TestRoot&) {
    start(cx);
    const gc::Gc<Class> number = cx.avm2.class_defs().number;
    // The value is stored as an integer, yet it reports Number and not int, although the library
    // has a class for int too.
    EXPECT_EQ(Value(std::int32_t{5}).instance_class(cx).get(), number.get());
    EXPECT_EQ(Value(2.5).instance_class(cx).get(), number.get());
    EXPECT_EQ(Value(true).instance_class(cx).get(), cx.avm2.class_defs().boolean.get());
  });
}

TEST_F(StartupTest, ErrorsTheEngineRaisesAreObjectsOfTheLibrarysClasses) {
  run([](Context& cx, testing::TestRoot&) {
    start(cx);
    const Error e = error::make_error(cx, ErrorId::NullReference);
    const auto object = ErrorObject::from(e.value());
    ASSERT_TRUE(object);
    // The class must be the very one in the system table, so that script code catching TypeError
    // recognises errors raised by the engine.
    EXPECT_EQ((*object)->instance_class().get(), cx.avm2.classes().type_error->inner_class().get());
    EXPECT_EQ(e.value().coerce_to_string(cx)->display(),
              "TypeError: Error #1009: Cannot access a property or method of a null object reference.");
    EXPECT_EQ(Value(Object(*object)).get_public_property(cx.intern("errorID"), cx)->as_integer(), 1009);
  });
}

TEST_F(StartupTest, AMovieClassNamedLikeABuiltinLeavesTheTablesAlone) {
  run([](Context& cx, testing::TestRoot&) {
    start(cx);
    // Both pointers are taken before the movie's ABC is loaded, so that a replaced table entry can
    // be noticed afterwards.
    const gc::Gc<ClassObjectData> string_before = cx.avm2.classes().string.ptr;
    const gc::Gc<Class> string_def_before = cx.avm2.class_defs().string;
    testing::AbcBuilder b;
    const std::uint32_t cls = b.add_class({.name = b.pub("String"), .super_name = b.pub("Object")});
    swf::avm2::types::Script script;
    script.init_method = swf::avm2::types::Index<swf::avm2::types::Method>(b.method());
    // The trait exports the new class from the script under the public name String, the same name
    // the library uses.
    script.traits.push_back(testing::AbcBuilder::class_trait(b.pub("String"), cls));
    b.file.scripts.push_back(script);
    const gc::Gc<Domain> stage = *cx.avm2.stage_domain;
    auto loaded = Avm2::load_abc(cx, std::make_shared<const swf::avm2::types::AbcFile>(b.file), 1, stage);
    ASSERT_TRUE(loaded) << testing::message_of(loaded.error());
    EXPECT_EQ(cx.avm2.classes().string.ptr, string_before);
    EXPECT_EQ(cx.avm2.class_defs().string.get(), string_def_before.get());
    // A lookup that starts in the stage domain still finds the library's String, so the movie's
    // class doesn't shadow it.
    EXPECT_EQ(stage->get_class(cx, cx.public_name(cx.intern("String")))->get(), string_def_before.get());
  });
}

TEST_F(StartupTest, TheTablesSurviveACollection) {
  // Start-up and the checks are separate runs with a collection between them. The second run reads
  // the tables afresh from cx.avm2, so no local of the first run can be what keeps the classes
  // alive.
  run([](Context& cx, testing::TestRoot&) { start(cx); });
  collect();
  run([](Context& cx, testing::TestRoot&) {
    const SystemClasses& classes = cx.avm2.classes();
    for (std::size_t i = 0; i < SystemClasses::rows().size(); ++i)
      EXPECT_TRUE(classes.at(i)->inner_class()->has_vtable());
    EXPECT_EQ(tobject::to_string(cx, classes.movie_clip).display(), "[class MovieClip]");
  });
}

TEST_F(StartupTest, BothDomainsGetAByteArrayOf1024ZeroBytesAsTheirMemory) {
  run([](Context& cx, testing::TestRoot&) {
    // Set before loading, because the byte arrays are created during it and their encoding is
    // checked below.
    cx.avm2.default_object_encoding = 0;
    start(cx);
    std::vector<gc::Gc<ByteArrayObjectData>> arrays;
    for (const gc::Gc<Domain> domain : {*cx.avm2.builtins_domain, *cx.avm2.stage_domain}) {
      ASSERT_TRUE(domain->domain_memory());
      ASSERT_TRUE(domain->default_domain_memory());
      // The memory in use must be the domain's default one, the same object and not a copy.
      EXPECT_EQ(*domain->domain_memory(), *domain->default_domain_memory());
      const auto memory = ByteArrayObject::as_bytearray(*domain->domain_memory());
      ASSERT_TRUE(memory);
      EXPECT_EQ((*memory)->instance_class().get(), cx.avm2.classes().byte_array->inner_class().get());
      EXPECT_EQ(tobject::to_string(cx, *domain->domain_memory()).display(), "[object ByteArray]");
      const auto storage = (*memory)->storage().borrow();
      EXPECT_EQ(storage->bytes, std::vector<std::uint8_t>(1024, 0));
      EXPECT_EQ(storage->position, 0u);
      EXPECT_EQ(storage->endian, Endian::Big);
      EXPECT_EQ(storage->object_encoding, 0);
      arrays.push_back(*memory);
    }
    // Each domain needs an array of its own: with a shared one, writes through one domain's memory
    // would show in the other.
    EXPECT_NE(arrays[0].get(), arrays[1].get());
  });
}

using StartupDeathTest = StartupTest;

TEST_F(StartupDeathTest, MemoryForADomainThatHasSomeIsFatal) {
  OSTREL_EXPECT_FATAL(run([](Context& cx, testing::TestRoot&) {
                        start(cx);
                        // Loading has already given the stage domain its memory, so this call is
                        // the second initialisation.
                        Domain::init_default_domain_memory(cx, *cx.avm2.stage_domain);
                      }),
                      "Already initialized domain memory!");
}

TEST_F(StartupDeathTest, AMissingPlatformClassIsFatal) {
  // The new name is as long as the old one, so the movie still parses and only the lookup of the
  // platform class fails.
  const auto library = library_with("MovieClip", "MovieClap");
  // The literal regex keeps the dots in the name from matching other characters. What follows
  // "AvmError" in the message isn't checked.
  EXPECT_DEATH(run([&](Context& cx, testing::TestRoot&) {
                 cx.domain = cx.avm2.builtins_domain;
                 globals::load_builtins_from(cx, library);
               }),
               base::testing::literal_regex("fatal: Failed to lookup flash.display::MovieClip: AvmError"));
}

TEST_F(StartupDeathTest, ASecondBuiltinTypeTagIsFatal) {
  OSTREL_EXPECT_FATAL(run([](Context& cx, testing::TestRoot&) {
                        start(cx);
                        // Loading has already tagged the definitions, so registering them again
                        // meets a tag that is set.
                        globals::register_toplevel_class_defs(cx);
                      }),
                      "assertion failed: self.0.builtin_type.get().is_none()");
}

TEST_F(StartupDeathTest, AMissingTypedVectorIsFatal) {
  const auto library = library_with("Vector$uint", "Vector$uinx");
  OSTREL_EXPECT_FATAL(run([&](Context& cx, testing::TestRoot&) {
                        cx.domain = cx.avm2.builtins_domain;
                        globals::load_builtins_from(cx, library);
                      }),
                      "Vector class should be defined");
}

TEST_F(StartupDeathTest, ReadingTheTablesBeforeTheBootstrapIsFatal) {
  // The fixture's record has provisional tables; a new record has none.
  OSTREL_EXPECT_FATAL(run([](Context& cx, testing::TestRoot&) {
                        // Built on the fixture's own heap and interner but never loaded, so its
                        // tables are still empty. The second block repeats this for the
                        // definitions, since each accessor has its own check.
                        const Avm2 fresh(cx.mc, cx.interner);
                        (void)fresh.classes();
                      }),
                      "called `Option::unwrap()` on a `None` value");
  OSTREL_EXPECT_FATAL(run([](Context& cx, testing::TestRoot&) {
                        const Avm2 fresh(cx.mc, cx.interner);
                        (void)fresh.class_defs();
                      }),
                      "called `Option::unwrap()` on a `None` value");
}

TEST_F(StartupDeathTest, AnInvalidLibraryMovieIsFatal) {
  // A SWF file begins with FWS, CWS or ZWS, so these bytes fail at the signature.
  const std::vector<std::uint8_t> garbage{'X', 'Y', 'Z', 1, 2, 3};
  OSTREL_EXPECT_FATAL(run([&](Context& cx, testing::TestRoot&) { globals::load_builtins_from(cx, garbage); }),
                      "builtins_avm2.swf should be valid");
}

}  // namespace
}  // namespace kestrune::avm2
