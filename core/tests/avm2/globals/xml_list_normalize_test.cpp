// XMLList normalize over lists no script can build here: items whose
// element comes after its own texts, so that the element's normalize must
// see the merges and removals the pass made before it.
#include <gtest/gtest.h>

#include "../avm2_fixture.hpp"
#include "../e4x/e4x_fixture.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/avm2/globals/xml_queries.hpp"

namespace kestrune::avm2::testing {
namespace {

using e4x::E4XNode;

class XmlListNormalize : public ::testing::TestWithParam<int> {
protected:
  template <class F>
  void run(F&& f) {
    arena_.mutate([&](gc::Mutation& mc, TestRoot& root) {
      Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
      globals::load_builtins(cx);
      f(cx);
    });
  }
  gc::Arena<TestRoot> arena_{[](gc::Mutation& mc) { return make_root(mc); }};
};

// Parents p1..pn under one root, each with the texts "a" and "b"; the list
// holds each parent's texts, a comment between the parents' runs, then the
// root. Past eight parents the pass stops
// searching them and makes its removals before the root is normalized.
TEST_P(XmlListNormalize, AnElementAfterItsTextsSeesThemMerged) {
  const int parents = GetParam();
  run([&](Context& cx) {
    const E4XNode root = E4XNode::element(cx.mc, std::nullopt, str(cx, "r"), std::nullopt);
    std::vector<E4XOrXml> items;
    const E4XNode comment = E4XNode::comment(cx.mc, str(cx, "c"));
    for (int k = 0; k < parents; ++k) {
      if (k > 0) items.emplace_back(comment);
      const E4XNode p = E4XNode::element(cx.mc, std::nullopt, str(cx, "p"), std::nullopt);
      root.append_child(cx.mc, p);
      for (const char* t : {"a", "b"}) {
        const E4XNode text = E4XNode::text(cx.mc, str(cx, t), std::nullopt);
        p.append_child(cx.mc, text);
        items.emplace_back(text);
      }
    }
    items.emplace_back(root);
    const XmlListObject list = XmlListObject::new_with_children(cx, std::move(items), std::nullopt, std::nullopt);
    ASSERT_TRUE(globals::xml_list::normalize(cx, Value(list), {}));
    EXPECT_EQ(list.length(), static_cast<std::size_t>(2 * parents));
    std::string expected = "<r>";
    for (int k = 0; k < parents; ++k) expected += "<p>ab</p>";
    EXPECT_EQ(flat(cx, root), expected + "</r>");
    for (int k = 0; k < parents; ++k) EXPECT_EQ(child_count(child(root, static_cast<std::size_t>(k))), 1u);
  });
}

INSTANTIATE_TEST_SUITE_P(Parents, XmlListNormalize, ::testing::Values(1, 3, 10));

}  // namespace
}  // namespace kestrune::avm2::testing
