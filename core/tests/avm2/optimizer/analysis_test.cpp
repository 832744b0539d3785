// The type analysis over crafted bodies: the VerifyErrors it raises, one
// small body each, whether or not the optimizer's rewrites are on.
#include <functional>

#include "../interp_fixture.hpp"

namespace kestrune::avm2::testing {
namespace {

// One crafted body and the exact text it must fail with. The build callback fills a fresh Program
// and BodySpec on each run, so it can add constants, traits or further methods next to the body.
// The table below feeds one loop that loads each body and compares what verified_ops returns with
// the message as a whole, so even the numbers inside the text matter.
struct ErrorCase {
  const char* what;
  std::function<void(Program&, BodySpec&)> build;
  const char* message;
  // The method closes over the global object.
  bool outer = true;
};

// A multiname with a run-time namespace and name.
std::uint32_t runtime_qname(Program& p) {
  abc::Multiname m;
  m.kind = abc::MultinameKind::RTQNameL;
  p.b.file.constant_pool.multinames.push_back(m);
  // The size after the push serves as the index, because constant pool indices start at 1 and
  // entry 0 is implicit: the first multiname added gets index 1, not 0.
  return static_cast<std::uint32_t>(p.b.file.constant_pool.multinames.size());
}

// A lookupswitch with one case, both to the op after it.
void lookup_switch_to_next(Code& c) { c.op(OpKind::LookupSwitch).s24(8).u30(0).s24(8); }

class AnalysisTest : public Avm2Test {};

TEST_F(AnalysisTest, RefusesBodiesWithTheVerifyErrorsOfTheAnalysis) {
  const ErrorCase cases[] = {
      {"a push past max_stack",
       [](Program&, BodySpec& s) {
         // Room for one value: the first push fills it and the second would make the depth 2.
         s.max_stack = 1;
         s.code.push_byte(1).push_byte(2).op(OpKind::Pop).op(OpKind::ReturnValue);
       },
       "Error #1023: Stack overflow occurred."},
      {"a handler of a method without stack room",
       [](Program&, BodySpec& s) {
         // The body itself pushes nothing, so only the handler can overflow: it is entered with
         // the caught value on the stack, a depth of 1 against a limit of 0.
         s.max_stack = 0;
         s.code.op(OpKind::IncLocal, 0).op(OpKind::ReturnVoid);
         const std::uint32_t handler = s.code.here();
         s.code.op(OpKind::ReturnVoid);
         // The range ends before the ReturnVoid in front of the handler, so it covers just the
         // IncLocal, which can throw while converting its register to a number.
         s.exceptions.push_back(abc::Exception{0, handler - 1, handler, {}, {}});
       },
       "Error #1023: Stack overflow occurred."},
      {"two paths of depth 1 and 2",
       [](Program&, BodySpec& s) {
         // IfTrue consumes the pushed true, so the jump arrives with depth 1, while the path that
         // falls through pushes 2 and arrives with depth 2.
         s.code.push_byte(1).op(OpKind::PushTrue);
         const std::uint32_t join = s.code.branch(OpKind::IfTrue);
         s.code.push_byte(2);
         s.code.land(join);
         s.code.op(OpKind::ReturnVoid);
       },
       "Error #1030: Stack depth is unbalanced. 2 != 1."},
      // Compiled code of a return inside a finally block: the block's
      // return switch lands after the pop of its own index, where the path
      // that falls through still holds one.
      {"a switch case joining a path that holds one more value",
       [](Program&, BodySpec& s) {
         Code& c = s.code;
         c.push_byte(7);
         const std::uint32_t join = c.here();
         c.op(OpKind::Label).op(OpKind::Pop).push_byte(0);
         const std::uint32_t at = c.here();
         // Offsets of a lookupswitch count from the op's own first byte. The default, 8, skips the
         // op's eight bytes to the ReturnVoid; the case goes back to the Label, here 2 - 6 = -4.
         // The Pop, the push of 0 and the switch taking its index leave depth 0, where the Label
         // was first entered with the 7 still on the stack.
         c.op(OpKind::LookupSwitch).s24(8).u30(0).s24(static_cast<std::int32_t>(join) - static_cast<std::int32_t>(at));
         c.op(OpKind::ReturnVoid);
       },
       "Error #1030: Stack depth is unbalanced. 0 != 1."},
      {"two paths of scope depth 1 and 2",
       [](Program&, BodySpec& s) {
         s.code.op(OpKind::GetLocal, 0).op(OpKind::PushScope).op(OpKind::PushTrue);
         const std::uint32_t join = s.code.branch(OpKind::IfTrue);
         s.code.op(OpKind::GetLocal, 0).op(OpKind::PushScope);
         s.code.land(join);
         s.code.op(OpKind::ReturnVoid);
       },
       "Error #1031: Scope depth is unbalanced. 2 != 1."},
      {"a scope and a with-scope meet",
       [](Program&, BodySpec& s) {
         // Both arms push exactly one scope, so the depths agree at the join and only the kind of
         // scope differs.
         s.code.op(OpKind::PushTrue);
         const std::uint32_t scope = s.code.branch(OpKind::IfTrue);
         s.code.op(OpKind::GetLocal, 0).op(OpKind::PushWith);
         const std::uint32_t join = s.code.branch(OpKind::Jump);
         s.code.land(scope);
         s.code.op(OpKind::GetLocal, 0).op(OpKind::PushScope);
         s.code.land(join);
         s.code.op(OpKind::ReturnVoid);
       },
       "Error #1068:  and  cannot be reconciled."},
      {"a pop of an empty stack", [](Program&, BodySpec& s) { s.code.op(OpKind::Pop).op(OpKind::ReturnVoid); },
       "Error #1024: Stack underflow occurred."},
      {"getslot on a value of no known class",
       [](Program&, BodySpec& s) {
         // Register 1 exists but is never given a value of a known class, so there is no slot
         // layout to resolve slot 1 against.
         s.locals = 2;
         s.code.op(OpKind::GetLocal, 1).op(OpKind::GetSlot, 1).op(OpKind::ReturnValue);
       },
       "Error #1051: Illegal early binding access to ."},
      {"lookupswitch on a Number",
       [](Program& p, BodySpec& s) {
         // The constant is statically a Number, so the index is refused by type before its value
         // could matter.
         s.code.op(OpKind::PushDouble, p.double_const(1.5));
         lookup_switch_to_next(s.code);
         s.code.op(OpKind::ReturnVoid);
       },
       "Error #1058: Illegal operand type:  must be int."},
      {"a String as a run-time namespace",
       [](Program& p, BodySpec& s) {
         // The operands from the bottom are receiver, namespace and name; the name on top is a
         // legitimate String, so the complaint is about the one below it.
         s.code.op(OpKind::GetLocal, 0).op(OpKind::PushString, p.str("urn:x")).op(OpKind::PushString, p.str("x"));
         s.code.op(OpKind::GetProperty, runtime_qname(p)).op(OpKind::ReturnValue);
       },
       "Error #1058: Illegal operand type:  must be Namespace."},
      {"a String as a run-time namespace with no receiver below it",
       [](Program& p, BodySpec& s) {
         // With the receiver absent the stack would also underflow, but the expected error shows
         // that the namespace's type is checked before the receiver is taken.
         s.code.op(OpKind::PushString, p.str("urn:x")).op(OpKind::PushString, p.str("x"));
         s.code.op(OpKind::GetProperty, runtime_qname(p)).op(OpKind::ReturnValue);
       },
       "Error #1058: Illegal operand type:  must be Namespace."},
      {"a run-time name with no namespace below it",
       [](Program& p, BodySpec& s) {
         // The single String is taken as the name, which leaves nothing for the namespace.
         s.code.op(OpKind::PushString, p.str("x")).op(OpKind::GetProperty, runtime_qname(p)).op(OpKind::ReturnValue);
       },
       "Error #1024: Stack underflow occurred."},
      {"setglobalslot without any scope or value",
       [](Program&, BodySpec& s) { s.code.op(OpKind::SetGlobalSlot, 1).op(OpKind::ReturnVoid); },
       "Error #1019: Getscopeobject 0 is out of bounds.", false},
      {"dup at max_stack",
       [](Program&, BodySpec& s) {
         s.max_stack = 1;
         s.code.push_byte(1).op(OpKind::Dup).op(OpKind::ReturnValue);
       },
       "Error #1023: Stack overflow occurred."},
      {"swap of one value", [](Program&, BodySpec& s) { s.code.push_byte(1).op(OpKind::Swap).op(OpKind::ReturnValue); },
       "Error #1024: Stack underflow occurred."},
      {"findpropstrict without any scope",
       [](Program& p, BodySpec& s) { s.code.op(OpKind::FindPropStrict, p.name("x")).op(OpKind::ReturnValue); },
       "Error #1013: Cannot call OP_findproperty when scopeDepth is 0.", false},
      {"pushscope past max_scope_depth",
       [](Program&, BodySpec& s) {
         // The first PushScope uses the only scope allowed, so the second one is refused.
         s.max_scope_depth = 1;
         s.code.op(OpKind::GetLocal, 0).op(OpKind::PushScope).op(OpKind::GetLocal, 0).op(OpKind::PushScope);
         s.code.op(OpKind::ReturnVoid);
       },
       "Error #1017: Scope stack overflow occurred."},
      {"popscope of no scope", [](Program&, BodySpec& s) { s.code.op(OpKind::PopScope).op(OpKind::ReturnVoid); },
       "Error #1018: Scope stack underflow occurred."},
      {"getscopeobject past the local scopes",
       [](Program&, BodySpec& s) {
         // One PushScope makes index 0 the only valid one. The global object the method closes
         // over does not count here, so index 1 is out of bounds.
         s.code.op(OpKind::GetLocal, 0).op(OpKind::PushScope).op(OpKind::GetScopeObject).u8(1);
         s.code.op(OpKind::ReturnValue);
       },
       "Error #1019: Getscopeobject 1 is out of bounds."},
      {"getslot past the activation's slots",
       [](Program& p, BodySpec& s) {
         s.flags = 0x02;
         // This single trait sits in slot 1, which gives the slotCount=1 of the message; reading
         // slot 3 goes past it.
         s.traits.push_back(AbcBuilder::slot(p.name("x"), 1));
         s.code.op(OpKind::NewActivation).op(OpKind::GetSlot, 3).op(OpKind::ReturnValue);
       },
       "Error #1026: Slot 3 exceeds slotCount=1 of act."},
      {"getsuper outside a class",
       [](Program& p, BodySpec& s) {
         s.code.op(OpKind::GetLocal, 0).op(OpKind::GetSuper, p.name("x")).op(OpKind::ReturnValue);
       },
       "Error #1035: Illegal super expression found in method MethodInfo-0()."},
      {"callstatic of a method of no class",
       [](Program& p, BodySpec& s) {
         // Added before the body under test, this method takes index 0 and is never associated
         // with a class.
         const std::uint32_t other = p.add_method(BodySpec{});
         s.code.op(OpKind::GetLocal, 0).op(OpKind::CallStatic, other, 0).op(OpKind::ReturnValue);
       },
       "Error #1107: The ABC data is corrupt, attempt to read out of bounds."},
  };
  // Every case must give the same message under both settings, so an error may not depend on the
  // rewrites.
  for (const bool optimize : {true, false}) {
    for (const ErrorCase& c : cases) {
      run([&](Context& cx, TestRoot&) {
        cx.avm2.optimizer_enabled = optimize;
        Program p;
        BodySpec body;
        c.build(p, body);
        // The body is moved away here, which is why it is built anew for each run. The name "act"
        // is the one the activation slot case expects in its message.
        const std::uint32_t m = p.add_method(std::move(body), "act");
        // A body that verifies yields its op list instead of an error, so a missed error shows up
        // as that listing. Cases with outer set to false have no global scope to fall back on,
        // which the setglobalslot and findpropstrict cases need.
        EXPECT_EQ(verified_ops(cx, load_program(cx, p), m, c.outer), c.message)
            << c.what << (optimize ? "" : " (optimizer off)");
      });
    }
  }
}

// NewFunction of a method that belongs to a class.
TEST_F(AnalysisTest, NewFunctionOfAClassMethodIsRefused) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    const std::uint32_t closure = p.add_method(BodySpec{});
    BodySpec body;
    body.code.op(OpKind::NewFunction, closure).op(OpKind::ReturnValue);
    const std::uint32_t m = p.add_method(std::move(body));
    const Loaded loaded = load_program(cx, p);
    auto method = TranslationUnit::load_method(cx, loaded.tu, closure, true).value();
    // The association has to come before verified_ops: verifying the NewFunction first would
    // settle the method as a closure, and it could then take no class.
    ASSERT_TRUE(Method::associate(cx, method, loaded.global.instance_class(cx), false));
    EXPECT_EQ(verified_ops(cx, loaded, m), "Error #1107: The ABC data is corrupt, attempt to read out of bounds.");
  });
}

// NewFunction settles its method as a closure of no class: it verifies, and
// the method can no longer be given a class.
TEST_F(AnalysisTest, NewFunctionSettlesItsMethodAsAClosure) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    const std::uint32_t closure = p.add_method(BodySpec{});
    BodySpec body;
    body.code.op(OpKind::NewFunction, closure).op(OpKind::ReturnValue);
    const std::uint32_t m = p.add_method(std::move(body));
    const Loaded loaded = load_program(cx, p);
    // The method is fetched before verification so that the same one can be offered a class
    // afterwards; the last check passes only if verifying the NewFunction has changed its state.
    auto method = TranslationUnit::load_method(cx, loaded.tu, closure, true).value();
    EXPECT_EQ(verified_ops(cx, loaded, m), "NewFunction MethodInfo-0()\nReturnValue\n");
    EXPECT_FALSE(Method::associate(cx, method, loaded.global.instance_class(cx), false));
  });
}

// A handler reached by no edge of the analysis (it covers only ops that do
// not throw) is still analysed: its faults fail the method.
TEST_F(AnalysisTest, AHandlerNoEdgeReachesIsAnalysedToo) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    BodySpec body;
    // GetLocal takes two bytes and CoerceO one, so the range 0 to 3 below covers these two and
    // stops before the Pop.
    body.code.op(OpKind::GetLocal, 0).op(OpKind::CoerceO).op(OpKind::Pop).op(OpKind::ReturnVoid);
    const std::uint32_t handler = body.code.here();
    // No scope has been pushed when the handler is entered, so its PopScope underflows. If the
    // handler were skipped as unreachable, the method would verify and return an op list.
    body.code.op(OpKind::PopScope).op(OpKind::ReturnVoid);
    body.exceptions.push_back(abc::Exception{0, 3, handler, {}, {}});
    const std::uint32_t m = p.add_method(std::move(body));
    EXPECT_EQ(verified_ops(cx, load_program(cx, p), m), "Error #1018: Scope stack underflow occurred.");
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
