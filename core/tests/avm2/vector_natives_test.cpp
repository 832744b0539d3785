// Vector natives over the built-in library: the rule that sends a name to
// the elements, long walks under the time limit, and the length caps.
#include <chrono>
#include <string>

#include "avm2_fixture.hpp"
#include "base/clock.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/avm2/globals/vector.hpp"
#include "core/avm2/vector_object.hpp"

namespace kestrune::avm2::testing {
namespace {

using Native = Result<Value> (*)(Context&, Value, std::span<const Value>);

// SetUp fills the built-in domain in a run of its own; the test bodies that call natives name that
// domain again as cx.domain in theirs.
class Avm2VectorNativesTest : public Avm2Test {
protected:
  void SetUp() override {
    run([](Context& cx, TestRoot& root) {
      cx.domain = root.avm2.builtins_domain;
      globals::load_builtins(cx);
    });
  }
  // A Vector.<int> of `n` zeros.
  static VectorObject int_vector(Context& cx, std::uint64_t n) {
    // The storage takes its default element from the int type, so resize alone fills the new
    // indices with 0. The storage is then moved into the object.
    VectorStorage storage = VectorStorage::of_type(cx.avm2.class_defs().int_);
    storage.resize(n);
    return VectorObject::from_vector(cx, std::move(storage));
  }
};

TEST_F(Avm2VectorNativesTest, NamesReachTheElementsOnlyAsExactIndices) {
  run([](Context& cx, TestRoot&) {
    using Kind = vector_object::NameIndex::Kind;
    // Exact ends at 4294967295, which is 2^32 - 1; the integer after it, a fraction and a negative
    // number are Inexact. A name is read as a number rather than matched as digits, so 1e2 is the
    // index 100.
    const struct {
      const char* name;
      Kind kind;
      double number;
    } cases[] = {{"3", Kind::Exact, 3},
                 {"0", Kind::Exact, 0},
                 {"4294967295", Kind::Exact, 4294967295.0},
                 {"4294967296", Kind::Inexact, 4294967296.0},
                 {"1.5", Kind::Inexact, 1.5},
                 {"-1", Kind::Inexact, -1},
                 {"1e2", Kind::Exact, 100},
                 {"abc", Kind::Ordinary, 0}};
    for (const auto& c : cases) {
      const auto index = vector_object::index_of_name(cx.public_name(str(cx, c.name)));
      EXPECT_EQ(index.kind, c.kind) << c.name;
      // The number means something only for a name that reads as one; the 0 in the abc row is
      // never compared.
      if (c.kind != Kind::Ordinary) {
        EXPECT_EQ(index.number, c.number) << c.name;
      }
    }
    // NaN stands outside the table because it is unequal to itself, so comparing its number with
    // EXPECT_EQ would fail even for a right result.
    const auto nan = vector_object::index_of_name(cx.public_name(str(cx, "NaN")));
    EXPECT_NE(nan.kind, Kind::Exact);
  });
}

// Every walk over a long vector ends with the time-out once the (manual)
// clock is past the limit.
TEST_F(Avm2VectorNativesTest, LongWalksEndWithTheTimeOut) {
  run([](Context& cx, TestRoot& root) {
    cx.domain = root.avm2.builtins_domain;
    base::ManualClock clock;
    cx.avm2.time_limit.clock = &clock;
    cx.avm2.time_limit.begin_update();
    // The clock has to move after begin_update: the update then seems to have been running for 20
    // seconds before the first native is called.
    clock.advance(std::chrono::seconds(20));
    const VectorObject v = int_vector(cx, 100000);
    root.keep.push_back(Value(Object(v)));
    // No element is 7, so neither search can end early on a match. The backward one starts at
    // 2147483647, far past the last index 99999, and so has the whole vector ahead of it.
    const Value search[] = {Value(std::int32_t{7}), Value(std::int32_t{0})};
    const Value search_back[] = {Value(std::int32_t{7}), Value(2147483647.0)};
    const Value vectors[] = {Value(Object(v))};
    // The callback hands back the element it is given, which is an int and fits the vector map
    // builds, so the callback itself gives map no reason to fail.
    const FunctionObject identity = native_function(
        cx, "identity", [](Context&, Value, std::span<const Value> args) -> Result<Value> { return args[0]; });
    const Value callback[] = {Value(Object(identity)), Value(Object(v))};
    const Value class_arg[] = {Value(Object(v))};
    // The spans point into the arrays above, which must live until the loop is done. In the
    // conversion row the receiver is the class Vector.<Number> and the int vector is its argument.
    const struct {
      const char* name;
      Native native;
      std::span<const Value> args;
      Value receiver;
    } walks[] = {
        {"join", &globals::vector::join, {}, Value(Object(v))},
        {"indexOf", &globals::vector::index_of, search, Value(Object(v))},
        {"lastIndexOf", &globals::vector::last_index_of, search_back, Value(Object(v))},
        {"sort", &globals::vector::sort, {}, Value(Object(v))},
        {"map", &globals::vector::map, callback, Value(Object(v))},
        {"concat", &globals::vector::concat_int, vectors, Value(Object(v))},
        {"conversion", &globals::vector::call_handler, class_arg,
         Value(Object(ClassObject::parametrize(cx, cx.avm2.classes().generic_vector, cx.avm2.class_defs().number,
                                               ScopeChain())))},
    };
    for (const auto& w : walks) {
      const auto result = w.native(cx, w.receiver, w.args);
      ASSERT_FALSE(result) << w.name;
      // Any other error would also make the result false, so the message is what shows that the
      // time limit ended the walk.
      EXPECT_EQ(message_of(result.error()), kScriptTimeoutMessage) << w.name;
    }
    // The manual clock is a local of this body and the time limit holds a plain pointer to it, so
    // the pointer must go back to the system clock before the local is gone.
    cx.avm2.time_limit.clock = &base::SystemClock::instance();
  });
}

// Lengths past the cap raise Error #1000 before any memory is claimed.
TEST_F(Avm2VectorNativesTest, LengthsPastTheCapRaiseOutOfMemory) {
  run([](Context& cx, TestRoot& root) {
    cx.domain = root.avm2.builtins_domain;
    const VectorObject v = int_vector(cx, 3);
    const Value huge[] = {Value(4294967295.0)};
    // The smallest length that is refused: a length of kMaxLength itself is still allowed.
    const Value just_over[] = {Value(static_cast<double>(VectorStorage::kMaxLength + 1))};
    // 2^16 separators of 2^16 characters each: past the longest string.
    const Value wide_separator[] = {Value(AvmString::new_utf8(cx.mc, std::string(1u << 16, ',')))};
    // Separators stand between elements, so 65537 elements are needed for 65536 separators. With
    // 65536 characters each they alone make 2^32 characters.
    const VectorObject many = int_vector(cx, (1u << 16) + 1);
    const struct {
      const char* name;
      Native native;
      std::span<const Value> args;
      VectorObject receiver;
    } cases[] = {
        {"length 4294967295", &globals::vector::set_length, huge, v},
        {"length cap + 1", &globals::vector::set_length, just_over, v},
        {"join past the longest string", &globals::vector::join, wide_separator, many},
    };
    for (const auto& c : cases) {
      const auto result = c.native(cx, Value(Object(c.receiver)), c.args);
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(id_of(result.error()), 1000) << c.name;
      EXPECT_EQ(message_of(result.error()), "Error #1000: The system is out of memory.") << c.name;
    }
    // A refused set_length leaves the vector as it was, with its 3 elements.
    EXPECT_EQ(v.length(), 3u);
    // A conversion whose source claims a length past the cap.
    ArrayStorage claimed;
    // The length is set without pushing a single element, so the refusal has to come from the
    // claimed 2147483647 and not from copying elements.
    claimed.set_length(0x7FFF'FFFF);
    const Value source[] = {Value(Object(ArrayObject::from_storage(cx, std::move(claimed))))};
    const auto converted = globals::vector::call_handler(cx, Value(Object(cx.avm2.classes().object_vector)), source);
    ASSERT_FALSE(converted);
    EXPECT_EQ(id_of(converted.error()), 1000);
  });
}

// The elements, element class and default of a vector are traced: they
// outlive a full collection while the vector is reachable.
TEST_F(Avm2VectorNativesTest, ElementsSurviveACollection) {
  run([](Context& cx, TestRoot& root) {
    VectorStorage storage = VectorStorage::of_type(cx.avm2.class_defs().string);
    storage.push(Value(AvmString::new_utf8(cx.mc, "kept across a collection")));
    // From here on root.keep is what holds the vector; the handles of this run end with it, before
    // collect is called.
    root.keep.push_back(Value(Object(VectorObject::from_vector(cx, std::move(storage)))));
  });
  collect();
  run([](Context& cx, TestRoot& root) {
    cx.domain = root.avm2.builtins_domain;
    const auto v = VectorObject::from(root.keep.back());
    ASSERT_TRUE(v);
    EXPECT_EQ(text(vector_object::get_index_property(*v, 0)->as_string()), "kept across a collection");
    // The element class is compared by address: it must be the same class object as before the
    // collection, not one that looks like it.
    EXPECT_EQ((*v->storage_ref()->value_type()).get(), cx.avm2.class_defs().string.get());
    // With a single element join writes no separator, so the result is the element's own text.
    const auto joined = globals::vector::join(cx, root.keep.back(), {});
    ASSERT_TRUE(joined) << message_of(joined.error());
    EXPECT_EQ(text(joined->as_string()), "kept across a collection");
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
