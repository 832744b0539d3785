/*
 * Appends expressions to one function's arena while statements collect in a stack of blocks, with
 * the function's body at the bottom. The constructor moves the body out and finish() moves it
 * back, so it stays empty in between. A block from close_block() joins the body only when the
 * caller puts it in a statement.
 */
#include "render/shader_ir/builder.hpp"

namespace render::shader_ir {

FunctionBuilder::FunctionBuilder(Function& function) : function_(function) {
  blocks_.push_back(std::move(function_.body));
  function_.body = {};
}

ExprHandle FunctionBuilder::push_expression(Expression expression) {
  const bool evaluated = needs_emit(expression);
  const ExprHandle handle = function_.add_expression(std::move(expression));
  if (!evaluated) return handle;
  // Extend the block's last emit when it ends right before this expression,
  // so a run of expressions is one range.
  std::vector<Statement>& statements = current_block().statements;
  // After Emit{e4, 2}, e6 raises the count to 3; had a literal taken e6, e7 would start a new
  // emit.
  if (!statements.empty()) {
    if (auto* emit = std::get_if<Emit>(&statements.back().kind);
        emit && emit->start.index + emit->count == handle.index) {
      ++emit->count;
      return handle;
    }
  }
  statements.push_back({Emit{handle, 1}});
  return handle;
}

std::optional<ExprHandle> FunctionBuilder::call(FunctionHandle function, std::vector<ExprHandle> arguments,
                                                bool returns) {
  std::optional<ExprHandle> result;
  if (returns) result = function_.add_expression(CallResult{function});
  push_statement({Call{function, std::move(arguments), result}});
  return result;
}

std::optional<Block> FunctionBuilder::close_block() {
  if (blocks_.size() <= 1) return std::nullopt;
  Block block = std::move(blocks_.back());
  blocks_.pop_back();
  return block;
}

void FunctionBuilder::finish() {
  function_.body = std::move(blocks_.front());
  blocks_.clear();
  // Keeps current_block() valid, since back() on an empty vector is undefined.
  blocks_.emplace_back();
}

}  // namespace render::shader_ir
