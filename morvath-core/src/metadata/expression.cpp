/*
 * Parses the formula text of a face into a small tree and evaluates it to a float for a given
 * time. Expression::parse recognises a lone time field, a division or remainder by a whole number,
 * and a product with a number; other text is kept as a Formula, whose fields are replaced by
 * digits at each evaluation. Operands sit in ExpressionBox, which owns a nested expression on the
 * heap and copies it deeply. Evaluation and debug text both visit the node and recurse through its
 * operands.
 */
#include "morvath/metadata/expression.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "morvath/metadata/clock_element.hpp"
#include "morvath/metadata/text_values.hpp"

namespace morvath::metadata {

ExpressionBox::ExpressionBox(Expression expression)
    : expression_(std::make_unique<Expression>(std::move(expression))) {}
namespace {
// A moved-from box holds nothing; copying it gives another empty box.
std::unique_ptr<Expression> copy_of(const std::unique_ptr<Expression>& expression) {
  return expression ? std::make_unique<Expression>(*expression) : nullptr;
}
}  // namespace

ExpressionBox::ExpressionBox(const ExpressionBox& other) : expression_(copy_of(other.expression_)) {}
ExpressionBox& ExpressionBox::operator=(const ExpressionBox& other) {
  // The copy is complete before the old expression is freed, so a failed allocation leaves this
  // box as it was.
  if (this != &other) expression_ = copy_of(other.expression_);
  return *this;
}
ExpressionBox::ExpressionBox(ExpressionBox&& other) noexcept = default;
ExpressionBox& ExpressionBox::operator=(ExpressionBox&& other) noexcept = default;
// The deleter of unique_ptr needs Expression to be a complete type, which it is here.
ExpressionBox::~ExpressionBox() = default;
// Compares the expressions themselves, not the pointers. Neither box may be moved-from, as both
// are dereferenced.
bool ExpressionBox::operator==(const ExpressionBox& other) const { return *expression_ == *other.expression_; }

namespace {

bool is_time_field(std::string_view text) {
  return text == "hour" || text == "minute" || text == "second" || text == "ampm";
}

// Empty pieces are kept: "a**b" split at "*" gives "a", "" and "b". The pieces point into the
// text, which must outlive them, and the separator must not be empty or the loop would not end.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

// The flag tells an unknown name apart from a field whose value happens to be 0.
std::uint32_t time_field(const ClockTime& time, std::string_view name, bool& known) {
  known = true;
  if (name == "hour") return time.hour;
  if (name == "minute") return time.minute;
  if (name == "second") return time.second;
  if (name == "ampm") return time.pm;
  known = false;
  return 0;
}

// A whole-number division or remainder by 0 has no value of its own; 0 keeps a
// face drawable (a hand at 0 degrees, a digit 0).
float whole_divide(float dividend, float divisor, bool remainder) {
  // Both sides lose their fraction before the division, and negative values count as 0: 7.9 by 2
  // becomes 7 / 2 and gives 3.
  std::uint32_t a = saturating_u32(dividend);
  std::uint32_t b = saturating_u32(divisor);
  if (b == 0) return 0.0f;
  return static_cast<float>(remainder ? a % b : a / b);
}

float read_or(std::string_view text, float fallback) {
  std::optional<float> value = read_float(trim(text));
  return value ? *value : fallback;
}

void replace_all(std::string& text, std::string_view word, std::uint32_t value) {
  std::string number = std::to_string(value);
  std::size_t at = 0;
  while ((at = text.find(word, at)) != std::string::npos) {
    text.replace(at, word.size(), number);
    at += number.size();
  }
}

// A product "a * b" of a formula; nullopt when the text does not split into two factors.
std::optional<float> product(std::string_view text) {
  std::vector<std::string_view> factors = split(text, "*");
  if (factors.size() != 2) return std::nullopt;
  // An unreadable first factor makes the product 0, while an unreadable second one counts as 1 and
  // leaves the first unchanged.
  return read_or(factors[0], 0.0f) * read_or(factors[1], 1.0f);
}

float evaluate_formula(std::string_view formula, const ClockTime& time) {
  std::string text(formula);
  // The fields become digits before any operator is looked for, so "hour * 30" is read as "3 * 30"
  // when the hour is 3.
  replace_all(text, "hour", time.hour);
  replace_all(text, "minute", time.minute);
  replace_all(text, "second", time.second);
  replace_all(text, "ampm", time.pm);

  // Division is tried before remainder, and the first operator that splits the text in exactly two
  // gives the whole result. "minute%10", which parse leaves as a Formula for lack of spaces, gives
  // 7 at minute 47.
  for (char op : {'/', '%'}) {
    if (text.find(op) == std::string::npos) continue;
    std::vector<std::string_view> pieces = split(text, std::string_view(&op, 1));
    if (pieces.size() == 2) return whole_divide(read_or(pieces[0], 0.0f), read_or(pieces[1], 1.0f), op == '%');
  }
  bool has_product = text.find('*') != std::string::npos;
  if (has_product && text.find('+') != std::string::npos) {
    float sum = 0.0f;
    // Sums are added term by term: "hour * 30 + minute * 0.5" at 3:20 is 90 + 10 = 100. A term
    // that cannot be read adds nothing.
    for (std::string_view term : split(text, "+")) {
      if (term.find('*') == std::string_view::npos) {
        sum += read_or(term, 0.0f);
      } else if (std::optional<float> value = product(term)) {
        sum += *value;
      }
    }
    return sum;
  }
  if (has_product) {
    if (std::optional<float> value = product(text)) return *value;
  }
  return read_or(text, 0.0f);
}

struct Evaluator {
  const ClockTime& time;
  float operator()(const Formula& f) const { return evaluate_formula(f.text, time); }
  float operator()(const TimeField& f) const {
    bool known = false;
    // The flag is ignored on purpose of the result: an unknown name evaluates to 0.
    return static_cast<float>(time_field(time, f.name, known));
  }
  float operator()(const Divide& d) const {
    return whole_divide(d.operand->evaluate(time), static_cast<float>(d.divisor), false);
  }
  float operator()(const Modulo& m) const {
    return whole_divide(m.operand->evaluate(time), static_cast<float>(m.divisor), true);
  }
  float operator()(const Multiply& m) const { return m.operand->evaluate(time) * m.factor; }
  float operator()(const Add& a) const { return a.left->evaluate(time) + a.right->evaluate(time); }
};

// Nested operands are written from the outside in, so "minute / 5" prints as
// Divide(TimeField("minute"), 5).
struct DebugWriter {
  std::string operator()(const Formula& f) const { return fmt::format("Formula({})", debug_string(f.text)); }
  std::string operator()(const TimeField& f) const { return fmt::format("TimeField({})", debug_string(f.name)); }
  std::string operator()(const Divide& d) const {
    return fmt::format("Divide({}, {})", d.operand->debug_text(), d.divisor);
  }
  std::string operator()(const Modulo& m) const {
    return fmt::format("Modulo({}, {})", m.operand->debug_text(), m.divisor);
  }
  std::string operator()(const Multiply& m) const {
    return fmt::format("Multiply({}, {})", m.operand->debug_text(), debug_float(m.factor));
  }
  std::string operator()(const Add& a) const {
    return fmt::format("Add({}, {})", a.left->debug_text(), a.right->debug_text());
  }
};

}  // namespace

Expression Expression::parse(std::string_view input) {
  std::string_view text = trim(input);
  if (is_time_field(text)) return TimeField{std::string(text)};
  // Operators count only with a space on both sides. The one that splits becomes the root: "hour %
  // 12 / 2" is a Divide over a Modulo. In "hour / 2 % 5" the text after the slash is no whole
  // number, so the remainder is tried next and becomes the root.
  for (std::string_view op : {std::string_view(" / "), std::string_view(" % ")}) {
    if (text.find(op) == std::string_view::npos) continue;
    std::vector<std::string_view> pieces = split(text, op);
    if (pieces.size() != 2) continue;
    // A divisor of 0 is accepted here; whole_divide answers it with 0 at evaluation.
    std::optional<std::uint32_t> divisor = read_u32(pieces[1]);
    if (!divisor) continue;
    ExpressionBox operand(parse(pieces[0]));
    if (op == " / ") return Divide{std::move(operand), *divisor};
    return Modulo{std::move(operand), *divisor};
  }
  // Text with a sum stays a Formula, because evaluate_formula adds up products and a single
  // Multiply node could not hold them.
  if (text.find(" * ") != std::string_view::npos && text.find(" + ") == std::string_view::npos) {
    std::vector<std::string_view> pieces = split(text, " * ");
    if (pieces.size() == 2) {
      // The number must stand on the right: "minute * 6" becomes a Multiply, while "6 * minute"
      // stays a Formula and evaluates to the same value.
      if (std::optional<float> factor = read_float(pieces[1]))
        return Multiply{ExpressionBox(parse(pieces[0])), *factor};
    }
  }
  return Formula{std::string(text)};
}

float Expression::evaluate(const ClockTime& time) const { return std::visit(Evaluator{time}, node_); }

std::string Expression::debug_text() const { return std::visit(DebugWriter{}, node_); }

}  // namespace morvath::metadata
