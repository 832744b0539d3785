// The packed library as the engine will load it, read back with the shared
// SWF and ABC readers.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "as3_builtins/builtins.hpp"
#include "as3_builtins/slots.hpp"
#include "as3pack/library.hpp"
#include "as3pack/pool.hpp"
#include "swf/read.hpp"
#include "test_support.hpp"
#include "base/testing/paths.hpp"

namespace as3pack {
namespace {

namespace abc = swf::avm2::types;

// The API-version mark at the end of a URI: its index 0..70, or none.
std::optional<int> version_mark(std::string_view uri) {
  if (uri.size() < 3) return std::nullopt;
  // The bytes are read as unsigned so that values above 0x7F do not turn negative in the masks and
  // shifts below.
  auto b = reinterpret_cast<const unsigned char*>(uri.data() + uri.size() - 3);
  // A lead byte of the form 1110xxxx starts a three-byte UTF-8 sequence, the length that any code
  // point in the mark's range takes.
  if ((b[0] & 0xF0) != 0xE0) return std::nullopt;
  // The lead byte gives 4 bits and the other two give 6 each: EE 8A A0 decodes to 0xE2A0, which is
  // mark 12.
  std::uint32_t cp = (b[0] & 0x0Fu) << 12 | (b[1] & 0x3Fu) << 6 | (b[2] & 0x3Fu);
  if (cp < 0xE294 || cp > 0xE2DA) return std::nullopt;
  return static_cast<int>(cp - 0xE294);
}

// A mark takes three bytes, so cutting three restores the plain URI. A URI without a mark is
// returned as it came.
std::string without_mark(std::string uri) {
  if (version_mark(uri)) uri.resize(uri.size() - 3);
  return uri;
}

// Each test gets its own freshly read copy of the built library, as raw bytes in movie and parsed
// in file. A failed assertion in SetUp keeps the test body from running on a half-read file.
class PackedLibraryTest : public ::testing::Test {
protected:
  void SetUp() override {
    movie = testing::read_file(OSTREL_AS3_LIBRARY_SWF);
    auto blocks = testing::abc_blocks(movie);
    ASSERT_EQ(blocks.size(), 1u);
    auto read = swf::avm2::read::read_abc(blocks.front());
    ASSERT_TRUE(read.has_value()) << read.error().message();
    file = std::move(*read);
  }

  // Definition name without its version mark: "flash.events::Event".
  std::string name(abc::Index<abc::Multiname> index) const {
    auto q = Pool(file).qname(index);
    // A name that is not a plain QName yields a question mark, which matches no definition and
    // still prints in a failure message.
    if (!q) return "?";
    q->uri = without_mark(q->uri);
    return q->text();
  }

  // The index found serves both file.instances and file.classes, which run in parallel. The wanted
  // text is written without a version mark, since name strips it.
  std::optional<std::uint32_t> class_index(std::string_view wanted) const {
    for (std::uint32_t k = 0; k < file.instances.size(); ++k) {
      if (name(file.instances[k].name) == wanted) return k;
    }
    return std::nullopt;
  }

  // Compares the local part of the trait's name and nothing else, so the namespace plays no part,
  // and of a getter and setter with the same name the first one listed is returned.
  std::optional<std::uint32_t> method_of(std::string_view cls, std::string_view member, bool is_static) const {
    auto k = class_index(cls);
    if (!k) return std::nullopt;
    const auto& traits = is_static ? file.classes[*k].traits : file.instances[*k].traits;
    for (const abc::Trait& t : traits) {
      auto q = Pool(file).qname(t.name);
      if (q && q->local == member) return t.method.value;
    }
    return std::nullopt;
  }

  std::vector<std::uint8_t> movie;
  abc::AbcFile file;
};

TEST_F(PackedLibraryTest, IsAnUncompressedVersion19MovieWithOneDoAbc2AndEnd) {
  ASSERT_GE(movie.size(), 8u);
  EXPECT_EQ(std::string(movie.begin(), movie.begin() + 3), "FWS");
  EXPECT_EQ(movie[3], 19);
  // The top byte is widened to unsigned before its shift, because a plain int could not hold a
  // value of 0x80 or more moved up by 24 bits.
  std::uint32_t length = movie[4] | movie[5] << 8 | movie[6] << 16 | static_cast<std::uint32_t>(movie[7]) << 24;
  EXPECT_EQ(length, movie.size());

  auto swf = swf::read::decompress_swf(movie);
  ASSERT_TRUE(swf.has_value());
  EXPECT_EQ(swf->header.header.compression, swf::Compression::None);
  EXPECT_EQ(swf->header.header.num_frames, 0);
  swf::read::Reader reader(swf->data, 19);
  // Codes are kept in reading order, so the comparison after the loop checks the order as well as
  // the number of tags: one DoAbc2, then End, and nothing after it.
  std::vector<std::uint16_t> codes;
  while (!reader.empty()) {
    auto tag = swf::read::read_tag(reader);
    ASSERT_TRUE(tag.has_value());
    if (auto* abc = std::get_if<swf::DoAbc2>(&tag->variant())) {
      EXPECT_EQ(abc->flags, 1u);
      EXPECT_TRUE(abc->name.empty());
      codes.push_back(82);
    } else {
      EXPECT_TRUE(std::holds_alternative<swf::End>(tag->variant()));
      codes.push_back(0);
    }
  }
  EXPECT_EQ(codes, (std::vector<std::uint16_t>{82, 0}));
  EXPECT_EQ(file.major_version, 46);
  EXPECT_EQ(file.minor_version, 16);
}

// Class indexes are part of the contract, so position matters here and not just presence. A
// superclass index of 0 means that Object has no superclass.
TEST_F(PackedLibraryTest, ObjectAndClassAreTheFirstClasses) {
  ASSERT_GE(file.instances.size(), 2u);
  EXPECT_EQ(name(file.instances[0].name), "Object");
  EXPECT_EQ(name(file.instances[1].name), "Class");
  EXPECT_EQ(file.instances[0].super_name.value, 0u);
}

TEST_F(PackedLibraryTest, ScriptOneHoldsTheTopLevelNamesAndScriptZeroTheRest) {
  ASSERT_EQ(file.scripts.size(), 2u);
  std::set<std::string> toplevel, rest;
  for (const abc::Trait& t : file.scripts[1].traits) toplevel.insert(name(t.name));
  for (const abc::Trait& t : file.scripts[0].traits) rest.insert(name(t.name));
  const auto& wanted = toplevel_definitions();
  // Comparing whole sets catches a top-level name that is missing as well as one that does not
  // belong.
  EXPECT_EQ(toplevel, std::set<std::string>(wanted.begin(), wanted.end()));
  for (const char* n : {"Date", "Math", "RegExp", "flash.events::EventDispatcher", "flash.utils::getTimer"}) {
    EXPECT_TRUE(rest.contains(n)) << n;
  }
  // A top-level name must not be defined a second time in script zero.
  for (const std::string& n : wanted) EXPECT_FALSE(rest.contains(n)) << n;
}

// Ties the native table to the file in both directions: a flagged method without an entry and an
// entry for an unflagged method each make the two sets differ. The class and method counts are
// compared as well, because the table refers to methods by number and a table built from another
// library would point at the wrong ones.
TEST_F(PackedLibraryTest, EveryNativeMethodHasATableEntryAndNoOther) {
  std::set<std::uint32_t> flagged;
  for (std::uint32_t m = 0; m < file.methods.size(); ++m) {
    if ((file.methods[m].flags & NATIVE_FLAG) != 0) {
      flagged.insert(m);
      EXPECT_FALSE(file.methods[m].body.has_value()) << "native method " << m << " has a body";
    }
  }
  std::set<std::uint32_t> table;
  std::uint32_t previous = 0;
  for (const as3_builtins::NativeMethod& n : as3_builtins::native_methods()) {
    EXPECT_TRUE(table.insert(n.method_index).second) << "method " << n.method_index << " twice";
    // Together with the uniqueness check above, this demands strictly rising method indexes.
    EXPECT_GE(n.method_index, previous);
    previous = n.method_index;
  }
  EXPECT_FALSE(flagged.empty());
  EXPECT_EQ(table, flagged);
  EXPECT_EQ(as3_builtins::method_count(), file.methods.size());
  EXPECT_EQ(as3_builtins::class_count(), file.instances.size());
}

// The expected numbers are looked up in the file by class and member, so the test survives
// renumbering. An optional without a value never equals a number, so a member that cannot be found
// fails the comparison too.
TEST_F(PackedLibraryTest, TableEntriesNameTheirMethods) {
  std::map<std::string_view, std::uint32_t> by_name;
  for (const auto& n : as3_builtins::native_methods()) by_name[n.name] = n.method_index;
  EXPECT_EQ(by_name["Class/get prototype"], method_of("Class", "prototype", false));
  EXPECT_EQ(by_name["Math/static abs"], method_of("Math", "abs", true));
  EXPECT_EQ(by_name["flash.events::EventDispatcher/addEventListener"],
            method_of("flash.events::EventDispatcher", "addEventListener", false));
  // Natives named for one shared function are served by it.
  auto function_of = [&](std::string_view n) {
    for (const auto& e : as3_builtins::native_methods()) {
      if (e.name == n) return std::optional(e.function);
    }
    return std::optional<as3_builtins::NativeFunction>();
  };
  EXPECT_EQ(function_of("Number/static abs"), function_of("Math/static abs"));
  // Guards against the equality above holding merely because every native maps to one function.
  EXPECT_NE(function_of("Math/static abs"), function_of("Math/static floor"));
}

TEST_F(PackedLibraryTest, FunctionListsMatchTheEnumerations) {
  // The engine builds its function tables from the lists the same way.
  constexpr std::string_view functions[] = {
#define OSTREL_AS3_NATIVE(id, function) #function,
#include "as3_builtins/native_functions.inc"
#undef OSTREL_AS3_NATIVE
  };
  // The list has no entry for having no allocator, so that name is written by hand in front and
  // the list's own entries start at 1.
  constexpr std::string_view allocators[] = {
      "none",
#define OSTREL_AS3_ALLOCATOR(id, function) #function,
#include "as3_builtins/allocators.inc"
#undef OSTREL_AS3_ALLOCATOR
  };
  std::map<std::string_view, std::string_view> served_by;
  for (const auto& n : as3_builtins::native_methods()) {
    auto index = static_cast<std::size_t>(n.function);
    // The bound is asserted before the value is used as an array index.
    ASSERT_LT(index, std::size(functions));
    served_by[n.name] = functions[index];
  }
  EXPECT_EQ(served_by["flash.events::EventDispatcher/addEventListener"],
            "flash::events::event_dispatcher::add_event_listener");
  EXPECT_EQ(served_by["Math/static abs"], "math::abs");
  EXPECT_EQ(served_by["Class/get prototype"], "class_::get_prototype");
  // The four typed Vector classes share one function per member.
  EXPECT_EQ(served_by["__AS3__.vec::Vector$int/get length"], "vector::get_length");
  EXPECT_EQ(served_by["__AS3__.vec::Vector$object/get length"], "vector::get_length");
  EXPECT_EQ(served_by["isNaN"], "toplevel::is_nan");
  EXPECT_EQ(served_by["flash.utils::getTimer"], "flash::utils::get_timer");
  for (const auto& h : as3_builtins::class_hooks()) {
    if (h.class_name == "Math") {
      EXPECT_EQ(allocators[static_cast<std::size_t>(h.allocator)], "math::refuse_construction");
    }
  }
}

// Two parameters is the limit for a fast call, and the packer refuses more. This checks the
// finished list against the methods it points at: each index must exist, be native and keep to the
// limit.
TEST_F(PackedLibraryTest, FastCallNativesTakeAtMostTwoParameters) {
  auto fast = as3_builtins::fast_call_methods();
  ASSERT_FALSE(fast.empty());
  EXPECT_TRUE(std::ranges::is_sorted(fast));
  for (std::uint32_t m : fast) {
    ASSERT_LT(m, file.methods.size());
    EXPECT_NE(file.methods[m].flags & NATIVE_FLAG, 0) << m;
    EXPECT_LE(file.methods[m].params.size(), 2u) << m;
  }
  // One method that must be in the list and one that must not show that the list is a real
  // selection, neither empty nor simply all natives.
  EXPECT_TRUE(std::ranges::find(fast, *method_of("Math", "max", true)) != fast.end());
  EXPECT_TRUE(std::ranges::find(fast, *method_of("Date", "getTime", false)) == fast.end());
}

TEST_F(PackedLibraryTest, ClassHooksSitAtTheirClassIndexes) {
  std::map<std::string_view, as3_builtins::ClassHooks> hooks;
  for (const auto& h : as3_builtins::class_hooks()) {
    ASSERT_LT(h.class_index, file.instances.size());
    // An entry carries both an index and a name, and they must agree. If classes were renumbered
    // without the hooks following, a hook would act on another class.
    EXPECT_EQ(name(file.instances[h.class_index].name), h.class_name);
    // The map is keyed by class name so that the checks below do not depend on the order of the
    // table.
    hooks.emplace(h.class_name, h);
  }
  using as3_builtins::Allocator;
  using as3_builtins::CallHandler;
  using as3_builtins::CustomConstructor;
  ASSERT_TRUE(hooks.contains("Object"));
  EXPECT_EQ(hooks.at("Object").class_index, 0u);
  EXPECT_EQ(hooks.at("Object").allocator, Allocator::none);
  EXPECT_EQ(hooks.at("Object").call_handler, CallHandler::object_call_handler);
  EXPECT_EQ(hooks.at("Object").custom_constructor, CustomConstructor::object_construct);
  EXPECT_EQ(hooks.at("Class").allocator, Allocator::class_refuse_allocation);
  // One function serves several classes.
  EXPECT_EQ(hooks.at("TypeError").call_handler, CallHandler::object_call_handler);
  EXPECT_EQ(hooks.at("JSON").allocator, hooks.at("flash.display::Graphics").allocator);
  EXPECT_EQ(hooks.at("__AS3__.vec::Vector$int").allocator, hooks.at("__AS3__.vec::Vector$object").allocator);
  // A class without hooks has no entry at all, rather than an entry filled with none.
  EXPECT_FALSE(hooks.contains("flash.geom::Point"));
}

TEST_F(PackedLibraryTest, PrivateSlotsAreNumberedAsTheVtableLaysThemOut) {
  // The listener table is the second slot of every EventDispatcher.
  EXPECT_EQ(as3_builtins::slots::flash::events::event_dispatcher::target, 0u);
  EXPECT_EQ(as3_builtins::slots::flash::events::event_dispatcher::dispatch_list, 1u);
  // Error declares message and name before its private id.
  EXPECT_EQ(as3_builtins::slots::error::_error_id, 2u);
  bool found = false;
  // The same slot is also listed in a table that can be searched at run time, and it must give the
  // same number as the constant: 1 for dispatchList.
  for (const auto& s : as3_builtins::private_slots()) {
    if (s.class_name == "flash.events::EventDispatcher" && s.name == "dispatchList") {
      found = true;
      EXPECT_FALSE(s.is_static);
      EXPECT_EQ(s.slot_index, 1u);
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(PackedLibraryTest, PackageDefinitionsCarryTheirApiVersionMarks) {
  Pool pool(file);
  // An assertion that fails in here leaves just this lambda, so the loops below go on and report
  // further names.
  auto check = [&](abc::Index<abc::Multiname> index, const std::string& where) {
    const abc::Multiname* m = pool.multiname(index);
    ASSERT_NE(m, nullptr);
    const abc::Namespace* ns = pool.ns(m->namespace_index);
    ASSERT_NE(ns, nullptr);
    // Marks belong to package namespaces. Private, protected and other kinds of names are exempt.
    if (ns->kind != abc::NamespaceKind::Package) return;
    EXPECT_TRUE(version_mark(pool.string(ns->name)).has_value()) << where << " has no version mark";
  };
  for (const auto& s : file.scripts) {
    for (const auto& t : s.traits) check(t.name, name(t.name));
  }
  for (std::size_t k = 0; k < file.instances.size(); ++k) {
    check(file.instances[k].name, name(file.instances[k].name));
    // Members are checked as well as classes. Instance and static traits live in separate lists
    // that share the class index.
    for (const auto& t : file.instances[k].traits) check(t.name, name(file.instances[k].name) + "/" + name(t.name));
    for (const auto& t : file.classes[k].traits) check(t.name, name(file.instances[k].name) + "/" + name(t.name));
  }
  // A member introduced later carries its own version, the rest version 0.
  auto graphics = *class_index("flash.display::Graphics");
  for (const auto& t : file.instances[graphics].traits) {
    auto q = pool.qname(t.name);
    ASSERT_TRUE(q.has_value());
    // A trait with no mark gives an empty optional, which equals neither 12 nor 0, so every
    // instance trait of Graphics has to carry a mark.
    EXPECT_EQ(version_mark(q->uri), q->local == "cubicCurveTo" ? 12 : 0) << q->local;
  }
}

TEST_F(PackedLibraryTest, ReferencesKeepTheUnmarkedNamespaces) {
  // Marks go on copies: at least the public namespace stays as the compiler
  // wrote it, for the code's own references.
  Pool pool(file);
  bool plain_public = false;
  for (const auto& ns : file.constant_pool.namespaces) {
    // An empty name is enough to tell the unmarked namespace apart, since a marked copy of it
    // would hold the three bytes of the mark.
    if (ns.kind == abc::NamespaceKind::Package && pool.string(ns.name).empty()) plain_public = true;
  }
  EXPECT_TRUE(plain_public);
}

TEST_F(PackedLibraryTest, PackerMetadataIsRemoved) {
  Pool pool(file);
  // Metadata indexes start at 0, unlike those of the constant pool, so the loop counter can be
  // used directly.
  for (std::uint32_t i = 0; i < file.metadata.size(); ++i) {
    auto n = pool.metadata_name(abc::Index<abc::Metadata>(i));
    EXPECT_NE(n, META_NATIVE);
    EXPECT_NE(n, META_HOOKS);
    EXPECT_NE(n, META_FAST_CALL);
    EXPECT_NE(n, META_API);
  }
}

TEST_F(PackedLibraryTest, EmbeddedBytesAreThePackedMovie) {
  auto embedded = as3_builtins::library_movie();
  // The sizes must match first, because the comparison below reads as many bytes from movie as
  // embedded has.
  ASSERT_EQ(embedded.size(), movie.size());
  EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(), movie.begin()));
}

}  // namespace
}  // namespace as3pack
