// The op lists the optimizer and the peephole and dead-code passes make of
// crafted bodies, with the rewrites on and off, and the answers of bodies
// whose rewrites must not change what they compute.
#include <functional>

#include "../interp_fixture.hpp"
#include "core/avm2/globals/load_builtins.hpp"

namespace kestrune::avm2::testing {
namespace {

struct GoldenCase {
  const char* what;
  std::function<void(Program&, BodySpec&)> build;
  const char* on;
  const char* off;
};

class RewritesTest : public Avm2Test {
protected:
  // The body's op list with the rewrites on and off.
  void expect_ops(const GoldenCase& c) {
    for (const bool optimize : {true, false}) {
      run([&](Context& cx, TestRoot&) {
        cx.avm2.optimizer_enabled = optimize;
        Program p;
        BodySpec body;
        c.build(p, body);
        const std::uint32_t m = p.add_method(std::move(body), "act");
        EXPECT_EQ(verified_ops(cx, load_program(cx, p), m), optimize ? c.on : c.off)
            << c.what << (optimize ? "" : " (optimizer off)");
      });
    }
  }
};

TEST_F(RewritesTest, OpListsWithTheRewritesOnAndOff) {
  const GoldenCase cases[] = {
      {"o.x on a local of a known class",
       [](Program& p, BodySpec& s) {
         s.flags = 0x02;
         s.locals = 2;
         s.traits.push_back(AbcBuilder::slot(p.name("x"), 1));
         s.code.op(OpKind::NewActivation).op(OpKind::SetLocal, 1).op(OpKind::GetLocal, 1);
         s.code.op(OpKind::GetProperty, p.name("x")).op(OpKind::ReturnValue);
       },
       "NewActivation act\nStoreLocal 1\nGetSlot 0\nReturnValue\n",
       "NewActivation act\nStoreLocal 1\nGetPropertyStatic x\nReturnValue\n"},
      {"pushtrue, iftrue L",
       [](Program& p, BodySpec& s) {
         s.code.op(OpKind::PushTrue);
         const std::uint32_t to = s.code.branch(OpKind::IfTrue);
         s.code.op(OpKind::PushString, p.str("skipped")).op(OpKind::ReturnValue);
         s.code.land(to);
         s.code.op(OpKind::ReturnVoid);
       },
       "ReturnVoid\n", "PushTrue\nIfTrue -> 4\nPushString \"skipped\"\nReturnValue\nReturnVoid\n"},
      {"pushstring, pop",
       [](Program& p, BodySpec& s) {
         s.code.op(OpKind::PushString, p.str("kept")).op(OpKind::Pop).op(OpKind::ReturnVoid);
       },
       "PushString \"kept\"\nPop\nReturnVoid\n", "PushString \"kept\"\nPop\nReturnVoid\n"},
      {"setlocal 1, getlocal 1",
       [](Program&, BodySpec& s) {
         s.locals = 2;
         s.code.push_byte(3).op(OpKind::SetLocal, 1).op(OpKind::GetLocal, 1).op(OpKind::ReturnValue);
       },
       "PushInt 3\nStoreLocal 1\nReturnValue\n", "PushInt 3\nStoreLocal 1\nReturnValue\n"},
      {"setlocal 1, then getlocal 1 as a branch target",
       [](Program&, BodySpec& s) {
         s.locals = 2;
         s.code.push_byte(3).op(OpKind::SetLocal, 1);
         const std::uint32_t loop = s.code.here();
         s.code.op(OpKind::Label).op(OpKind::GetLocal, 1);
         s.code.branch_to(OpKind::IfTrue, loop);
         s.code.op(OpKind::ReturnVoid);
       },
       "PushInt 3\nSetLocal 1\nGetLocal 1\nIfTrue -> 2\nReturnVoid\n",
       "PushInt 3\nSetLocal 1\nGetLocal 1\nIfTrue -> 2\nReturnVoid\n"},
      {"a non-null pushscope nothing reads",
       [](Program&, BodySpec& s) { s.code.op(OpKind::GetLocal, 0).op(OpKind::PushScope).op(OpKind::ReturnVoid); },
       "ReturnVoid\n", "GetLocal 0\nPushScope\nReturnVoid\n"},
      {"a forward jump over a branch target",
       [](Program&, BodySpec& s) {
         s.locals = 2;
         s.code.op(OpKind::GetLocal, 1);
         const std::uint32_t inner = s.code.branch(OpKind::IfTrue);
         const std::uint32_t over = s.code.branch(OpKind::Jump);
         s.code.land(inner);
         s.code.push_byte(1).op(OpKind::ReturnValue);
         s.code.land(over);
         s.code.op(OpKind::ReturnVoid);
       },
       "GetLocal 1\nIfTrue -> 3\nJump -> 5\nPushInt 1\nReturnValue\nReturnVoid\n",
       "GetLocal 1\nIfTrue -> 3\nJump -> 5\nPushInt 1\nReturnValue\nReturnVoid\n"},
      {"two ints added, then convert_i",
       [](Program&, BodySpec& s) {
         s.code.push_byte(1).push_byte(2).op(OpKind::Add).op(OpKind::ConvertI).op(OpKind::ReturnValue);
       },
       "PushInt 1\nPushInt 2\nAddI\nReturnValue\n", "PushInt 1\nPushInt 2\nAdd\nCoerceI\nReturnValue\n"},
      {"a coercion the value does not need",
       [](Program&, BodySpec& s) {
         s.code.push_byte(1).op(OpKind::ConvertD).op(OpKind::ConvertI).op(OpKind::ReturnValue);
       },
       "PushInt 1\nReturnValue\n", "PushInt 1\nCoerceD\nCoerceI\nReturnValue\n"},
  };
  for (const GoldenCase& c : cases) expect_ops(c);
}

// The peephole pass counts CallStatic as a reader of the scope stack: the
// function it makes closes over the current scopes, so a flagged pushscope
// before it stays and the callee sees the scope either way.
TEST_F(RewritesTest, APushScopeBeforeCallStaticStays) {
  for (const bool optimize : {true, false}) {
    run([&](Context& cx, TestRoot&) {
      cx.avm2.optimizer_enabled = optimize;
      Program p;
      BodySpec callee;
      callee.code.op(OpKind::GetOuterScope, 1).op(OpKind::ReturnValue);
      const std::uint32_t static_method = p.add_method(std::move(callee));
      BodySpec caller;
      caller.code.op(OpKind::GetLocal, 0).op(OpKind::PushScope);
      caller.code.op(OpKind::GetLocal, 0).op(OpKind::CallStatic, static_method, 0).op(OpKind::ReturnValue);
      const std::uint32_t m = p.add_method(std::move(caller));
      const Loaded loaded = load_program(cx, p);
      auto method = TranslationUnit::load_method(cx, loaded.tu, static_method).value();
      ASSERT_TRUE(Method::associate(cx, method, loaded.global.instance_class(cx), false));
      EXPECT_EQ(verified_ops(cx, loaded, m), "GetLocal 0\nPushScope\nGetLocal 0\nCallStatic Object() 0\nReturnValue\n");
      auto r = call_method(cx, loaded, m);
      ASSERT_TRUE(r) << message_of(r.error());
      EXPECT_TRUE(r->strict_equals(loaded.global)) << (optimize ? "on" : "off");
    });
  }
}

// Over the built-in library: a class called as a conversion and a getter
// of a final class that is a fast native.
class LibraryRewritesTest : public Avm2Test {
protected:
  template <class F>
  void with_library(bool optimize, F&& f) {
    gc::Arena<TestRoot> arena([](gc::Mutation& mc) { return make_root(mc); });
    arena.mutate([&](gc::Mutation& mc, TestRoot& root) {
      Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
      globals::load_builtins(cx);
      cx.domain = *root.avm2.stage_domain;
      cx.avm2.optimizer_enabled = optimize;
      f(cx, ScopeChain({Scope{Value(*root.avm2.toplevel_global_object), false}}));
    });
  }
  // The op list and the result of the method `build` makes, called with `arg`.
  std::pair<std::string, std::string> verify_and_call(bool optimize,
                                                      const std::function<void(Program&, BodySpec&)>& build,
                                                      Value arg) {
    std::pair<std::string, std::string> out;
    with_library(optimize, [&](Context& cx, const ScopeChain& outer) {
      Program p;
      BodySpec body;
      body.locals = 2;
      body.params = 1;
      build(p, body);
      const std::uint32_t index = p.add_method(std::move(body));
      if (param_type_) p.b.file.methods[index].params[0].kind = abc::Index<abc::Multiname>(p.name(param_type_));
      auto tu = p.b.unit(cx, cx.domain);
      auto method = TranslationUnit::load_method(cx, tu, index).value();
      EXPECT_TRUE(Method::resolve_signature(cx, method));
      auto info = verify::verify_method(cx, method, outer);
      if (!info) {
        out.first = message_of(info.error());
        return;
      }
      out.first = print_ops(**info, cx.mc);
      const Value args[] = {arg};
      auto r = function::exec(cx, BoundMethod{method, std::nullopt, outer, std::nullopt, std::nullopt}, Value::null(),
                              args);
      out.second = r ? describe_value(cx, *r) : message_of(r.error());
    });
    return out;
  }
  // The declared class of the parameter (none: untyped).
  const char* param_type_ = nullptr;
};

TEST_F(LibraryRewritesTest, CallingIntThroughItsGlobalSlotIsCoerceISwapPop) {
  const auto build = [](Program& p, BodySpec& s) {
    s.code.op(OpKind::FindPropStrict, p.name("int")).op(OpKind::GetLocal, 1);
    s.code.op(OpKind::CallProperty, p.name("int"), 1).op(OpKind::ReturnValue);
  };
  const auto on = verify_and_call(true, build, Value(7.9));
  EXPECT_EQ(on.first, "GetScriptGlobals script\nGetLocal 1\nCoerceISwapPop\nReturnValue\n");
  const auto off = verify_and_call(false, build, Value(7.9));
  EXPECT_EQ(off.first, "FindPropStrict int\nGetLocal 1\nCallProperty int 1\nReturnValue\n");
  EXPECT_EQ(on.second, "int 7");
  EXPECT_EQ(off.second, on.second);
}

TEST_F(LibraryRewritesTest, AFastNativeGetterOfAFinalClassIsCallNative) {
  const auto build = [](Program& p, BodySpec& s) {
    s.code.op(OpKind::PushString, p.str("abc")).op(OpKind::GetProperty, p.name("length")).op(OpKind::ReturnValue);
  };
  const auto on = verify_and_call(true, build, Value());
  EXPECT_EQ(on.first, "PushString \"abc\"\nCallNative 0 push\nReturnValue\n");
  const auto off = verify_and_call(false, build, Value());
  EXPECT_EQ(off.first, "PushString \"abc\"\nGetPropertyStatic length\nReturnValue\n");
  EXPECT_EQ(on.second, "int 3");
  EXPECT_EQ(off.second, on.second);
}

// The sum of two XML values known not to be null is a new XMLList, so its
// coercion to XMLList goes; a null operand makes the sum a string join, and
// the coercion stays. Either way both runs give the same answer.
TEST_F(LibraryRewritesTest, TheSumOfTwoXmlValuesNeedsNoCoercionToXmlList) {
  const auto sum = [](bool null_right) {
    return [null_right](Program& p, BodySpec& s) {
      s.code.op(OpKind::FindPropStrict, p.name("XML")).op(OpKind::PushString, p.str("<a/>"));
      s.code.op(OpKind::ConstructProp, p.name("XML"), 1);
      if (null_right) {
        s.code.op(OpKind::PushNull).op(OpKind::Coerce, p.name("XML"));
      } else {
        s.code.op(OpKind::FindPropStrict, p.name("XML")).op(OpKind::PushString, p.str("<b/>"));
        s.code.op(OpKind::ConstructProp, p.name("XML"), 1);
      }
      s.code.op(OpKind::Add).op(OpKind::Coerce, p.name("XMLList")).op(OpKind::ReturnValue);
    };
  };
  for (const bool null_right : {false, true}) {
    const auto on = verify_and_call(true, sum(null_right), Value());
    const auto off = verify_and_call(false, sum(null_right), Value());
    EXPECT_NE(off.first.find("Coerce XMLList"), std::string::npos) << off.first;
    EXPECT_EQ(on.first.find("Coerce XMLList") != std::string::npos, null_right) << on.first;
    EXPECT_EQ(on.second, off.second) << null_right;
  }
  EXPECT_EQ(verify_and_call(true, sum(false), Value()).second, "object");
}

// A null receiver of a rewritten call fails as the name-based call does: a
// receiver that may be null gets the direct native call, which keeps the
// name the error shows.
TEST_F(LibraryRewritesTest, ANullReceiverOfARewrittenCallIsError1009) {
  param_type_ = "String";
  const std::function<void(Program&, BodySpec&)> bodies[] = {
      [](Program& p, BodySpec& s) {
        s.code.op(OpKind::GetLocal, 1).op(OpKind::GetProperty, p.name("length")).op(OpKind::ReturnValue);
      },
      [](Program& p, BodySpec& s) {
        // charAt is a method of the built-in namespace; the public one is a
        // prototype function, which no rewrite reaches.
        const std::uint32_t builtin = p.b.ns(abc::NamespaceKind::Namespace, "http://adobe.com/AS3/2006/builtin");
        s.code.op(OpKind::GetLocal, 1)
            .op(OpKind::CallProperty, p.b.qname(builtin, "charAt"), 0)
            .op(OpKind::ReturnValue);
      },
  };
  // charAt called without its argument is no direct call: the default fills it.
  const char* rewritten[] = {"GetLocal 1\nCallNative", "GetLocal 1\nCallMethod"};
  for (std::size_t i = 0; i < 2; ++i) {
    const auto on = verify_and_call(true, bodies[i], Value::null());
    const auto off = verify_and_call(false, bodies[i], Value::null());
    EXPECT_TRUE(on.first.starts_with(rewritten[i])) << on.first;
    EXPECT_TRUE(on.second.starts_with("Error #1009: Cannot access a property or method of a null object reference."))
        << on.second;
    EXPECT_EQ(off.second, on.second);
  }
}

}  // namespace
}  // namespace kestrune::avm2::testing
