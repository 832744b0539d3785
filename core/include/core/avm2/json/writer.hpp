#pragma once
// Writes JSON text straight into an engine string, compact or indented: the
// script values are walked once and printed as they are met, so no second
// tree of the whole document is ever held. Every writer of one document
// draws on one budget of units; once the text would pass it the writer
// stops appending and reports the overflow, so a value reached many times
// over (a shared object nested a thousand levels, each holding it twice)
// costs no more than the limit before it is refused.
#include <cstdint>
#include <vector>

#include "wstr/buf.hpp"

namespace kestrune::avm2::json {

// The units the texts of one document may take in all, and how many they
// take now.
struct WriterBudget {
  std::uint64_t limit = wstr::WStr::MAX_LEN;
  std::uint64_t used = 0;
  bool overflowed = false;
};

class Writer {
public:
  // `indent`: the text repeated once per level in the indented form; empty
  // for the compact form. The indent is kept by reference.
  Writer(const wstr::WString& indent, WriterBudget& budget) : indent_(indent), budget_(budget) {}

  // A writer for a text that will sit at this writer's current position
  // (its nesting level and indent), on the same budget.
  Writer fragment() const;

  bool overflowed() const { return budget_.overflowed; }

  void null();
  void boolean(bool b);
  void integer(std::int64_t i);
  // A float in the shortest form that reads back as the same double.
  void number(double d);
  // The string in quotes with the JSON escapes; an unpaired surrogate
  // becomes U+FFFD.
  void string(wstr::WStr s);
  // Text already written by a fragment of this writer.
  void raw(wstr::WString&& text);

  void begin_array();
  void end_array();
  void begin_object();
  // The member's key; its value follows.
  void key(wstr::WStr k);
  void end_object();

  // The text written; the writer is empty afterwards.
  wstr::WString take();
  // Gives a fragment's units back to the budget when it is dropped unused.
  void release(const wstr::WString& text) { budget_.used -= text.len(); }

private:
  struct Open {
    bool is_object;
    std::uint32_t count;
  };
  bool fits(std::uint64_t units);
  void push_ascii(std::string_view text);
  void before_value();
  void quoted(wstr::WStr s);
  void line_break(std::size_t level);
  void close(char bracket);

  const wstr::WString& indent_;
  WriterBudget& budget_;
  wstr::WString out_;
  std::vector<Open> open_;
  std::size_t base_level_ = 0;
  bool after_key_ = false;
};

// The float text alone (for tests and the writer): 0.0, 268435456.0,
// 0.00001, 123.45, 1e+16, 1.5e-7, -0.0.
std::string float_text(double d);

}  // namespace kestrune::avm2::json
