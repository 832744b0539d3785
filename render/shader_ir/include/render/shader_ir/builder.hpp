#pragma once
// Builds one function's body the way both translators walk their programs:
// expressions are created and evaluated in the block that is current, and
// control flow opens and closes blocks on a stack. The stack starts with the
// function's body; a translator that keeps its own kinds of open block (if and
// else branches) stacks blocks here and pairs them itself.
#include <cstddef>
#include <vector>

#include "render/shader_ir/module.hpp"

namespace render::shader_ir {

class FunctionBuilder {
public:
  // `function` must outlive the builder; its body is taken over and given
  // back by finish().
  explicit FunctionBuilder(Function& function);

  // Adds an expression without evaluating it (literals, variable references,
  // and expressions a later emit evaluates).
  ExprHandle add(Expression expression) { return function_.add_expression(std::move(expression)); }
  // Adds an expression and evaluates it at the end of the current block
  // (expressions that need no evaluation are only added).
  ExprHandle push_expression(Expression expression);
  LocalHandle add_local(Local local) { return function_.add_local(std::move(local)); }

  Block& current_block() { return blocks_.back(); }
  void push_statement(Statement statement) { current_block().statements.push_back(std::move(statement)); }
  void store(ExprHandle pointer, ExprHandle value) { push_statement({Store{pointer, value}}); }
  void ret(std::optional<ExprHandle> value) { push_statement({Return{value}}); }
  void kill() { push_statement({Kill{}}); }
  // A call statement; with `returns` it adds and gives its CallResult.
  std::optional<ExprHandle> call(FunctionHandle function, std::vector<ExprHandle> arguments, bool returns);

  // Opens a block: statements go to it until it is closed.
  void open_block() { blocks_.emplace_back(); }
  // Closes the innermost open block and gives it back; the body itself is
  // not closed this way (nullopt when only the body is open).
  std::optional<Block> close_block();
  // Open blocks, the body included.
  std::size_t depth() const { return blocks_.size(); }
  const std::vector<Block>& open_blocks() const { return blocks_; }

  // Puts the body back into the function. Blocks still open are dropped; the
  // caller checks depth() first.
  void finish();

private:
  Function& function_;
  std::vector<Block> blocks_;
};

}  // namespace render::shader_ir
