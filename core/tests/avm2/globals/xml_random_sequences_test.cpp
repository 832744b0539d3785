// Seeded random sequences of the XML and XMLList natives over small trees,
// with a full collection between steps: every step answers a value or a
// script error, never an internal error, and nothing it leaves behind is
// freed while still reachable (checked under the address sanitizer).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../builtins_fixture.hpp"
#include "core/avm2/e4x/parse.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/globals/xml.hpp"
#include "core/avm2/globals/xml_changes.hpp"
#include "core/avm2/globals/xml_queries.hpp"

namespace kestrune::avm2::testing {
namespace {

using Native = Result<Value> (*)(Context&, Value, std::span<const Value>);

// A native and how many arguments its declaration takes.
struct NativeRow {
  // Used only in the failure message, to tell which native returned an internal error.
  const char* name;
  Native function;
  int arity;
};

namespace xn = globals::xml;
namespace ln = globals::xml_list;

// Rows are picked by a random number modulo the table size, so adding, removing or reordering rows
// changes what each seed runs. Readers and changers are mixed so that queries meet trees that
// earlier steps altered.
constexpr NativeRow kXmlNatives[] = {
    {"attributes", xn::attributes, 0},
    {"attribute", xn::attribute, 1},
    {"child", xn::child, 1},
    {"children", xn::children, 0},
    {"childIndex", xn::child_index, 0},
    {"comments", xn::comments, 0},
    {"contains", xn::contains, 1},
    {"copy", xn::copy, 0},
    {"descendants", xn::descendants, 1},
    {"elements", xn::elements, 1},
    {"hasComplexContent", xn::has_complex_content, 0},
    {"hasSimpleContent", xn::has_simple_content, 0},
    {"inScopeNamespaces", xn::in_scope_namespaces, 0},
    {"localName", xn::local_name, 0},
    {"name", xn::name, 0},
    {"namespaceDeclarations", xn::namespace_declarations, 0},
    {"nodeKind", xn::node_kind, 0},
    {"parent", xn::parent, 0},
    {"processingInstructions", xn::processing_instructions, 1},
    {"text", xn::text, 0},
    {"addNamespace", xn::add_namespace, 1},
    {"appendChild", xn::append_child, 1},
    {"prependChild", xn::prepend_child, 1},
    {"insertChildAfter", xn::insert_child_after, 2},
    {"insertChildBefore", xn::insert_child_before, 2},
    {"normalize", xn::normalize, 0},
    {"setChildren", xn::set_children, 1},
    {"setLocalName", xn::set_local_name, 1},
    {"setNamespace", xn::set_namespace, 1},
    {"toString", xn::to_string, 0},
    {"toXMLString", xn::to_xml_string, 0},
};

// These rows take an XMLList receiver. The step chooses between the two tables by the receiver's
// type, so a row in the wrong table would be called with the wrong kind of object.
constexpr NativeRow kListNatives[] = {
    {"attributes", ln::attributes, 0},
    {"attribute", ln::attribute, 1},
    {"child", ln::child, 1},
    {"children", ln::children, 0},
    {"childIndex", ln::child_index, 0},
    {"comments", ln::comments, 0},
    {"contains", ln::contains, 1},
    {"copy", ln::copy, 0},
    {"descendants", ln::descendants, 1},
    {"elements", ln::elements, 1},
    {"hasComplexContent", ln::has_complex_content, 0},
    {"hasSimpleContent", ln::has_simple_content, 0},
    {"inScopeNamespaces", ln::in_scope_namespaces, 0},
    {"localName", ln::local_name, 0},
    {"name", ln::name, 0},
    {"namespaceDeclarations", ln::namespace_declarations, 0},
    {"nodeKind", ln::node_kind, 0},
    {"parent", ln::parent, 0},
    {"processingInstructions", ln::processing_instructions, 1},
    {"text", ln::text, 0},
    {"normalize", ln::normalize, 0},
    {"addNamespace", ln::add_namespace, 1},
    {"appendChild", ln::append_child, 1},
    {"prependChild", ln::prepend_child, 1},
    {"insertChildAfter", ln::insert_child_after, 2},
    {"insertChildBefore", ln::insert_child_before, 2},
    {"setChildren", ln::set_children, 1},
    {"setLocalName", ln::set_local_name, 1},
    {"setNamespace", ln::set_namespace, 1},
    {"length", ln::length, 0},
    {"toString", ln::to_string, 0},
    {"toXMLString", ln::to_xml_string, 0},
};

// Each text must parse to exactly one root, which fresh_tree checks. Between them they bring
// attributes, comments, processing instructions, CDATA, mixed text, an empty element, and both
// prefixed and default namespaces.
constexpr const char* kTrees[] = {
    R"(<r a="1" xmlns:p="urn:p"><b>t</b><!--c--><?pi x?><p:c p:k="v"/>text<b><d/></b></r>)",
    "<x/>",
    "<y><![CDATA[cd]]>one<z>two</z>three</y>",
    R"(<q:s xmlns:q="urn:q" xmlns="urn:d"><e q:f="2"/><e/></q:s>)",
};
// A mix of names that occur in the trees, a wildcard, child indices, a prefixed name, the empty
// string, a string that is no valid XML name, and markup.
constexpr const char* kStrings[] = {"b", "*", "0", "1", "p:c", "", "1a", "text", "<n>made</n>", "urn:p", "e"};

// Node counts past which a value is replaced by a fresh small tree, so that
// copies appended to themselves cannot double a tree without end.
constexpr std::size_t kMaxNodes = 400;
// Once the pool is full, a new result overwrites a random entry instead of growing it.
constexpr std::size_t kPoolSize = 24;

// Counts with an explicit stack and stops one past the budget, so a result above the budget means
// "too big" and not the true size. With a budget of 400 the answer is at most 401, however large
// the tree.
std::size_t node_count(e4x::E4XNode root, std::size_t budget) {
  std::size_t seen = 0;
  std::vector<e4x::E4XNode> pending{root};
  while (!pending.empty() && seen <= budget) {
    const e4x::E4XNode n = pending.back();
    pending.pop_back();
    ++seen;
    if (!n.is_element()) continue;
    for (const e4x::E4XNode& child : n.content()->children) pending.push_back(child);
  }
  return seen;
}

std::size_t size_of(const Value& v) {
  if (const auto x = XmlObject::from(v)) return node_count(x->node(), kMaxNodes);
  if (const auto list = XmlListObject::from(v)) {
    std::size_t total = 0;
    // The budget applies to each listed node separately, and a subtree reachable from two entries
    // is counted twice. Values that are neither XML nor XMLList count as 0 and so pass the size
    // checks.
    for (const e4x::E4XNode& n : list->nodes()) total += node_count(n, kMaxNodes);
    return total;
  }
  return 0;
}

bool is_xml_value(const Value& v) { return XmlObject::from(v).has_value() || XmlListObject::from(v).has_value(); }

class XmlRandomSequences : public Avm2BuiltinsTest {};

Value fresh_tree(Context& cx, std::mt19937& random) {
  const char* text = kTrees[random() % std::size(kTrees)];
  auto nodes = e4x::parse_utf8(cx, text, std::nullopt, {false, false, false});
  EXPECT_TRUE(nodes && nodes->size() == 1) << text;
  return Value(XmlObject::make(cx, nodes->front()));
}

// Three draws in eight take a value from the pool, so an argument is often the receiver itself or
// shares nodes with it. The pool must not be empty, since its size is the divisor.
Value random_argument(Context& cx, std::mt19937& random, const std::vector<Value>& pool) {
  switch (random() % 8) {
    case 0:
    case 1:
    case 2: return pool[random() % pool.size()];
    case 3: return Value(str(cx, kStrings[random() % std::size(kStrings)]));
    // Gives -1 to 3. The cast to int comes before the subtraction because the generator's result
    // is unsigned and 0 - 1 would wrap.
    case 4: return Value(static_cast<double>(static_cast<int>(random() % 5) - 1));
    case 5: return random() % 2 ? Value::null() : Value();
    case 6: {
      const Value args[] = {Value(str(cx, "p")), Value(str(cx, "urn:p"))};
      return Value(Object(cx.avm2.classes().namespace_)).construct(args, cx).value();
    }
    default: {
      // The namespace is the one the last tree declares, while the local name "b" occurs in the
      // first.
      const Value args[] = {Value(str(cx, "urn:q")), Value(str(cx, "b"))};
      return Value(Object(cx.avm2.classes().qname)).construct(args, cx).value();
    }
  }
}

TEST_F(XmlRandomSequences, NativeCallsInRandomOrderEndInAValueOrAScriptErrorAndSurviveCollections) {
  // 12 seeds of 250 steps make 3000 calls, so the check at the end asks for more than 1500 that
  // return a value.
  constexpr int kSeeds = 12;
  constexpr int kSteps = 250;
  int script_errors = 0;
  int results = 0;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    // The generator lives outside the run callbacks because one stream of draws spans all the
    // steps of a seed. The standard fixes mt19937's output, so the seed and step in a failure
    // message identify the same draws again.
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    run([&](Context& cx, TestRoot& root) {
      // Each seed starts from fresh trees only, so a failure does not depend on values kept by an
      // earlier seed.
      root.keep.clear();
      for (std::size_t i = 0; i < std::size(kTrees); ++i) root.keep.push_back(fresh_tree(cx, random));
    });
    for (int step = 0; step < kSteps; ++step) {
      run([&](Context& cx, TestRoot& root) {
        std::vector<Value>& pool = root.keep;
        const std::size_t at = random() % pool.size();
        // An oversized entry is replaced before it is used, which keeps the receiver within
        // kMaxNodes.
        if (!is_xml_value(pool[at]) || size_of(pool[at]) > kMaxNodes) pool[at] = fresh_tree(cx, random);
        const Value receiver = pool[at];
        const bool is_list = XmlListObject::from(receiver).has_value();
        const NativeRow& row = is_list ? kListNatives[random() % std::size(kListNatives)]
                                       : kXmlNatives[random() % std::size(kXmlNatives)];
        std::vector<Value> args;
        for (int i = 0; i < row.arity; ++i) {
          Value a = random_argument(cx, random, pool);
          // Arguments need the same cap as receivers: pool entries can have grown since they were
          // stored, and appending a large one would enlarge the receiver at once.
          if (size_of(a) > kMaxNodes) a = Value(str(cx, "big"));
          args.push_back(a);
        }
        const Result<Value> out = row.function(cx, receiver, args);
        if (!out) {
          // ASSERT leaves only this lambda, so the collection and the later steps still run after
          // a failure.
          ASSERT_FALSE(out.error().is_internal())
              << "seed " << seed << " step " << step << " " << row.name << ": " << out.error().internal_message();
          ++script_errors;
          // A script error ends the step but not the checks: the collection and printing below
          // also cover trees that a refused call may have partly changed.
          return;
        }
        ++results;
        // Strings, numbers and other plain results count as successes but are not kept, so the
        // pool holds nothing but XML and XMLList values.
        if (!is_xml_value(*out)) return;
        if (pool.size() < kPoolSize) pool.push_back(*out);
        else pool[random() % pool.size()] = *out;
      });
      // Collecting outside run means the receiver, arguments and result locals are gone, and the
      // kept values have to survive through the root.
      collect();
      // Every kept value still prints after the collection.
      run([&](Context& cx, TestRoot& root) {
        for (const Value& v : root.keep) {
          // C++ has no zero-length arrays, so an empty argument list is made as a span of length 0
          // over one unused value.
          const Value none[] = {Value()};
          const auto printed = XmlObject::from(v) ? xn::to_xml_string(cx, v, std::span(none, 0))
                                                  : ln::to_xml_string(cx, v, std::span(none, 0));
          ASSERT_TRUE(printed) << "seed " << seed << " step " << step;
        }
      });
    }
  }
  // Both outcomes occur, so the sequences reach past the argument checks.
  EXPECT_GT(results, kSeeds * kSteps / 2);
  EXPECT_GT(script_errors, 0);
}

}  // namespace
}  // namespace kestrune::avm2::testing
