// The verifier: the checks that refuse a method, each on a small body, and
// the op lists it makes.
#include <functional>

#include "interp_fixture.hpp"

namespace kestrune::avm2::testing {
namespace {

// One body the verifier must refuse. build may add names and strings to the Program's pools, and
// message is the full text of the expected error.
struct RefusedCase {
  const char* what;
  std::function<void(Program&, BodySpec&)> build;
  const char* message;
};

class VerifyTest : public Avm2Test {};

TEST_F(VerifyTest, RefusesMalformedBodiesWithTheirVerifyErrors) {
  const RefusedCase cases[] = {
      {"falls off the end", [](Program&, BodySpec& s) { s.code.op(OpKind::PushTrue).op(OpKind::Pop); },
       "Error #1020: Code cannot fall off the end of a method."},
      {"backward jump to a non-label",
       [](Program&, BodySpec& s) {
         // The Nop at offset 0 is a valid instruction, but a jump backward may land only on a
         // Label. BackwardJumpToALabelIsAccepted has the accepted counterpart.
         s.code.op(OpKind::Nop);
         s.code.branch_to(OpKind::Jump, 0);
       },
       "Error #1021: At least one branch target was not on a valid instruction in the method."},
      {"jump into an instruction",
       [](Program&, BodySpec& s) {
         // A Jump is one opcode byte and a three-byte offset, so it fills offsets 0 to 3 and
         // offset 1 lies inside it. The ReturnVoid at 4 would be a valid target.
         s.code.branch_to(OpKind::Jump, 1);
         s.code.op(OpKind::ReturnVoid);
       },
       "Error #1021: At least one branch target was not on a valid instruction in the method."},
      {"illegal opcode on a live path", [](Program&, BodySpec& s) { s.code.u8(0xFF); },
       "Error #1011: Method MethodInfo-0() contained illegal opcode 255 at offset 0."},
      {"callmethod", [](Program&, BodySpec& s) { s.code.op(OpKind::CallMethod, 3, 0).op(OpKind::ReturnVoid); },
       "Error #1051: Illegal early binding access to ."},
      {"callmethod 0", [](Program&, BodySpec& s) { s.code.op(OpKind::CallMethod, 0, 0).op(OpKind::ReturnVoid); },
       "Error #1072: Disp_id 0 is illegal."},
      {"getlocal 5 of 5 locals",
       [](Program&, BodySpec& s) {
         // Five locals are registers 0 to 4, so 5 is the first one out of range.
         s.locals = 5;
         s.code.op(OpKind::GetLocal, 5).op(OpKind::ReturnValue);
       },
       "Error #1025: An invalid register 5 was accessed."},
      {"hasnext2 1 1",
       [](Program&, BodySpec& s) {
         // Three locals make register 1 valid, so the refusal can come only from using it twice.
         s.locals = 3;
         s.code.op(OpKind::HasNext2, 1, 1).op(OpKind::ReturnValue);
       },
       "Error #1124: OP_hasnext2 requires object and index to be distinct registers."},
      {"newactivation without the flag",
       [](Program&, BodySpec& s) { s.code.op(OpKind::NewActivation).op(OpKind::ReturnValue); },
       "Error #1113: OP_newactivation used in method without NEED_ACTIVATION flag."},
      {"dxns without the flag",
       [](Program& p, BodySpec& s) { s.code.op(OpKind::Dxns, p.str("urn:x")).op(OpKind::ReturnVoid); },
       "Error #1015: Method MethodInfo-0() cannot set default xml namespace"},
      {"finddef of a run-time name",
       [](Program& p, BodySpec& s) {
         // A run-time name takes its text from the stack, and PushString supplies it. The refusal
         // is thus about the kind of the name and not about a missing operand.
         s.code.op(OpKind::PushString, p.str("x")).op(OpKind::FindDef, p.runtime_name()).op(OpKind::ReturnValue);
       },
       "Error #1078: Illegal opcode/multiname combination: <>."},
      {"getslot 0",
       [](Program&, BodySpec& s) { s.code.op(OpKind::GetLocal, 0).op(OpKind::GetSlot, 0).op(OpKind::ReturnValue); },
       "Error #1026: Slot 0 exceeds slotCount= of ."},
      {"getouterscope past the chain",
       [](Program&, BodySpec& s) { s.code.op(OpKind::GetOuterScope, 1).op(OpKind::ReturnValue); },
       "Error #1019: Getscopeobject  is out of bounds."},
      {"handler target inside an instruction",
       [](Program&, BodySpec& s) {
         s.locals = 2;
         s.code.op(OpKind::GetLocal, 0).op(OpKind::GetLocal, 1).op(OpKind::Add).op(OpKind::ReturnValue);
         // The code is 6 bytes: two GetLocal of two bytes each, then Add and ReturnValue. The
         // range 0 to 6 is therefore valid, while target 1 is the register byte of the first
         // GetLocal.
         s.exceptions.push_back(abc::Exception{0, 6, 1, {}, {}});
       },
       "Error #1054: Illegal range or target offsets in exception handler."},
      {"handler range past the code",
       [](Program&, BodySpec& s) {
         s.code.op(OpKind::GetLocal, 0).op(OpKind::Throw);
         // The target 2 is the Throw, a valid instruction; it is the end 40 that lies past the 3
         // bytes of code.
         s.exceptions.push_back(abc::Exception{0, 40, 2, {}, {}});
       },
       "Error #1054: Illegal range or target offsets in exception handler."},
      {"newcatch past the table", [](Program&, BodySpec& s) { s.code.op(OpKind::NewCatch, 0).op(OpKind::ReturnValue); },
       "Error #1107: The ABC data is corrupt, attempt to read out of bounds."},
      {"pushint 0", [](Program&, BodySpec& s) { s.code.op(OpKind::PushInt, 0).op(OpKind::ReturnValue); },
       "Error #1032: Cpool index 0 is out of range 0."},
  };
  for (const RefusedCase& c : cases) {
    run([&](Context& cx, TestRoot&) {
      // Each case gets a Program of its own, which makes its method number 0. The messages that
      // spell out MethodInfo-0() depend on that.
      Program p;
      BodySpec method_body;
      // build has to run before add_method, which takes the body by move.
      c.build(p, method_body);
      const std::uint32_t m = p.add_method(std::move(method_body));
      const Loaded loaded = load_program(cx, p);
      // verified_ops gives the error message when the method is refused and the printed op list
      // when it is accepted, so a case that is wrongly accepted fails here and shows its ops.
      EXPECT_EQ(verified_ops(cx, loaded, m), c.message) << c.what;
    });
  }
}

TEST_F(VerifyTest, DeadCodeIsNeverDecoded) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    BodySpec method_body;
    // The byte 0xFF is the illegal opcode of the table above, where it is refused on a live path.
    // After ReturnVoid no path reaches it, so it neither fails the method nor appears in the op
    // list.
    method_body.code.op(OpKind::ReturnVoid).u8(0xFF).u8(0xFF);
    const std::uint32_t m = p.add_method(std::move(method_body));
    EXPECT_EQ(verified_ops(cx, load_program(cx, p), m), "ReturnVoid\n");
  });
}

TEST_F(VerifyTest, BackwardJumpToALabelIsAccepted) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    BodySpec method_body;
    method_body.locals = 2;
    // Label makes no op of its own. The branch to byte offset 0 therefore becomes a branch to op
    // 0, which is the GetLocal after it.
    method_body.code.op(OpKind::Label).op(OpKind::GetLocal, 1);
    method_body.code.branch_to(OpKind::IfTrue, 0);
    method_body.code.op(OpKind::ReturnVoid);
    const std::uint32_t m = p.add_method(std::move(method_body));
    EXPECT_EQ(verified_ops(cx, load_program(cx, p), m), "GetLocal 1\nIfTrue -> 0\nReturnVoid\n");
  });
}

TEST_F(VerifyTest, TranslatesInstructionsIntoTheEngineOps) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    BodySpec method_body;
    method_body.locals = 2;
    // This method is verified with a saved scope chain, and its outermost entry is the global
    // object, hence GetOuterScope 0.
    method_body.code.op(OpKind::GetGlobalScope).op(OpKind::Pop);
    // The operands are signed: the byte 0xFE is -2 and the short 0xFFFF is -1. Both become a
    // PushInt, and PushNaN becomes a PushDouble. The three values stay on the stack for the code
    // below.
    method_body.code.op(OpKind::PushByte).u8(0xFE).op(OpKind::PushShort, 0xFFFF).op(OpKind::PushNaN);
    // GetLex splits into two ops, a find and a get, so op numbers no longer match instruction
    // numbers after it.
    method_body.code.op(OpKind::GetLex, p.name("trace")).op(OpKind::Pop);
    // IfNlt takes the -1 and the NaN and turns into LessThan with IfFalse. Jumping on a false
    // result keeps its meaning for NaN, where the comparison is false and the branch must be
    // taken.
    const std::uint32_t skip = method_body.code.branch(OpKind::IfNlt);
    // These three make no op. The target after them is therefore op 10, counted from GetOuterScope
    // as op 0 to IfFalse as op 9.
    method_body.code.op(OpKind::Nop).op(OpKind::CoerceA).op(OpKind::DebugLine, 3);
    method_body.code.land(skip);
    method_body.code.op(OpKind::GetLocal, 1).op(OpKind::CallPropVoid, p.name("f"), 0);
    // SetLocal takes the -2 that is still on the stack from the PushByte.
    method_body.code.op(OpKind::SetLocal, 0).op(OpKind::ReturnVoid);
    const std::uint32_t m = p.add_method(std::move(method_body));
    const Loaded loaded = load_program(cx, p);
    // The translation as it is, without the optimizer's rewrites.
    cx.avm2.optimizer_enabled = false;
    EXPECT_EQ(verified_ops(cx, loaded, m),
              "GetOuterScope 0\nPop\nPushInt -2\nPushInt -1\nPushDouble nan\n"
              "FindPropStrict trace\nGetPropertyStatic trace\nPop\nLessThan\nIfFalse -> 10\n"
              "GetLocal 1\nCallPropVoid f 0\nSetLocal 0\nReturnVoid\n");
    // Without a saved chain the global object is the bottom local scope.
    Program q;
    BodySpec g;
    g.code.op(OpKind::GetLocal, 0).op(OpKind::PushScope).op(OpKind::GetGlobalScope).op(OpKind::ReturnValue);
    const std::uint32_t n = q.add_method(std::move(g));
    // The last argument leaves out the saved chain, so the same GetGlobalScope becomes
    // GetScopeObject 0 and reads the scope this method pushed itself.
    EXPECT_EQ(verified_ops(cx, load_program(cx, q), n, false),
              "GetLocal 0\nPushScope\nGetScopeObject 0\nReturnValue\n");
    // The switch belongs to the engine and not to a program, so it stayed off for both programs
    // and has to be turned on again here.
    cx.avm2.optimizer_enabled = true;
  });
}

TEST_F(VerifyTest, AHandlerOverCodeThatCannotThrowIsZeroedAndNotDecoded) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    BodySpec method_body;
    method_body.code.op(OpKind::PushString, p.str("x")).op(OpKind::Pop).op(OpKind::ReturnVoid).u8(0xFF);
    // The range 0 to 2 holds just the two-byte PushString, which cannot throw.
    method_body.exceptions.push_back(abc::Exception{0, 2, 3, {}, {}});
    const std::uint32_t m = p.add_method(std::move(method_body));
    const Loaded loaded = load_program(cx, p);
    auto method = TranslationUnit::load_method(cx, loaded.tu, m).value();
    // The verifier is called directly because the handler table is needed as well as the op text.
    auto info = verify::verify_method(cx, method, ScopeChain());
    ASSERT_TRUE(info) << message_of(info.error());
    // The handler keeps its place in the table; its offsets are cleared, but the entry is not
    // removed.
    ASSERT_EQ((*info)->handlers.size(), 1u);
    const ExceptionHandler& h = (*info)->handlers[0];
    // The offsets are unsigned, so a sum of 0 stands for all three being 0.
    EXPECT_EQ(h.from + h.to + h.target, 0u);
    EXPECT_EQ(print_ops(**info, cx.mc), "PushString \"x\"\nPop\nReturnVoid\n");
  });
}

TEST_F(VerifyTest, AFailureIsNotCachedAndRepeatsOnTheNextCall) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    BodySpec method_body;
    method_body.code.op(OpKind::PushTrue);
    const std::uint32_t m = p.add_method(std::move(method_body));
    const Loaded loaded = load_program(cx, p);
    // The second call must fail just like the first. A half-made result left behind by the first
    // would show as success or as another error.
    for (int i = 0; i < 2; ++i) {
      auto result = call_method(cx, loaded, m);
      ASSERT_FALSE(result);
      EXPECT_EQ(id_of(result.error()), 1020);
    }
    auto method = TranslationUnit::load_method(cx, loaded.tu, m).value();
    // The method holds verified info only after a success, so after two failures there is still
    // none.
    EXPECT_FALSE(method->verified_info());
  });
}

// The heights the loop trusts: one per op on every path, never below the
// base; a body that breaks either fails the analysis.
TEST_F(VerifyTest, ProvesTheStackHeightOfEveryPathOrFailsTheMethod) {
  // With a height the body must verify and message is unused; with nullopt it must be refused with
  // exactly that message.
  struct Case {
    const char* what;
    std::function<void(BodySpec&)> build;
    // The greatest height the stack reaches on any path, which is what proven_height is compared
    // with.
    std::optional<std::uint32_t> height;
    const char* message;
  };
  const Case cases[] = {
      {"straight code",
       [](BodySpec& s) {
         // The height goes 1, 2, stays 2 over Swap, falls to 1 with Pop and to 0 with ReturnValue,
         // so the greatest is 2.
         s.code.op(OpKind::GetLocal, 0).push_byte(1).op(OpKind::Swap).op(OpKind::Pop).op(OpKind::ReturnValue);
       },
       2, ""},
      {"a loop that keeps its height",
       [](BodySpec& s) {
         s.locals = 2;
         // GetLocal raises the height to 1 and IfTrue takes it back to 0, so the jump arrives at
         // the Label with the height the method entered it with.
         s.code.op(OpKind::Label).op(OpKind::GetLocal, 1);
         s.code.branch_to(OpKind::IfTrue, 0);
         s.code.op(OpKind::ReturnVoid);
       },
       1, ""},
      {"a handler starts at one value",
       [](BodySpec& s) {
         s.code.op(OpKind::GetLocal, 0).op(OpKind::Throw);
         // The offset right after Throw serves as both the end of the range and the target, which
         // works because the end is not part of the range. ReturnValue then uses the one value a
         // handler starts with, the thrown one.
         const std::uint32_t end = s.code.here();
         s.code.op(OpKind::Nop).op(OpKind::ReturnValue);
         s.exceptions.push_back(abc::Exception{0, end, end, {}, {}});
       },
       1, ""},
      {"a handler that covers nothing is never entered",
       [](BodySpec& s) {
         s.code.op(OpKind::GetLocal, 0).push_byte(1).op(OpKind::Add).op(OpKind::ReturnValue);
         // The range covers only the GetLocal, which cannot throw. If the handler were entered,
         // offset 0 would have height 1 from it and 0 from the method's start, and the body would
         // be refused.
         s.exceptions.push_back(abc::Exception{0, 2, 0, {}, {}});
       },
       2, ""},
      {"a merge at two heights",
       [](BodySpec& s) {
         s.code.op(OpKind::PushTrue);
         // IfTrue takes the only value, so the branch reaches the join at height 0, while the path
         // that falls through pushes one more and reaches it at 1.
         const std::uint32_t join = s.code.branch(OpKind::IfTrue);
         s.code.push_byte(1);
         s.code.land(join);
         s.code.push_byte(2).op(OpKind::ReturnValue);
       },
       std::nullopt, "Error #1030: Stack depth is unbalanced. 1 != 0."},
      {"a pop below the base", [](BodySpec& s) { s.code.op(OpKind::Pop).op(OpKind::ReturnVoid); }, std::nullopt,
       "Error #1024: Stack underflow occurred."},
      {"a loop that grows the stack",
       [](BodySpec& s) {
         // Two values are pushed and IfTrue takes one, so every round leaves one behind: the Label
         // is entered at 0 first and at 1 from the jump.
         s.code.op(OpKind::Label).push_byte(1).op(OpKind::GetLocal, 0);
         s.code.branch_to(OpKind::IfTrue, 0);
         s.code.op(OpKind::ReturnVoid);
       },
       std::nullopt, "Error #1030: Stack depth is unbalanced. 1 != 0."},
  };
  for (const Case& c : cases) {
    run([&](Context& cx, TestRoot&) {
      Program p;
      BodySpec method_body;
      c.build(method_body);
      const std::uint32_t m = p.add_method(std::move(method_body));
      const Loaded loaded = load_program(cx, p);
      auto method = TranslationUnit::load_method(cx, loaded.tu, m).value();
      auto info = verify::verify_method(cx, method, ScopeChain({Scope{loaded.global, false}}));
      if (!c.height) {
        ASSERT_FALSE(info) << c.what;
        EXPECT_EQ(message_of(info.error()), c.message) << c.what;
        // A refused method has no info to look at, so the case ends before the height check.
        return;
      }
      ASSERT_TRUE(info) << c.what << ": " << message_of(info.error());
      EXPECT_EQ((*info)->proven_height, c.height) << c.what;
    });
  }
}

// The op list's operands (multinames, strings) live through collections.
TEST_F(VerifyTest, VerifiedOperationsSurviveACollection) {
  run([&](Context& cx, TestRoot& root) {
    Program p;
    BodySpec method_body;
    // The string is left under the result of GetProperty, which is popped, so the method returns
    // "kept". The property read is there to put a multiname among the operands beside the string.
    method_body.code.op(OpKind::PushString, p.str("kept")).op(OpKind::GetLocal, 0).op(OpKind::GetProperty, p.name("x"));
    method_body.code.op(OpKind::Pop).op(OpKind::ReturnValue);
    const std::uint32_t m = p.add_method(std::move(method_body));
    const Loaded loaded = load_program(cx, p);
    // Local 0 is the receiver, and the calls below pass the global object, so it needs an x for
    // the read to find.
    ScriptObject::set_dynamic_property(cx.mc, loaded.global.as_object(), cx.intern("x"), Value(1));
    auto method = TranslationUnit::load_method(cx, loaded.tu, m).value();
    const FunctionObject f = function_from_method(
        cx, BoundMethod{method, std::nullopt, ScopeChain({Scope{loaded.global, false}}), std::nullopt, std::nullopt});
    // The order matters: the second run takes the function from keep[0] and its receiver from
    // keep[1].
    root.keep.push_back(Value(Object(f)));
    root.keep.push_back(loaded.global);
    // This first call makes the method verify, so its op list exists before the collection.
    auto first = Value(Object(f)).call(loaded.global, {}, cx);
    ASSERT_TRUE(first) << message_of(first.error());
  });
  collect();
  run([&](Context& cx, TestRoot& root) {
    // The call goes through the op list once more, and its string and multiname operands must
    // still be alive for the result to be right.
    auto again = root.keep[0].call(root.keep[1], {}, cx);
    ASSERT_TRUE(again) << message_of(again.error());
    EXPECT_EQ(again->as_string().display(), "kept");
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
