#pragma once
// The small expression language in which a face says which number of the clock
// time drives an element: "minute * 6", "hour * 30 + minute / 2", "second".
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "morvath/clock_renderer.hpp"

namespace morvath::metadata {

class Expression;

// An owned operand with value semantics: copying copies the whole subtree.
class ExpressionBox {
public:
  explicit ExpressionBox(Expression expression);
  ExpressionBox(const ExpressionBox& other);
  ExpressionBox& operator=(const ExpressionBox& other);
  ExpressionBox(ExpressionBox&& other) noexcept;
  ExpressionBox& operator=(ExpressionBox&& other) noexcept;
  ~ExpressionBox();

  const Expression& operator*() const { return *expression_; }
  const Expression* operator->() const { return expression_.get(); }
  bool operator==(const ExpressionBox& other) const;

private:
  std::unique_ptr<Expression> expression_;
};

// Evaluated textually at each evaluation.
struct Formula {
  std::string text;
  bool operator==(const Formula&) const = default;
};
// "hour", "minute", "second" or "ampm".
struct TimeField {
  std::string name;
  bool operator==(const TimeField&) const = default;
};
// Whole-number quotient of the operand.
struct Divide {
  ExpressionBox operand;
  std::uint32_t divisor;
  bool operator==(const Divide&) const = default;
};
// Whole-number remainder of the operand.
struct Modulo {
  ExpressionBox operand;
  std::uint32_t divisor;
  bool operator==(const Modulo&) const = default;
};
struct Multiply {
  ExpressionBox operand;
  float factor;
  bool operator==(const Multiply&) const = default;
};
// No metadata text produces a sum (it stays a Formula); kept for faces built in code.
struct Add {
  ExpressionBox left;
  ExpressionBox right;
  bool operator==(const Add&) const = default;
};

class Expression {
public:
  using Node = std::variant<Formula, TimeField, Divide, Modulo, Multiply, Add>;

  // Any variant converts implicitly, so that trees read as they are written:
  // Expression e = Divide{ExpressionBox(TimeField{"minute"}), 10};
  template <class T>
  requires(!std::same_as<std::remove_cvref_t<T>, Expression> && std::constructible_from<Node, T&&>) Expression(T&& node)
      : node_(std::forward<T>(node)) {}  // NOLINT(google-explicit-constructor)

  // Reads the metadata syntax; never fails (text it does not cover is a Formula).
  static Expression parse(std::string_view text);

  // The value for this clock time. Never fails: what cannot be worked out gives a
  // neutral value; a whole-number division or remainder by 0 gives 0.
  float evaluate(const ClockTime& time) const;

  // "Multiply(TimeField(\"minute\"), 6.0)".
  std::string debug_text() const;

  const Node& node() const { return node_; }
  bool operator==(const Expression&) const = default;

private:
  Node node_;
};

}  // namespace morvath::metadata
