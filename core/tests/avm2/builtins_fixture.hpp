#pragma once
// An Avm2Test whose arena has the built-in library loaded, with its domain
// the one the tests' code resolves names in.
#include "avm2_fixture.hpp"
#include "core/avm2/globals/load_builtins.hpp"

namespace kestrune::avm2::testing {

class Avm2BuiltinsTest : public Avm2Test {
protected:
  void SetUp() override {
    run([](Context& cx, TestRoot& root) {
      cx.domain = root.avm2.builtins_domain;
      globals::load_builtins(cx);
    });
  }
};

}  // namespace kestrune::avm2::testing
