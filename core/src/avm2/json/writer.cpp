/*
 * Builds JSON text in out_ as the caller names values, keys and brackets in document order.
 * Commas, line breaks and indentation come from the stack open_ of unclosed arrays and objects and
 * from the flag after_key_, so inside an object a key has to come before its value. Except in raw,
 * text is charged to budget_ through fits before it is written; once a charge fails, later ones
 * fail too and the text stays incomplete.
 */
#include "core/avm2/json/writer.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kestrune::avm2::json {

namespace {

bool is_high_surrogate(std::uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(std::uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The escape of a unit below U+0020 or of the two that always need one; none
// for the rest.
std::string_view short_escape(std::uint16_t u) {
  switch (u) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case 0x08: return "\\b";
    case 0x09: return "\\t";
    case 0x0A: return "\\n";
    case 0x0C: return "\\f";
    case 0x0D: return "\\r";
    default: return {};
  }
}

bool needs_escape(std::uint16_t u) { return u < 0x20 || u == '"' || u == '\\'; }

}  // namespace

std::string float_text(double d) {
  // Zero is handled apart because -0.0 < 0 is false, so the sign test below would lose its minus.
  if (d == 0) return std::signbit(d) ? "-0.0" : "0.0";
  // The shortest digits that read back as d, in scientific form: d.ddde±x.
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  const std::size_t e_at = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_at))
    if (c != '.') digits += c;
  const int e = std::atoi(std::string(sci.substr(e_at + 1)).c_str());
  std::string out = d < 0 ? "-" : "";
  const int n = static_cast<int>(digits.size());
  // Plain notation covers exponents -5 to 15: 0.00015 has digits 15 and e -4, giving "0." + "000"
  // + "15"; 1500 has e 3, giving "15" + "00" + ".0"; 12.5 has e 1 and splits into "12" and "5".
  // Beyond that range 1.5e16 becomes "1.5e+16".
  if (e >= -5 && e <= 15) {
    if (e < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-e - 1), '0');
      out += digits;
    } else if (n <= e + 1) {
      out += digits;
      out.append(static_cast<std::size_t>(e + 1 - n), '0');
      out += ".0";
    } else {
      out += digits.substr(0, static_cast<std::size_t>(e + 1));
      out += '.';
      out += digits.substr(static_cast<std::size_t>(e + 1));
    }
    return out;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out += digits.substr(1);
  }
  out += e < 0 ? "e-" : "e+";
  out += std::to_string(std::abs(e));
  return out;
}

Writer Writer::fragment() const {
  Writer w(indent_, budget_);
  // Starting at the current depth indents the fragment's lines as if they were written in place
  // here.
  w.base_level_ = base_level_ + open_.size();
  return w;
}

bool Writer::fits(std::uint64_t units) {
  if (budget_.overflowed) return false;
  // Comparing with what is left, instead of adding first, cannot wrap around. A refused charge
  // leaves used as it was.
  if (units > budget_.limit - budget_.used) {
    budget_.overflowed = true;
    return false;
  }
  budget_.used += units;
  return true;
}

void Writer::push_ascii(std::string_view text) {
  if (!fits(text.size())) return;
  for (char c : text) out_.push_byte(static_cast<std::uint8_t>(c));
}

void Writer::line_break(std::size_t level) {
  if (indent_.is_empty()) return;
  // The newline and the whole indentation are charged together: a two-unit indent at level 3 costs
  // 7.
  if (!fits(1 + std::uint64_t{indent_.len()} * level)) return;
  out_.push_byte('\n');
  for (std::size_t i = 0; i < level; ++i) out_.push_str(indent_);
}

void Writer::before_value() {
  // key has already written the comma and line break and counted the member, so its value adds
  // none.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (open_.empty()) return;
  Open& top = open_.back();
  if (top.count++ > 0) push_ascii(",");
  line_break(base_level_ + open_.size());
}

void Writer::null() {
  before_value();
  push_ascii("null");
}

void Writer::boolean(bool b) {
  before_value();
  push_ascii(b ? "true" : "false");
}

void Writer::integer(std::int64_t i) {
  before_value();
  // The longest value, -9223372036854775808, takes 20 characters, so the buffer always suffices.
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, i);
  push_ascii(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

void Writer::number(double d) {
  before_value();
  push_ascii(float_text(d));
}

void Writer::string(wstr::WStr s) {
  before_value();
  quoted(s);
}

void Writer::quoted(wstr::WStr s) {
  // Charges both quotes and one unit per input unit up front; escapes below pay only for their
  // extra units.
  if (!fits(2 + std::uint64_t{s.len()})) return;
  out_.push_byte('"');
  std::uint32_t run = 0;  // start of the units copied as they are
  const std::uint32_t len = s.len();
  for (std::uint32_t i = 0; i < len; ++i) {
    const std::uint16_t u = s[i];
    // A surrogate is lone unless its other half is right beside it. Pairs stay in the copied run,
    // while a lone one becomes U+FFFD, one unit for one, at no extra charge.
    const bool lone = (is_high_surrogate(u) && !(i + 1 < len && is_low_surrogate(s[i + 1]))) ||
                      (is_low_surrogate(u) && !(i > 0 && is_high_surrogate(s[i - 1])));
    if (!needs_escape(u) && !lone) continue;
    out_.push_str(s.slice(run, i));
    run = i + 1;
    if (lone) {
      out_.push_unit(0xFFFD);
      continue;
    }
    const std::string_view esc = short_escape(u);
    if (!esc.empty()) {
      if (!fits(esc.size() - 1)) return;
      for (char c : esc) out_.push_byte(static_cast<std::uint8_t>(c));
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    if (!fits(5)) return;
    for (char c : {'\\', 'u', '0', '0', kHex[u >> 4], kHex[u & 15]}) out_.push_byte(static_cast<std::uint8_t>(c));
  }
  out_.push_str(s.slice(run, len));
  out_.push_byte('"');
}

void Writer::raw(wstr::WString&& text) {
  before_value();
  // The text goes in unescaped and uncharged.
  if (budget_.overflowed) return;
  out_.push_str(text);
}

void Writer::begin_array() {
  before_value();
  push_ascii("[");
  // Pushed only after before_value, which must count the array as an element of its parent.
  open_.push_back({false, 0});
}

void Writer::begin_object() {
  before_value();
  push_ascii("{");
  open_.push_back({true, 0});
}

void Writer::key(wstr::WStr k) {
  Open& top = open_.back();
  if (top.count++ > 0) push_ascii(",");
  line_break(base_level_ + open_.size());
  quoted(k);
  push_ascii(indent_.is_empty() ? ":" : ": ");
  after_key_ = true;
}

void Writer::close(char bracket) {
  const Open top = open_.back();
  open_.pop_back();
  // Popping first puts the bracket at the parent's level; an empty container gets no break and
  // stays "[]" or "{}".
  if (top.count > 0) line_break(base_level_ + open_.size());
  push_ascii(std::string_view(&bracket, 1));
}

void Writer::end_array() { close(']'); }
void Writer::end_object() { close('}'); }

wstr::WString Writer::take() { return std::move(out_); }

}  // namespace kestrune::avm2::json
