// The movie part of the format: the header line, definitions and timeline
// tags, turned into swf::Tag records and written with the SWF writer.
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <numbers>

#include <fmt/format.h>

#include "base/file.hpp"
#include "font_glyphs.hpp"
#include "lossless_pixels.hpp"
#include "swf/asset_tags.hpp"
#include "swf/container.hpp"
#include "swf/filter.hpp"
#include "swf/write/swf_file.hpp"
#include "swfasm/assemble.hpp"
#include "swfasm/avm1_assembler.hpp"

namespace swfasm {
namespace {

// Pass the line at fault, a child rather than its block where possible, since its number is what
// starts the message.
std::unexpected<Error> fail(const Line& line, std::string_view what) {
  return std::unexpected(fmt::format("line {}: {}", line.number, what));
}

// The words of a line after its keyword: positional values and key=value
// options (a value may be a quoted string: name="hand").
struct Args {
  // Pointers into the tokens of the line given to of(), so the Line must outlive the Args.
  std::vector<const Token*> positional;
  std::map<std::string, std::string> options;

  // A word with an = becomes an option, cut at its first =, and other tokens stay positional in
  // their order. Quoted strings are never read as options, so a label such as "a=b" stays whole.
  static Result<Args> of(const Line& line) {
    Args args;
    const auto& t = line.tokens;
    for (std::size_t i = 1; i < t.size(); ++i) {
      if (t[i].kind == Token::Kind::Word) {
        auto eq = t[i].text.find('=');
        if (eq != std::string::npos) {
          std::string key = t[i].text.substr(0, eq);
          std::string value = t[i].text.substr(eq + 1);
          // The source name="hand" arrives as the word name= and a string token. The string is
          // taken as the value, and ++i keeps it from becoming a positional value too.
          if (value.empty() && i + 1 < t.size() && t[i + 1].kind == Token::Kind::String) value = t[++i].text;
          if (!args.options.emplace(key, value).second) return fail(line, fmt::format("{} given twice", key));
          continue;
        }
      }
      args.positional.push_back(&t[i]);
    }
    return args;
  }

  // Removes the option it returns. What is left over is what done() reports, so a method has to
  // take its options before it calls done().
  std::optional<std::string> take(const std::string& key) {
    auto it = options.find(key);
    if (it == options.end()) return std::nullopt;
    std::string v = it->second;
    options.erase(it);
    return v;
  }

  // Reports the first leftover in key order, the order of the map, not of the source. Positional
  // values are not looked at here.
  Result<void> done(const Line& line) const {
    if (!options.empty()) return fail(line, fmt::format("unknown option {}", options.begin()->first));
    return {};
  }
};

Result<double> number(const Line& line, const std::string& text) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so end must reach the end of the text: 12px
  // fails here. isfinite turns away inf, nan and overflows such as 1e999.
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) {
    return fail(line, fmt::format("expected a number, got {}", text));
  }
  return v;
}

Result<std::int64_t> integer(const Line& line, const std::string& text, std::int64_t lo, std::int64_t hi) {
  char* end = nullptr;
  // Base 0 lets 0x10 mean 16, and also makes 010 mean 8.
  long long v = std::strtoll(text.c_str(), &end, 0);
  if (text.empty() || end != text.c_str() + text.size())
    return fail(line, fmt::format("expected a whole number, got {}", text));
  // An overflowing number comes back from strtoll as the largest or smallest long long, so it
  // fails this test too, as long as the caller's limits are narrower.
  if (v < lo || v > hi) return fail(line, fmt::format("{} is out of range", text));
  return v;
}

// Pixels, possibly fractional, to twips.
Result<swf::Twips> twips(const Line& line, const std::string& text) {
  double v = OSTREL_TRY(number(line, text));
  // 50,000,000 pixels are 1,000,000,000 twips, so the difference of two accepted coordinates still
  // fits 32 bits; the edge offsets in shape() rely on that.
  if (std::abs(v) > 50'000'000) return fail(line, fmt::format("{} is too large", text));
  return swf::Twips(static_cast<std::int32_t>(std::lround(v * 20)));
}

// Empty pieces are kept: "a,,b" gives three strings, and an empty text gives one empty string,
// never an empty list. Callers can therefore read the first piece without a test, and a stray
// separator shows up as a wrong count or a bad value.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// "#rrggbb" or "#rrggbbaa".
Result<swf::Color> color(const Line& line, const std::string& text) {
  if (text.size() != 7 && text.size() != 9)
    return fail(line, fmt::format("expected #rrggbb or #rrggbbaa, got {}", text));
  if (text[0] != '#') return fail(line, fmt::format("expected a colour, got {}", text));
  std::uint32_t v = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
            : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
            : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                        : -1;
    if (d < 0) return fail(line, fmt::format("bad colour {}", text));
    // Eight digits fill the 32 bits exactly, so nothing is shifted out.
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  if (text.size() == 7) return swf::Color::from_rgb(v);
  // For #ff000080 the colour is the upper 24 bits, 0xff0000, and the alpha the low byte, 0x80.
  return swf::Color::from_rgb(v >> 8, static_cast<std::uint8_t>(v));
}

Result<swf::Rectangle> rectangle(const Line& line, const std::string& text) {
  auto parts = split(text, ',');
  if (parts.size() != 4) return fail(line, "a rectangle is x_min,y_min,x_max,y_max");
  // The text goes corner by corner, while swf::Rectangle lists both x values first; hence the
  // indices 0, 2, 1, 3.
  return swf::Rectangle{OSTREL_TRY(twips(line, parts[0])), OSTREL_TRY(twips(line, parts[2])),
                        OSTREL_TRY(twips(line, parts[1])), OSTREL_TRY(twips(line, parts[3]))};
}

// 16.16 fixed point, rounded to the nearest step: 0.5 becomes 32768.
swf::Fixed16 fixed16(double v) { return swf::Fixed16::from_raw(static_cast<std::int32_t>(std::lround(v * 65536.0))); }

// x, y, scale (or scalex, scaley), rotate (degrees), or a full matrix=a,b,c,d,tx,ty.
Result<std::optional<swf::Matrix>> matrix_options(const Line& line, Args& args) {
  // matrix= is taken alone. If x=, scale= or the like stand beside it they stay in args, and the
  // caller's done() rejects them as unknown.
  if (auto m = args.take("matrix")) {
    auto parts = split(*m, ',');
    if (parts.size() != 6) return fail(line, "matrix=a,b,c,d,tx,ty");
    swf::Matrix out;
    out.a = fixed16(OSTREL_TRY(number(line, parts[0])));
    out.b = fixed16(OSTREL_TRY(number(line, parts[1])));
    out.c = fixed16(OSTREL_TRY(number(line, parts[2])));
    out.d = fixed16(OSTREL_TRY(number(line, parts[3])));
    out.tx = OSTREL_TRY(twips(line, parts[4]));
    out.ty = OSTREL_TRY(twips(line, parts[5]));
    return out;
  }
  auto x = args.take("x"), y = args.take("y"), scale = args.take("scale"), sx = args.take("scalex"),
       sy = args.take("scaley"), rotate = args.take("rotate");
  // No placement option at all gives an empty optional, not an identity, so callers can tell the
  // two apart: place() then leaves the matrix unset, while bitmap fills and button records fall
  // back to identity.
  if (!x && !y && !scale && !sx && !sy && !rotate) return std::optional<swf::Matrix>();
  double scale_x = 1, scale_y = 1, angle = 0;
  // scale= sets both axes first, so a scalex= or scaley= beside it overrides its own axis.
  if (scale) scale_x = scale_y = OSTREL_TRY(number(line, *scale));
  if (sx) scale_x = OSTREL_TRY(number(line, *sx));
  if (sy) scale_y = OSTREL_TRY(number(line, *sy));
  if (rotate) angle = OSTREL_TRY(number(line, *rotate)) * std::numbers::pi / 180.0;
  swf::Matrix m;
  // Scale first, then rotation. With scale=2 rotate=90 the four are 0, 2, -2, 0, which sends the
  // point (1, 0) to (0, 2); as y points down, positive angles turn clockwise.
  m.a = fixed16(scale_x * std::cos(angle));
  m.b = fixed16(scale_x * std::sin(angle));
  m.c = fixed16(-scale_y * std::sin(angle));
  m.d = fixed16(scale_y * std::cos(angle));
  if (x) m.tx = OSTREL_TRY(twips(line, *x));
  if (y) m.ty = OSTREL_TRY(twips(line, *y));
  return m;
}

// UTF-8 to code points; bytes that begin no sequence are taken as Latin-1.
std::vector<char32_t> code_points(const std::string& text) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes follow: from 0xF0 three, from 0xE0 two, from 0xC0 one.
    // ASCII and stray continuation bytes give 0 and take the single-byte path below.
    const std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // Keeps the payload bits of the lead byte. For C3 A9 that is 3, and the next byte adds 0x29,
    // so 3 * 64 + 41 = 233, which is U+00E9.
    char32_t cp = c & (0x3F >> extra);
    // A sequence cut off by the end of the text is not decoded, which also keeps the loop below
    // from reading past the end.
    bool ok = extra > 0 && i + extra < text.size();
    for (std::size_t k = 1; ok && k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      ok = (d & 0xC0) == 0x80;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (ok) {
      out.push_back(cp);
      i += extra + 1;
    } else {
      // i moves by a single byte, so the bytes after a broken lead byte are tried again as
      // characters of their own.
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

// One filter of a `filters=` list: its kind, then positional values (numbers
// and colours), key=value options and bare flag words.
struct FilterWords {
  std::string kind;
  std::vector<std::string> values;
  std::map<std::string, std::string> options;
  std::vector<std::string> flags;

  // The first word is the kind. After it, a word with = is an option, one that starts with a
  // letter is a flag, and what is left is a value. In "glow #9933ff 5 5 inner" the values are the
  // colour and both sizes, and inner is a flag. Runs of spaces count as one.
  static Result<FilterWords> of(const Line& line, const std::string& text) {
    FilterWords out;
    for (std::string& word : split(text, ' ')) {
      if (word.empty()) continue;
      if (out.kind.empty()) {
        out.kind = std::move(word);
      } else if (auto eq = word.find('='); eq != std::string::npos) {
        if (!out.options.emplace(word.substr(0, eq), word.substr(eq + 1)).second) {
          return fail(line, fmt::format("{} given twice in a {} filter", word.substr(0, eq), out.kind));
        }
      } else if (std::isalpha(static_cast<unsigned char>(word[0]))) {
        out.flags.push_back(std::move(word));
      } else {
        out.values.push_back(std::move(word));
      }
    }
    // A trailing ; in the list ends up here, since split() gives an empty last piece.
    if (out.kind.empty()) return fail(line, "an empty filter in filters=");
    return out;
  }

  // As with Args, taking removes the option, and done() rejects what is left.
  std::optional<std::string> take(const std::string& key) {
    auto it = options.find(key);
    if (it == options.end()) return std::nullopt;
    std::string v = std::move(it->second);
    options.erase(it);
    return v;
  }
  bool take_flag(const std::string& flag) {
    auto it = std::find(flags.begin(), flags.end(), flag);
    if (it == flags.end()) return false;
    flags.erase(it);
    return true;
  }
  // To be called after the kind has taken its options and flags. The value count is checked here,
  // which lets BlurredFilterFields::of pass over missing sizes.
  Result<void> done(const Line& line, std::size_t value_count) const {
    if (values.size() != value_count) {
      return fail(line, fmt::format("a {} filter takes {} values, not {}", kind, value_count, values.size()));
    }
    if (!options.empty()) return fail(line, fmt::format("unknown {} filter option {}", kind, options.begin()->first));
    if (!flags.empty()) return fail(line, fmt::format("unknown {} filter flag {}", kind, flags.front()));
    return {};
  }
};

// The fields the blurred kinds share: sizes (pixels), strength, quality and
// the angle (degrees) and distance (pixels) of the offset ones.
struct BlurredFilterFields {
  swf::Fixed16 blur_x, blur_y, angle, distance;
  swf::Fixed8 strength;
  std::uint8_t quality = 1;

  // The two sizes are the values from `size_at`; `glowing` kinds take a
  // strength, `offset` ones an angle and distance as well.
  static Result<BlurredFilterFields> of(const Line& line, FilterWords& words, std::size_t size_at,
                                        std::int64_t max_quality, bool glowing, bool offset) {
    BlurredFilterFields out;
    // size_at skips the colours: 0 for blur, 1 for glow and dropshadow, 2 for bevel. Missing sizes
    // just end the loop, because done() reports the wrong count, so the caller must not leave that
    // call out.
    for (std::size_t i = size_at; i < size_at + 2 && i < words.values.size(); ++i) {
      const double size = OSTREL_TRY(number(line, words.values[i]));
      if (size < 0 || size > 255) return fail(line, fmt::format("a blur of {} is not 0 to 255 pixels", size));
      (i == size_at ? out.blur_x : out.blur_y) = fixed16(size);
    }
    const std::string quality = words.take("quality").value_or("1");
    // The quality shares a byte with the flags, so max_quality is the largest value that leaves
    // the kind's flag bits alone: 31 is five bits, 15 is four.
    out.quality = static_cast<std::uint8_t>(OSTREL_TRY(integer(line, quality, 0, max_quality)));
    // strength, angle and distance are taken just for the kinds that have them, so a strength= on
    // a blur stays behind and done() rejects it.
    if (glowing) {
      const double strength = OSTREL_TRY(number(line, words.take("strength").value_or("1")));
      if (strength < 0 || strength > 127) return fail(line, "strength is 0 to 127");
      // 8.8 fixed point: strength 1 is 256, and the limit of 127 gives 32512, still inside 16
      // signed bits.
      out.strength = swf::Fixed8::from_raw(static_cast<std::int16_t>(std::lround(strength * 256)));
    }
    if (offset) {
      const double degrees = OSTREL_TRY(number(line, words.take("angle").value_or("45")));
      if (std::abs(degrees) > 3600) return fail(line, fmt::format("an angle of {} is too large", degrees));
      // The record holds radians: the default 45 degrees are 0.7854, stored as 51472.
      out.angle = fixed16(degrees * std::numbers::pi / 180.0);
      const double distance = OSTREL_TRY(number(line, words.take("distance").value_or("4")));
      if (std::abs(distance) > 10000) return fail(line, fmt::format("a distance of {} is too large", distance));
      out.distance = fixed16(distance);
    }
    return out;
  }
};

// "blur 4 4 quality=2; glow #9933ff 5 5 inner; ..." as PlaceObject3 filters.
Result<std::vector<swf::Filter>> filter_list(const Line& line, const std::string& text) {
  namespace bits = swf::filter_flags;
  std::vector<swf::Filter> out;
  for (const std::string& item : split(text, ';')) {
    // Order matters in the branches with options: fields and flags are taken from words first,
    // then done() rejects the rest, and after that the filter is added.
    FilterWords words = OSTREL_TRY(FilterWords::of(line, item));
    const std::string& kind = words.kind;
    if (kind == "blur") {
      BlurredFilterFields f = OSTREL_TRY(BlurredFilterFields::of(line, words, 0, 31, false, false));
      OSTREL_TRY(words.done(line, 2));
      // A blur's quality sits in the top five bits of its byte, so 2 is stored as 16 and the
      // largest, 31, as 248.
      out.push_back(swf::BlurFilter{f.blur_x, f.blur_y, static_cast<std::uint8_t>(f.quality << 3)});
    } else if (kind == "glow" || kind == "dropshadow") {
      // This has to come before values[0] is read, as the full count is checked later by done().
      if (words.values.empty()) return fail(line, fmt::format("a {} filter starts with its colour", kind));
      const swf::Color c = OSTREL_TRY(color(line, words.values[0]));
      BlurredFilterFields f = OSTREL_TRY(BlurredFilterFields::of(line, words, 1, 31, true, kind == "dropshadow"));
      std::uint8_t flags = f.quality;
      if (words.take_flag("inner")) flags |= bits::INNER_GLOW;
      if (words.take_flag("knockout")) flags |= bits::KNOCKOUT;
      // hideobject works in reverse: the composite source bit is set unless the word is there.
      if (!words.take_flag("hideobject")) flags |= bits::COMPOSITE_SOURCE;
      OSTREL_TRY(words.done(line, 3));
      if (kind == "glow") {
        out.push_back(swf::GlowFilter{c, f.blur_x, f.blur_y, f.strength, flags});
      } else {
        out.push_back(swf::DropShadowFilter{c, f.blur_x, f.blur_y, f.angle, f.distance, f.strength, flags});
      }
    } else if (kind == "bevel") {
      if (words.values.size() < 2) return fail(line, "a bevel filter starts with its highlight and shadow colours");
      const swf::Color highlight = OSTREL_TRY(color(line, words.values[0]));
      const swf::Color shadow = OSTREL_TRY(color(line, words.values[1]));
      // A bevel has one more flag bit than a glow, on top, which leaves four bits for the quality.
      BlurredFilterFields f = OSTREL_TRY(BlurredFilterFields::of(line, words, 2, 15, true, true));
      std::uint8_t flags = static_cast<std::uint8_t>(f.quality | bits::COMPOSITE_SOURCE);
      const std::string type = words.take("type").value_or("inner");
      // inner and full each set a flag of their own; outer is the state with neither.
      if (type == "inner") {
        flags |= bits::INNER_SHADOW;
      } else if (type == "full") {
        flags |= bits::ON_TOP;
      } else if (type != "outer") {
        return fail(line, "a bevel's type is inner, outer or full");
      }
      if (words.take_flag("knockout")) flags |= bits::KNOCKOUT;
      OSTREL_TRY(words.done(line, 4));
      // The text names the highlight first, the record takes the shadow first.
      out.push_back(swf::BevelFilter{shadow, highlight, f.blur_x, f.blur_y, f.angle, f.distance, f.strength, flags});
    } else if (kind == "colormatrix") {
      // done() runs first here because it proves that values[0] exists; this kind has no options
      // to take.
      OSTREL_TRY(words.done(line, 1));
      const auto parts = split(words.values[0], ',');
      // The numbers are joined by commas without spaces, since a space would start another value
      // and break the count of one.
      if (parts.size() != 20) return fail(line, "a colormatrix filter takes 20 numbers, row by row");
      swf::ColorMatrixFilter matrix;
      for (std::size_t i = 0; i < 20; ++i) matrix.matrix[i] = static_cast<float>(OSTREL_TRY(number(line, parts[i])));
      out.push_back(matrix);
    } else {
      return fail(line, fmt::format("unknown filter {}", kind));
    }
  }
  // The SWF filter list stores its count in one byte.
  if (out.size() > 255) return fail(line, "at most 255 filters");
  return out;
}

// Builds the tags of one movie. run() reads the header, timeline() turns lines into tags and calls
// the methods for the larger definitions, and names and data are put into storage_ through keep()
// and keep_bytes(). The tags borrow those bytes, so the assembler has to live until write_swf has
// returned. Create one per movie: the header, the frame flag and the storage are not reset between
// runs.
class MovieAssembler {
public:
  explicit MovieAssembler(std::filesystem::path base) : base_(std::move(base)) {}

  // Picks out the movie line first and collects the rest, so that line may stand anywhere at the
  // top level. A bad header is therefore reported before a bad definition, even one that stands
  // above it.
  Result<std::vector<std::uint8_t>> run(const std::vector<Line>& lines) {
    bool has_header = false;
    std::vector<const Line*> body;
    for (const Line& line : lines) {
      if (line.tokens[0].is_word("movie")) {
        if (has_header) return fail(line, "a second movie line");
        OSTREL_TRY(header_line(line));
        has_header = true;
      } else {
        body.push_back(&line);
      }
    }
    if (!has_header) return std::unexpected(std::string("line 1: the file must have a movie line"));
    std::uint16_t frames = 0;
    tags_ = OSTREL_TRY(timeline(body, frames, 0));
    // frames holds the number of showframe lines on the main timeline; frames= in the movie line
    // wins over it, even when the two differ.
    if (!explicit_frames_) header_.num_frames = frames;
    auto file = swf::write::write_swf(header_, tags_);
    if (!file) return std::unexpected("writing the movie failed: " + file.error().message());
    return std::move(*file);
  }

private:
  // A deque does not move its elements when it grows at the end, so views handed out earlier stay
  // valid as more is stored.
  swf::SwfStr keep(const std::string& s) {
    storage_.emplace_back(s.begin(), s.end());
    return swf::SwfStr(storage_.back().data(), storage_.back().size());
  }
  // Takes the vector over, so callers can move their bytes in instead of copying them.
  swf::Bytes keep_bytes(std::vector<std::uint8_t> bytes) {
    storage_.push_back(std::move(bytes));
    return swf::Bytes(storage_.back());
  }

  Result<void> header_line(const Line& line) {
    Args args = OSTREL_TRY(Args::of(line));
    header_.version = static_cast<std::uint8_t>(OSTREL_TRY(integer(line, args.take("version").value_or("10"), 1, 255)));
    // Width and height are given in pixels; the default 550 by 400 is stored as 11000 by 8000
    // twips.
    swf::Twips width = OSTREL_TRY(twips(line, args.take("width").value_or("550")));
    swf::Twips height = OSTREL_TRY(twips(line, args.take("height").value_or("400")));
    header_.stage_size = swf::Rectangle{swf::Twips(0), width, swf::Twips(0), height};
    double rate = OSTREL_TRY(number(line, args.take("rate").value_or("24")));
    if (rate < 0 || rate >= 128) return fail(line, "rate must be from 0 to below 128");
    // 8.8 fixed point: 24 frames a second is 6144, and 12.5 is 3200.
    header_.frame_rate = swf::Fixed8::from_raw(static_cast<std::int16_t>(std::lround(rate * 256)));
    std::string compression = args.take("compression").value_or("none");
    if (compression == "none") {
      header_.compression = swf::Compression::None;
    } else if (compression == "zlib") {
      header_.compression = swf::Compression::Zlib;
    } else if (compression == "lzma") {
      header_.compression = swf::Compression::Lzma;
    } else {
      return fail(line, "compression is none, zlib or lzma");
    }
    // The separate flag is needed because frames=0 is accepted, so a count of 0 cannot stand for
    // "not given".
    if (auto frames = args.take("frames")) {
      header_.num_frames = static_cast<std::uint16_t>(OSTREL_TRY(integer(line, *frames, 0, 0xFFFF)));
      explicit_frames_ = true;
    }
    if (!args.positional.empty()) return fail(line, "the movie line takes only options");
    return args.done(line);
  }

  // i is the place of the id among the positional values: 0 for definitions, 1 for a bitmap fill,
  // whose first word is its kind. Id 0 is refused.
  Result<std::uint16_t> id_arg(const Line& line, const Args& args, std::size_t i = 0) {
    if (i >= args.positional.size()) return fail(line, "expected a character id");
    return static_cast<std::uint16_t>(OSTREL_TRY(integer(line, args.positional[i]->text, 1, 0xFFFF)));
  }

  // Turns the lines into tags in source order and stops at the first error. frames goes up by one
  // for each showframe, so the caller starts it at 0. depth is 0 for the main timeline and 1
  // inside a sprite, whose block comes back through this same method.
  Result<std::vector<swf::Tag>> timeline(const std::vector<const Line*>& lines, std::uint16_t& frames, unsigned depth) {
    std::vector<swf::Tag> tags;
    for (const Line* l : lines) {
      const Line& line = *l;
      const std::string& key = line.tokens[0].text;
      if (line.tokens[0].kind != Token::Kind::Word) return fail(line, "expected a keyword");
      // These keywords may have a block; a block under another keyword is refused just below. A
      // new keyword with children has to be added to this list, or its lines fail before its own
      // branch is reached.
      const bool takes_block = key == "shape" || key == "bitmap" || key == "sprite" || key == "doaction" ||
                               key == "initaction" || key == "button";
      if (!takes_block && !line.children.empty()) return fail(line, fmt::format("{} has no block", key));
      if (key == "showframe") {
        if (line.tokens.size() != 1) return fail(line, "showframe takes nothing");
        tags.push_back(swf::Tag(swf::ShowFrame{}));
        // The frame count is a 16-bit field, so this test comes before an increment that would
        // wrap it to 0.
        if (frames == 0xFFFF) return fail(line, "too many frames");
        ++frames;
      } else if (key == "background") {
        Args args = OSTREL_TRY(Args::of(line));
        if (args.positional.size() != 1) return fail(line, "background #rrggbb");
        tags.push_back(swf::Tag(swf::SetBackgroundColor{OSTREL_TRY(color(line, args.positional[0]->text))}));
      } else if (key == "fileattributes") {
        Args args = OSTREL_TRY(Args::of(line));
        std::uint8_t bits = 0;
        // Without words the tag has no bits set, and a repeated word changes nothing.
        for (const Token* t : args.positional) {
          if (t->text == "network") {
            bits |= swf::FileAttributes::USE_NETWORK_SANDBOX;
          } else if (t->text == "as3") {
            bits |= swf::FileAttributes::IS_ACTION_SCRIPT_3;
          } else {
            return fail(line, fmt::format("unknown file attribute {}", t->text));
          }
        }
        tags.push_back(swf::Tag(swf::FileAttributes(bits)));
      } else if (key == "shape") {
        tags.push_back(swf::Tag(OSTREL_TRY(shape(line))));
      } else if (key == "bitmap") {
        tags.push_back(swf::Tag(OSTREL_TRY(bitmap(line))));
      } else if (key == "jpeg") {
        tags.push_back(swf::Tag(OSTREL_TRY(jpeg(line))));
      } else if (key == "binarydata") {
        tags.push_back(swf::Tag(OSTREL_TRY(binary_data(line))));
      } else if (key == "font") {
        tags.push_back(swf::Tag(OSTREL_TRY(font(line))));
      } else if (key == "font4") {
        tags.push_back(swf::Tag(OSTREL_TRY(font4(line))));
      } else if (key == "edittext") {
        tags.push_back(swf::Tag(OSTREL_TRY(edit_text(line))));
      } else if (key == "button") {
        // button() returns a finished Tag, because the version decides between two tag types.
        tags.push_back(OSTREL_TRY(button(line)));
      } else if (key == "buttoncxform") {
        tags.push_back(swf::Tag(OSTREL_TRY(button_cxform(line))));
      } else if (key == "buttonsound") {
        tags.push_back(swf::Tag(OSTREL_TRY(button_sound(line))));
      } else if (key == "sound") {
        tags.push_back(swf::Tag(OSTREL_TRY(sound(line))));
      } else if (key == "sprite") {
        // SWF does not allow a sprite to be defined inside another, so the recursion is never
        // deeper than one level.
        if (depth > 0) return fail(line, "sprites are defined on the main timeline");
        Args args = OSTREL_TRY(Args::of(line));
        swf::DefineSprite sprite;
        sprite.id = OSTREL_TRY(id_arg(line, args));
        auto explicit_frames = args.take("frames");
        OSTREL_TRY(args.done(line));
        std::vector<const Line*> inner;
        for (const Line& child : line.children) inner.push_back(&child);
        // The sprite counts its own frames; its showframe lines leave the outer count alone.
        std::uint16_t sprite_frames = 0;
        sprite.tags = OSTREL_TRY(timeline(inner, sprite_frames, depth + 1));
        // As in the movie line, frames= overrides the count.
        sprite.num_frames = explicit_frames
                                ? static_cast<std::uint16_t>(OSTREL_TRY(integer(line, *explicit_frames, 0, 0xFFFF)))
                                : sprite_frames;
        tags.push_back(swf::Tag(std::move(sprite)));
      } else if (key == "place" || key == "move" || key == "replace") {
        tags.push_back(swf::Tag(OSTREL_TRY(place(line, key))));
      } else if (key == "remove") {
        Args args = OSTREL_TRY(Args::of(line));
        swf::RemoveObject remove;
        // A missing depth= becomes an empty text, which integer() refuses, so it is an error and
        // not depth 0.
        remove.depth = static_cast<std::uint16_t>(
            OSTREL_TRY(integer(line, args.take("depth").value_or(""), 0, 0xFFFF)));
        OSTREL_TRY(args.done(line));
        tags.push_back(swf::Tag(remove));
      } else if (key == "label") {
        Args args = OSTREL_TRY(Args::of(line));
        if (args.positional.size() != 1 || args.positional[0]->kind != Token::Kind::String) {
          return fail(line, "label \"name\"");
        }
        tags.push_back(swf::Tag(swf::FrameLabel{keep(args.positional[0]->text), false}));
      } else if (key == "scenes") {
        tags.push_back(swf::Tag(OSTREL_TRY(scenes(line))));
      } else if (key == "export") {
        Args args = OSTREL_TRY(Args::of(line));
        std::uint16_t id = OSTREL_TRY(id_arg(line, args));
        if (args.positional.size() != 2 || args.positional[1]->kind != Token::Kind::String) {
          return fail(line, "export <id> \"name\"");
        }
        swf::ExportAssets exports;
        // One tag with one asset per line; several export lines give several tags.
        exports.assets.push_back({id, keep(args.positional[1]->text)});
        tags.push_back(swf::Tag(std::move(exports)));
      } else if (key == "doabc") {
        // One line can give several tags, one for each ABC block found in the file.
        for (auto& tag : OSTREL_TRY(do_abc(line))) tags.push_back(swf::Tag(std::move(tag)));
      } else if (key == "symbolclass") {
        Args args = OSTREL_TRY(Args::of(line));
        OSTREL_TRY(args.done(line));
        swf::SymbolClass symbols;
        // The values come in pairs of id and class name, so the loop below can read i + 1 without
        // a test of its own.
        if (args.positional.empty() || args.positional.size() % 2 != 0) {
          return fail(line, "symbolclass <id> \"class\" [<id> \"class\" ...]");
        }
        for (std::size_t i = 0; i < args.positional.size(); i += 2) {
          const Token* name = args.positional[i + 1];
          if (name->kind != Token::Kind::String) return fail(line, "a symbol's class is a string");
          // 0 is accepted here, unlike in id_arg(), because SymbolClass uses it for the class of
          // the main timeline.
          const auto id = static_cast<std::uint16_t>(OSTREL_TRY(integer(line, args.positional[i]->text, 0, 0xFFFF)));
          symbols.classes.push_back({id, keep(name->text)});
        }
        tags.push_back(swf::Tag(std::move(symbols)));
      } else if (key == "doaction") {
        if (line.tokens.size() != 1) return fail(line, "doaction takes nothing");
        tags.push_back(swf::Tag(swf::DoAction{OSTREL_TRY(actions(line))}));
      } else if (key == "initaction") {
        Args args = OSTREL_TRY(Args::of(line));
        std::uint16_t id = OSTREL_TRY(id_arg(line, args));
        tags.push_back(swf::Tag(swf::DoInitAction{id, OSTREL_TRY(actions(line))}));
      } else {
        return fail(line, fmt::format("unknown keyword {}", key));
      }
    }
    return tags;
  }

  // `scenes "A" 1 "B" 11 labels "x" 3`: names with their first frames
  // (from 1), then optionally the labels with their frames.
  Result<swf::DefineSceneAndFrameLabelData> scenes(const Line& line) {
    Args args = OSTREL_TRY(Args::of(line));
    OSTREL_TRY(args.done(line));
    swf::DefineSceneAndFrameLabelData data;
    bool labels = false;
    std::size_t i = 0;
    while (i < args.positional.size()) {
      // The bare word labels switches the pairs after it from scenes to labels. It works once: a
      // second one falls through to the string test and fails.
      if (!labels && args.positional[i]->is_word("labels")) {
        labels = true;
        ++i;
        continue;
      }
      if (i + 1 >= args.positional.size() || args.positional[i]->kind != Token::Kind::String) {
        return fail(line, "scenes \"name\" <frame> ... [labels \"name\" <frame> ...]");
      }
      // Frames in the source count from 1 and the tag's offsets from 0, so "B" 11 is stored as 10.
      const auto offset = static_cast<std::uint32_t>(OSTREL_TRY(integer(line, args.positional[i + 1]->text, 1, 0xFFFF)) - 1);
      const swf::SwfStr name = keep(args.positional[i]->text);
      if (labels) {
        data.frame_labels.push_back({offset, name});
      } else {
        data.scenes.push_back({offset, name});
      }
      i += 2;
    }
    return data;
  }

  // The action bytes of a doaction block, ended by the End action.
  Result<swf::Bytes> actions(const Line& line) {
    std::vector<std::uint8_t> code = OSTREL_TRY(assemble_actions(line.children));
    code.push_back(0);
    return keep_bytes(std::move(code));
  }

  // positional[0] is the kind, and what follows depends on it: one colour for solid, an id and
  // words for bitmap, ratio:#colour stops for the gradients. The three gradient kinds share the
  // code below and part again at the end, where the fill type is chosen.
  Result<swf::FillStyle> fill(const Line& line, Args& args, std::uint8_t shape_version) {
    if (args.positional.empty()) return fail(line, "fill solid|linear|radial|focal|bitmap ...");
    const std::string& kind = args.positional[0]->text;
    if (kind == "solid") {
      if (args.positional.size() != 2) return fail(line, "fill solid #rrggbb[aa]");
      return swf::FillStyle(swf::ColorFill{OSTREL_TRY(color(line, args.positional[1]->text))});
    }
    if (kind == "bitmap") return swf::FillStyle(OSTREL_TRY(bitmap_fill(line, args)));
    if (kind != "linear" && kind != "radial" && kind != "focal")
      return fail(line, fmt::format("unknown fill {}", kind));
    swf::Gradient gradient;
    if (auto spread = args.take("spread")) {
      static const std::map<std::string, swf::GradientSpread> spreads = {{"pad", swf::GradientSpread::Pad},
                                                                         {"reflect", swf::GradientSpread::Reflect},
                                                                         {"repeat", swf::GradientSpread::Repeat}};
      auto it = spreads.find(*spread);
      if (it == spreads.end()) return fail(line, "spread is pad, reflect or repeat");
      gradient.spread = it->second;
    }
    // Taken for all three gradient kinds, so that a misplaced focal= gets its own message below
    // and not the one for unknown options.
    std::optional<std::string> focal = args.take("focal");
    if (kind == "focal" && shape_version < 4) return fail(line, "a focal gradient needs a shape of version=4");
    if (focal && kind != "focal") return fail(line, "focal= belongs to a focal gradient");
    // The gradient square (-16384 to 16384 twips) mapped onto box=.
    if (auto box = args.take("box")) {
      swf::Rectangle r = OSTREL_TRY(rectangle(line, *box));
      const double w = r.x_max.value - r.x_min.value, h = r.y_max.value - r.y_min.value;
      // box=0,0,100,50 is 2000 by 1000 twips: a is 2000 / 32768, stored as 4000, and d is stored
      // as 2000. The gradient square is centred on 0, so tx and ty are the middle of the box, here
      // 1000 and 500.
      gradient.matrix.a = fixed16(w / 32768.0);
      gradient.matrix.d = fixed16(h / 32768.0);
      gradient.matrix.tx = swf::Twips((r.x_min.value + r.x_max.value) / 2);
      gradient.matrix.ty = swf::Twips((r.y_min.value + r.y_max.value) / 2);
    }
    for (std::size_t i = 1; i < args.positional.size(); ++i) {
      auto parts = split(args.positional[i]->text, ':');
      if (parts.size() != 2) return fail(line, "gradient stops are ratio:#colour");
      // A stop such as 128:#ff0000 splits into its position, 0 to 255 along the gradient, and its
      // colour. Stops are kept in the order of the source.
      gradient.records.push_back(
          {static_cast<std::uint8_t>(OSTREL_TRY(integer(line, parts[0], 0, 255))), OSTREL_TRY(color(line, parts[1]))});
    }
    // The number of stops is a four-bit field in the gradient record, which ends at 15.
    if (gradient.records.empty() || gradient.records.size() > 15) return fail(line, "a gradient has 1 to 15 stops");
    OSTREL_TRY(args.done(line));
    if (kind == "linear") return swf::FillStyle(swf::LinearGradientFill{std::move(gradient)});
    if (kind == "radial") return swf::FillStyle(swf::RadialGradientFill{std::move(gradient)});
    // The focal point lies on the gradient's x axis, -1 to 1 of its radius.
    const double point = OSTREL_TRY(number(line, focal.value_or("0")));
    if (point < -1 || point > 1) return fail(line, "focal= is from -1 to 1");
    return swf::FillStyle(swf::FocalGradientFill{
        std::move(gradient), swf::Fixed8::from_raw(static_cast<std::int16_t>(std::lround(point * 256)))});
  }

  // fill bitmap <id> [smooth] [clip] with the placement options, which map
  // the bitmap's pixels onto the shape's (scale=1: one bitmap pixel a pixel).
  Result<swf::BitmapFill> bitmap_fill(const Line& line, Args& args) {
    swf::BitmapFill fill;
    fill.id = OSTREL_TRY(id_arg(line, args, 1));
    // Tiling is the default; the word clip turns it off.
    fill.is_repeating = true;
    for (std::size_t i = 2; i < args.positional.size(); ++i) {
      const std::string& word = args.positional[i]->text;
      if (word == "smooth") {
        fill.is_smoothed = true;
      } else if (word == "clip") {
        fill.is_repeating = false;
      } else {
        return fail(line, fmt::format("unexpected {} (a bitmap fill takes smooth and clip)", word));
      }
    }
    // tx and ty are in twips already, so the loop below leaves them out.
    swf::Matrix m = OSTREL_TRY(matrix_options(line, args)).value_or(swf::Matrix::identity());
    OSTREL_TRY(args.done(line));
    // The fill's matrix maps twips of bitmap space, one bitmap pixel each, onto the shape's twips.
    for (swf::Fixed16* f : {&m.a, &m.b, &m.c, &m.d}) {
      // A scale of 1 is 65536 and becomes 1310720, which is 20.0. The product is made in 64 bits
      // so that the range test sees the true value: a scale of 1638 passes and 1639 does not.
      const std::int64_t raw = std::int64_t{f->raw} * 20;
      if (raw < INT32_MIN || raw > INT32_MAX) return fail(line, "the bitmap's scale is too large");
      *f = swf::Fixed16::from_raw(static_cast<std::int32_t>(raw));
    }
    fill.matrix = m;
    return fill;
  }

  // bitmap <id> [version=1|2] with one `row #colour ...` line per row of pixels.
  Result<swf::DefineBitsLossless> bitmap(const Line& line) {
    Args args = OSTREL_TRY(Args::of(line));
    swf::DefineBitsLossless bitmap;
    bitmap.id = OSTREL_TRY(id_arg(line, args));
    bitmap.version = static_cast<std::uint8_t>(OSTREL_TRY(integer(line, args.take("version").value_or("2"), 1, 2)));
    if (args.positional.size() != 1) return fail(line, "bitmap <id> [version=1|2]");
    OSTREL_TRY(args.done(line));
    bitmap.format.kind = swf::BitmapFormatKind::Rgb32;
    // Pixels row by row from the top, with no padding between the rows, as 32-bit pixels need
    // none.
    std::vector<swf::Color> pixels;
    for (const Line& row : line.children) {
      Args r = OSTREL_TRY(Args::of(row));
      if (!row.tokens[0].is_word("row") || !row.children.empty())
        return fail(row, "a bitmap's lines are row #colour ...");
      OSTREL_TRY(r.done(row));
      if (r.positional.empty()) return fail(row, "an empty row");
      // height doubles as the test for the first row: at 0 the row sets the width, and later rows
      // must match it, so pixels ends up with width * height colours.
      if (bitmap.height == 0) {
        if (r.positional.size() > 0xFFFF) return fail(row, "a row is at most 65535 pixels");
        bitmap.width = static_cast<std::uint16_t>(r.positional.size());
      } else if (r.positional.size() != bitmap.width) {
        return fail(row, fmt::format("every row has {} pixels, like the first", bitmap.width));
      }
      // Tested before the increment, which would wrap the 16-bit height to 0.
      if (bitmap.height == 0xFFFF) return fail(row, "a bitmap is at most 65535 rows");
      ++bitmap.height;
      for (const Token* t : r.positional) pixels.push_back(OSTREL_TRY(color(row, t->text)));
    }
    if (bitmap.height == 0) return fail(line, "a bitmap needs at least one row");
    // A version 1 bitmap with a see-through colour fails in here. The error gets the number of the
    // bitmap line, as the pixels no longer know their rows.
    auto data = lossless_pixels(pixels, bitmap.version);
    if (!data) return fail(line, data.error());
    bitmap.data = keep_bytes(std::move(*data));
    return bitmap;
  }

  // Walks the block once. fill and line lines add styles, and path lines add records that refer to
  // them by number, so a style has to stand above the paths that use it. The pen x, y runs on from
  // path to path, because the records store offsets from the last point.
  Result<swf::DefineShape> shape(const Line& line) {
    Args args = OSTREL_TRY(Args::of(line));
    swf::DefineShape shape;
    shape.id = OSTREL_TRY(id_arg(line, args));
    shape.version = static_cast<std::uint8_t>(OSTREL_TRY(integer(line, args.take("version").value_or("3"), 1, 4)));
    std::optional<swf::Rectangle> bounds;
    if (auto b = args.take("bounds")) bounds = OSTREL_TRY(rectangle(line, *b));
    OSTREL_TRY(args.done(line));
    std::int32_t x = 0, y = 0;
    std::int32_t min_x = INT32_MAX, min_y = INT32_MAX, max_x = INT32_MIN, max_y = INT32_MIN;
    // The widest line style, used below to pad the bounds; a style counts even when no path draws
    // with it.
    std::int32_t max_line = 0;
    auto grow = [&](std::int32_t px, std::int32_t py) {
      min_x = std::min(min_x, px);
      max_x = std::max(max_x, px);
      min_y = std::min(min_y, py);
      max_y = std::max(max_y, py);
    };
    for (const Line& child : line.children) {
      Args a = OSTREL_TRY(Args::of(child));
      const std::string& key = child.tokens[0].text;
      if (key == "fill") {
        shape.styles.fill_styles.push_back(OSTREL_TRY(fill(child, a, shape.version)));
      } else if (key == "line") {
        if (a.positional.size() != 2) return fail(child, "line <width> #colour");
        swf::LineStyle style;
        style.width = OSTREL_TRY(twips(child, a.positional[0]->text));
        style.fill_style = swf::ColorFill{OSTREL_TRY(color(child, a.positional[1]->text))};
        max_line = std::max(max_line, style.width.value);
        shape.styles.line_styles.push_back(style);
      } else if (key == "path") {
        swf::StyleChangeData change;
        // Style numbers start at 1 and 0 means no style, hence the limit is count itself. An
        // option left out gives an empty optional: the record then does not touch that style, and
        // the one selected by an earlier path stays in force.
        auto style_index = [&](const char* name, std::size_t count) -> Result<std::optional<std::uint32_t>> {
          auto v = a.take(name);
          if (!v) return std::optional<std::uint32_t>();
          return std::optional<std::uint32_t>(
              static_cast<std::uint32_t>(OSTREL_TRY(integer(child, *v, 0, static_cast<std::int64_t>(count)))));
        };
        change.fill_style_0 = OSTREL_TRY(style_index("fill0", shape.styles.fill_styles.size()));
        change.fill_style_1 = OSTREL_TRY(style_index("fill1", shape.styles.fill_styles.size()));
        change.line_style = OSTREL_TRY(style_index("line", shape.styles.line_styles.size()));
        OSTREL_TRY(a.done(child));
        // Each path starts with its styles and, from its first command, a move.
        const bool first_is_move = !child.children.empty() && child.children[0].tokens[0].is_word("move");
        for (const Line& cmd : child.children) {
          Args c = OSTREL_TRY(Args::of(cmd));
          OSTREL_TRY(c.done(cmd));
          const std::string& op = cmd.tokens[0].text;
          std::vector<std::int32_t> v;
          // Coordinates are absolute in the source; the edge records below get the differences.
          for (const Token* t : c.positional) v.push_back(OSTREL_TRY(twips(cmd, t->text)).value);
          if (op == "move" && v.size() == 2) {
            // A leading move shares one record with the path's styles. Later moves in the same
            // path get a record with the move alone, which leaves the styles as they are.
            if (&cmd == &child.children[0]) {
              change.move_to = swf::Point{swf::Twips(v[0]), swf::Twips(v[1])};
              shape.shape_records.push_back(swf::StyleChange(change));
            } else {
              swf::StyleChangeData m;
              m.move_to = swf::Point{swf::Twips(v[0]), swf::Twips(v[1])};
              shape.shape_records.push_back(swf::StyleChange(std::move(m)));
            }
            x = v[0];
            y = v[1];
            grow(x, y);
          } else if (op == "line" && v.size() == 2) {
            // A path that opens with an edge still has to select its styles first, and it draws on
            // from where the pen was left.
            if (&cmd == &child.children[0] && !first_is_move) shape.shape_records.push_back(swf::StyleChange(change));
            shape.shape_records.push_back(swf::StraightEdge{{swf::Twips(v[0] - x), swf::Twips(v[1] - y)}});
            x = v[0];
            y = v[1];
            grow(x, y);
          } else if (op == "curve" && v.size() == 4) {
            if (&cmd == &child.children[0] && !first_is_move) shape.shape_records.push_back(swf::StyleChange(change));
            // The control is relative to the pen, and the end point to the control, not to the
            // pen. From 0, 0, curve 10 0 10 10 is stored as 200, 0 and 0, 200.
            shape.shape_records.push_back(swf::CurvedEdge{{swf::Twips(v[0] - x), swf::Twips(v[1] - y)},
                                                          {swf::Twips(v[2] - v[0]), swf::Twips(v[3] - v[1])}});
            // The control point counts too. A quadratic curve stays inside the triangle of its
            // three points, so the box holds it, perhaps with room to spare.
            grow(v[0], v[1]);
            x = v[2];
            y = v[3];
            grow(x, y);
          } else {
            return fail(cmd, "path commands are move x y, line x y, curve cx cy x y");
          }
        }
        if (child.children.empty()) return fail(child, "an empty path");
      } else {
        return fail(child, fmt::format("unknown shape part {}", key));
      }
    }
    // The edge bounds (written from version 4) leave the strokes out.
    std::optional<swf::Rectangle> edges = bounds;
    if (!bounds) {
      // Still inverted means that no path was drawn, as in a shape made of styles alone; both
      // rectangles are then the default one.
      if (min_x > max_x) {
        bounds = edges = swf::Rectangle{};
      } else {
        // Half of a stroke lies outside its path, so a line of 3 pixels, 60 twips, adds 30 on each
        // side.
        const std::int32_t pad = max_line / 2;
        bounds = swf::Rectangle{swf::Twips(min_x - pad), swf::Twips(max_x + pad), swf::Twips(min_y - pad),
                                swf::Twips(max_y + pad)};
        edges = swf::Rectangle{swf::Twips(min_x), swf::Twips(max_x), swf::Twips(min_y), swf::Twips(max_y)};
      }
    }
    shape.shape_bounds = *bounds;
    shape.edge_bounds = *edges;
    return shape;
  }

  // jpeg <id> file="..." : the image file's bytes as they are.
  Result<swf::DefineBitsJpeg2> jpeg(const Line& line) {
    Args args = OSTREL_TRY(Args::of(line));
    swf::DefineBitsJpeg2 image;
    image.id = OSTREL_TRY(id_arg(line, args));
    auto file = args.take("file");
    if (!file || args.positional.size() != 1) return fail(line, "jpeg <id> file=\"...\"");
    OSTREL_TRY(args.done(line));
    std::filesystem::path path(*file);
    // A relative name is looked up from the base directory given to assemble_movie; an absolute
    // one is used as it is.
    if (path.is_relative()) path = base_ / path;
    // A movie's tag is at most 4 GiB; images far smaller are all a movie needs.
    constexpr std::size_t max_image_bytes = 64u << 20;
    auto bytes = base::read_file_bounded(path.string(), max_image_bytes);
    if (!bytes) return fail(line, bytes.error().message);
    // An empty file is refused, but the format of the image is not looked at here.
    if (bytes->empty()) return fail(line, fmt::format("{} is empty", path.string()));
    // Copied into storage_ because bytes ends with this method, while the tag goes on pointing at
    // the data until the movie is written.
    image.data = keep_bytes(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    return image;
  }

  // Works like jpeg(), but the bytes have no set meaning, so an empty file is accepted as well.
  Result<swf::DefineBinaryData> binary_data(const Line& line) {
    Args args = OSTREL_TRY(Args::of(line));
    swf::DefineBinaryData data;
    data.id = OSTREL_TRY(id_arg(line, args));
    auto file = args.take("file");
    if (!file || args.positional.size() != 1) return fail(line, "binarydata <id> file=\"...\"");
    OSTREL_TRY(args.done(line));
    std::filesystem::path path(*file);
    if (path.is_relative()) path = base_ / path;
    constexpr std::size_t max_data_bytes = 64u << 20;
    auto bytes = base::read_file_bounded(path.string(), max_data_bytes);
    if (!bytes) return fail(line, bytes.error().message);
    data.data = keep_bytes(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    return data;
  }

  // A DefineFont4 carrying a whole font file as its data.
  Result<swf::DefineFont4> font4(const Line& line) {
    Args args = OSTREL_TRY(Args::of(line));
    swf::DefineFont4 font;
    font.id = OSTREL_TRY(id_arg(line, args));
    auto file = args.take("file");
    // file= is required; name= may be left out, and the font's name is then empty.
    if (!file) return fail(line, "font4 <id> name=\"...\" file=\"...\" [bold] [italic]");
    font.name = keep(args.take("name").value_or(""));
    // positional[0] is the id, so the style words start at 1.
    for (std::size_t i = 1; i < args.positional.size(); ++i) {
      const std::string& w = args.positional[i]->text;
      if (w == "bold") {
        font.is_bold = true;
      } else if (w == "italic") {
        font.is_italic = true;
      } else {
        return fail(line, fmt::format("unexpected {}", w));
      }
    }
    OSTREL_TRY(args.done(line));
    std::filesystem::path path(*file);
    if (path.is_relative()) path = base_ / path;
    constexpr std::size_t max_font_bytes = 64u << 20;
    auto bytes = base::read_file_bounded(path.string(), max_font_bytes);
    if (!bytes) return fail(line, bytes.error().message);
    // The font file goes in whole and no glyph is read from it, unlike in font(), so there is no
    // chars= here.
    font.data = keep_bytes(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    return font;
  }

  // The ABC blocks of a file: the whole of an .abc file, or each DoAbc and
  // DoAbc2 block of a movie (what the ActionScript compiler writes), each
  // becoming one DoAbc2 tag with the line's name and lazy flag.
  Result<std::vector<swf::DoAbc2>> do_abc(const Line& line) {
    Args args = OSTREL_TRY(Args::of(line));
    auto file = args.take("file");
    const std::string name = args.take("name").value_or("");
    const auto lazy = args.take("lazy");
    if (!file || !args.positional.empty()) return fail(line, "doabc file=\"...\" [name=\"...\"] [lazy=true]");
    OSTREL_TRY(args.done(line));
    if (lazy && *lazy != "true" && *lazy != "false") return fail(line, "lazy=true|false");
    std::filesystem::path path(*file);
    if (path.is_relative()) path = base_ / path;
    constexpr std::size_t max_file_bytes = 64u << 20;
    auto bytes = base::read_file_bounded(path.string(), max_file_bytes);
    if (!bytes) return fail(line, bytes.error().message);
    std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
    std::vector<std::vector<std::uint8_t>> blocks;
    // A movie starts with FWS, CWS or ZWS: plain, zlib or LZMA. Other content, even a file of
    // under three bytes, is taken to be raw ABC and becomes one block as it is.
    const bool is_movie = data.size() >= 3 && (data[0] == 'F' || data[0] == 'C' || data[0] == 'Z') && data[1] == 'W' &&
                          data[2] == 'S';
    if (!is_movie) {
      blocks.push_back(std::move(data));
    } else {
      auto movie = swf::read::decompress_swf(data);
      if (!movie) return fail(line, fmt::format("{}: {}", path.string(), movie.error().message()));
      // The reader walks movie->data, so movie has to stay alive through the loop.
      swf::read::Reader reader(movie->data, movie->header.header.version);
      while (!reader.empty()) {
        auto header = reader.read_tag_code_and_length();
        // A tag that cannot be read ends the walk without an error. Blocks found before it are
        // kept, and the line fails just when there are none.
        if (!header) break;
        auto body = reader.read_slice(header->length);
        if (!body) break;
        // A DoAbc body is ABC from its first byte. A DoAbc2 body has flags and a name in front, so
        // it is parsed to reach the data, and its own flags and name give way to those of the
        // line.
        if (header->code == static_cast<std::uint16_t>(swf::TagCode::DoAbc)) {
          blocks.emplace_back(body->begin(), body->end());
        } else if (header->code == static_cast<std::uint16_t>(swf::TagCode::DoAbc2)) {
          swf::read::Reader tag(*body, movie->header.header.version);
          if (auto abc = swf::read::read_do_abc_2(tag)) blocks.emplace_back(abc->data.begin(), abc->data.end());
        }
      }
      if (blocks.empty()) return fail(line, fmt::format("{} holds no ABC", path.string()));
    }
    std::vector<swf::DoAbc2> tags;
    for (auto& block : blocks) {
      swf::DoAbc2 tag;
      // lazy is an optional: left out, it is unequal to "true" and the flag stays off.
      tag.flags = lazy == "true" ? swf::DoAbc2::LAZY_INITIALIZE : 0;
      tag.name = keep(name);
      tag.data = keep_bytes(std::move(block));
      tags.push_back(tag);
    }
    return tags;
  }

  // Unlike font4(), this embeds just the glyphs for chars=, converted by load_font_glyphs.
  // Repeated characters do no harm, as that function drops them, but one the font lacks fails the
  // line.
  Result<swf::DefineFont2> font(const Line& line) {
    Args args = OSTREL_TRY(Args::of(line));
    swf::DefineFont2 font;
    // Version 3 matches the scale of the loaded glyphs, 20 times finer than that of version 2;
    // under another version they would come out at the wrong size.
    font.version = 3;
    font.id = OSTREL_TRY(id_arg(line, args));
    auto file = args.take("file");
    auto chars = args.take("chars");
    if (!file || !chars) return fail(line, "font <id> name=\"...\" file=\"...\" chars=\"...\"");
    font.name = keep(args.take("name").value_or(""));
    // The layout flag goes with the ascent, descent, advances and bounds that load_font_glyphs
    // fills in.
    font.flags = swf::FontFlag::HAS_LAYOUT;
    for (std::size_t i = 1; i < args.positional.size(); ++i) {
      const std::string& w = args.positional[i]->text;
      if (w == "bold") {
        font.flags |= swf::FontFlag::IS_BOLD;
      } else if (w == "italic") {
        font.flags |= swf::FontFlag::IS_ITALIC;
      } else {
        return fail(line, fmt::format("unexpected {}", w));
      }
    }
    font.language = swf::Language::Latin;
    OSTREL_TRY(args.done(line));
    std::filesystem::path path(*file);
    if (path.is_relative()) path = base_ / path;
    auto glyphs = load_font_glyphs(path, code_points(*chars));
    if (!glyphs) return fail(line, glyphs.error());
    font.glyphs = std::move(glyphs->glyphs);
    font.layout = std::move(glyphs->layout);
    return font;
  }

  // The optional fields come in pairs, a value and the HAS_ flag that announces it. In the tag's
  // format the flag tells whether the value is there at all, so the two have to be set together.
  Result<swf::DefineEditText> edit_text(const Line& line) {
    using F = swf::EditTextFlag;
    Args args = OSTREL_TRY(Args::of(line));
    swf::DefineEditText field;
    field.id = OSTREL_TRY(id_arg(line, args));
    auto b = args.take("bounds");
    if (!b) return fail(line, "edittext needs bounds=x_min,y_min,x_max,y_max");
    field.bounds = OSTREL_TRY(rectangle(line, *b));
    if (auto f = args.take("font")) {
      field.flags |= F::HAS_FONT;
      field.font_id = static_cast<std::uint16_t>(OSTREL_TRY(integer(line, *f, 1, 0xFFFF)));
      // height= is taken just with a font; alone it is left in args and done() rejects it. The
      // default 12 pixels are 240 twips.
      field.height = OSTREL_TRY(twips(line, args.take("height").value_or("12")));
    }
    if (auto c = args.take("color")) {
      field.flags |= F::HAS_TEXT_COLOR;
      field.color = OSTREL_TRY(color(line, *c));
    }
    if (auto m = args.take("maxlength")) {
      field.flags |= F::HAS_MAX_LENGTH;
      field.max_length = static_cast<std::uint16_t>(OSTREL_TRY(integer(line, *m, 0, 0xFFFF)));
    }
    if (auto a = args.take("align")) {
      static const std::map<std::string, swf::TextAlign> aligns = {{"left", swf::TextAlign::Left},
                                                                   {"right", swf::TextAlign::Right},
                                                                   {"center", swf::TextAlign::Center},
                                                                   {"justify", swf::TextAlign::Justify}};
      auto it = aligns.find(*a);
      if (it == aligns.end()) return fail(line, "align is left, right, center or justify");
      // align= is the one layout value a line can set, yet the flag covers the whole layout, so
      // the others go along with their defaults.
      field.flags |= F::HAS_LAYOUT;
      field.layout.align = it->second;
    }
    // Stored even without var=, as an empty name: the tag has no flag for this field, so a name is
    // always there.
    field.variable_name = keep(args.take("var").value_or(""));
    if (auto t = args.take("text")) {
      field.flags |= F::HAS_TEXT;
      field.initial_text = keep(*t);
    }
    if (auto flags = args.take("flags")) {
      // The words are joined by commas, as in flags=readonly,multiline, and their bits add up. An
      // empty piece, as from a double comma, counts as an unknown flag.
      static const std::map<std::string, std::uint16_t> names = {
          {"readonly", F::READ_ONLY},  {"password", F::PASSWORD},        {"multiline", F::MULTILINE},
          {"wordwrap", F::WORD_WRAP},  {"useoutlines", F::USE_OUTLINES}, {"html", F::HTML},
          {"border", F::BORDER},       {"noselect", F::NO_SELECT},       {"autosize", F::AUTO_SIZE},
          {"wasstatic", F::WAS_STATIC}};
      for (const auto& name : split(*flags, ',')) {
        auto it = names.find(name);
        if (it == names.end()) return fail(line, fmt::format("unknown text field flag {}", name));
        field.flags |= it->second;
      }
    }
    if (args.positional.size() != 1) return fail(line, "edittext <id> options...");
    OSTREL_TRY(args.done(line));
    return field;
  }

  // button <id> [version=1|2] [menu], with record and action lines.
  Result<swf::Tag> button(const Line& line) {
    Args args = OSTREL_TRY(Args::of(line));
    swf::DefineButton out;
    out.id = OSTREL_TRY(id_arg(line, args));
    out.version = static_cast<std::uint8_t>(OSTREL_TRY(integer(line, args.take("version").value_or("2"), 1, 2)));
    // menu is the one word allowed after the id. With another word the flag stays false, one
    // positional value is expected, and the count test below fails.
    out.is_track_as_menu = args.positional.size() == 2 && args.positional[1]->text == "menu";
    if (args.positional.size() != (out.is_track_as_menu ? 2u : 1u)) return fail(line, "button <id> [version=1|2] [menu]");
    OSTREL_TRY(args.done(line));
    for (const Line& child : line.children) {
      const std::string& what = child.tokens[0].text;
      if (what == "record") {
        if (!child.children.empty()) return fail(child, "record has no block");
        out.records.push_back(OSTREL_TRY(button_record(child, out.version)));
      } else if (what == "action") {
        // DefineButton has room for a single block of actions, DefineButton2 for a list of them,
        // each with its conditions.
        if (out.version == 1 && !out.actions.empty()) return fail(child, "a DefineButton has one action block");
        out.actions.push_back(OSTREL_TRY(button_action(child, out.version)));
      } else {
        return fail(child, "a button holds record and action lines");
      }
    }
    if (out.records.empty()) return fail(line, "a button needs a record");
    // One structure serves both versions; for version 2 it is wrapped in DefineButton2, which
    // makes it a different tag.
    if (out.version == 1) return swf::Tag(std::move(out));
    return swf::Tag(swf::DefineButton2{std::move(out)});
  }

  // record <id> states=up,over,down,hit depth=N [placement] [color=...]
  Result<swf::ButtonRecord> button_record(const Line& line, std::uint8_t version) {
    Args args = OSTREL_TRY(Args::of(line));
    swf::ButtonRecord record;
    record.id = OSTREL_TRY(id_arg(line, args));
    if (args.positional.size() != 1) return fail(line, "record <id> states=... depth=N");
    static const std::map<std::string, std::uint8_t> states = {{"up", swf::ButtonState::UP},
                                                               {"over", swf::ButtonState::OVER},
                                                               {"down", swf::ButtonState::DOWN},
                                                               {"hit", swf::ButtonState::HIT_TEST}};
    // Each name adds one bit, so up,over shows the character in both states. Without states= the
    // split gives one empty name, which the lookup refuses.
    for (const std::string& name : split(args.take("states").value_or(""), ',')) {
      const auto it = states.find(name);
      if (it == states.end()) return fail(line, "states= lists up, over, down and hit");
      record.states |= it->second;
    }
    if (record.states == 0) return fail(line, "a record needs states=");
    const auto depth = args.take("depth");
    if (!depth) return fail(line, "depth= is needed");
    record.depth = static_cast<std::uint16_t>(OSTREL_TRY(integer(line, *depth, 1, 0xFFFF)));
    // Unlike in place(), the matrix is not optional in a button record, so identity fills in when
    // no placement option is given.
    record.matrix = OSTREL_TRY(matrix_options(line, args)).value_or(swf::Matrix::identity());
    if (auto color = args.take("color")) {
      if (version == 1) return fail(line, "a DefineButton record has no colour transform (use buttoncxform)");
      record.color_transform = OSTREL_TRY(color_transform(line, *color));
    }
    if (auto blend = args.take("blend")) {
      const auto mode = swf::blend_mode_from_str(*blend);
      if (!mode) return fail(line, fmt::format("unknown blend mode {}", *blend));
      record.blend_mode = *mode;
    }
    OSTREL_TRY(args.done(line));
    return record;
  }

  // action <conditions> [key=N] + block: the conditions by name
  // (rollover, rollout, press, release, dragout, dragover, releaseoutside,
  // idletooverdown, overdowntoidle), comma-separated.
  Result<swf::ButtonAction> button_action(const Line& line, std::uint8_t version) {
    Args args = OSTREL_TRY(Args::of(line));
    swf::ButtonAction action;
    // One bit per mouse condition, 1 to 256, which leaves the upper seven of the 16 bits for key=.
    // press,release is 4 + 8 = 12.
    static const std::map<std::string, std::uint16_t> conditions = {
        {"rollover", 1}, {"rollout", 2},          {"press", 4},           {"release", 8},          {"dragout", 16},
        {"dragover", 32}, {"releaseoutside", 64}, {"idletooverdown", 128}, {"overdowntoidle", 256}};
    for (std::size_t i = 0; i < args.positional.size(); ++i) {
      for (const std::string& name : split(args.positional[i]->text, ',')) {
        const auto it = conditions.find(name);
        if (it == conditions.end()) return fail(line, fmt::format("unknown button condition {}", name));
        action.conditions |= it->second;
      }
    }
    // A key is at most 127, seven bits, shifted above the nine condition bits: key=13 gives 13 *
    // 512 = 6656, and the largest gives 65024.
    if (auto key = args.take("key"))
      action.conditions |= static_cast<std::uint16_t>(OSTREL_TRY(integer(line, *key, 1, 127)) << 9);
    // A DefineButton has no field to store conditions in, so neither names nor key= may be given.
    if (version == 1 && action.conditions != 0) return fail(line, "a DefineButton's actions run on release only");
    OSTREL_TRY(args.done(line));
    std::vector<std::uint8_t> code = OSTREL_TRY(assemble_actions(line.children));
    // 0 is the End action, which closes the block.
    code.push_back(0);
    action.action_data = keep_bytes(std::move(code));
    return action;
  }

  // r,g,b,a multipliers, then optionally the four additions (0 to 255 scale).
  Result<swf::ColorTransform> color_transform(const Line& line, const std::string& text) {
    const auto parts = split(text, ',');
    if (parts.size() != 4 && parts.size() != 8) return fail(line, "a colour transform is rm,gm,bm,am[,ra,ga,ba,aa]");
    swf::ColorTransform c;
    // Both lists follow the order of the text, so one index serves the text and the fields.
    swf::Fixed8* multiplies[] = {&c.r_multiply, &c.g_multiply, &c.b_multiply, &c.a_multiply};
    std::int16_t* adds[] = {&c.r_add, &c.g_add, &c.b_add, &c.a_add};
    for (std::size_t i = 0; i < 4; ++i)
      *multiplies[i] =
          swf::Fixed8::from_raw(static_cast<std::int16_t>(std::lround(OSTREL_TRY(number(line, parts[i])) * 256)));
    // The additions are whole numbers stored as they are, not scaled by 256 like the multipliers:
    // a multiplier of 0.5 becomes 128, while an addition of 128 stays 128.
    if (parts.size() == 8)
      for (std::size_t i = 0; i < 4; ++i)
        *adds[i] = static_cast<std::int16_t>(OSTREL_TRY(integer(line, parts[4 + i], -32768, 32767)));
    return c;
  }

  // buttoncxform <id> <transform> ...: one transform per record, in order.
  Result<swf::DefineButtonCxform> button_cxform(const Line& line) {
    Args args = OSTREL_TRY(Args::of(line));
    swf::DefineButtonCxform out;
    out.id = OSTREL_TRY(id_arg(line, args));
    OSTREL_TRY(args.done(line));
    // positional[0] is the id. A transform such as 1,1,1,0.5 has commas and no =, so it arrives as
    // one positional value.
    for (std::size_t i = 1; i < args.positional.size(); ++i)
      out.color_transforms.push_back(OSTREL_TRY(color_transform(line, args.positional[i]->text)));
    return out;
  }

  // buttonsound <id> [overtoup=S] [uptoover=S] [overtodown=S] [downtoover=S],
  // each S a sound id with an optional ":start" or ":stop".
  Result<swf::DefineButtonSound> button_sound(const Line& line) {
    Args args = OSTREL_TRY(Args::of(line));
    swf::DefineButtonSound out;
    out.id = OSTREL_TRY(id_arg(line, args));
    if (args.positional.size() != 1) return fail(line, "buttonsound <id> overtoup=... uptoover=...");
    // Fills one of the four sounds if its option is there and leaves it empty if not. It takes the
    // option out of args on the way, so the four calls have to come before done().
    const auto slot = [&](std::string_view key, std::optional<swf::ButtonSound>& into) -> Result<void> {
      const auto value = args.take(std::string(key));
      if (!value) return {};
      const auto parts = split(*value, ':');
      if (parts.empty() || parts.size() > 2) return fail(line, "a button sound is <id>[:start|:stop]");
      swf::ButtonSound sound;
      sound.id = static_cast<std::uint16_t>(OSTREL_TRY(integer(line, parts[0], 1, 0xFFFF)));
      // Without a suffix the event keeps the default of the sound record; 7:stop plays no new
      // sound but sets the event to Stop for sound 7.
      if (parts.size() == 2) {
        if (parts[1] == "start") sound.sound_info.event = swf::SoundEvent::Start;
        else if (parts[1] == "stop") sound.sound_info.event = swf::SoundEvent::Stop;
        else return fail(line, "a button sound's event is start or stop");
      }
      into = sound;
      return {};
    };
    // The options use the mouse's words and the fields the button's states: up is idle, over is
    // over_up and down is over_down.
    OSTREL_TRY(slot("overtoup", out.over_up_to_idle));
    OSTREL_TRY(slot("uptoover", out.idle_to_over_up));
    OSTREL_TRY(slot("overtodown", out.over_up_to_over_down));
    OSTREL_TRY(slot("downtoover", out.over_down_to_over_up));
    OSTREL_TRY(args.done(line));
    return out;
  }

  // sound <id> [samples=N]: N frames of silence, 8-bit mono at 5512 Hz.
  Result<swf::DefineSound> sound(const Line& line) {
    Args args = OSTREL_TRY(Args::of(line));
    swf::DefineSound out;
    out.id = OSTREL_TRY(id_arg(line, args));
    out.format = swf::SoundFormat{swf::AudioCompression::UncompressedLittleEndian, 5512, false, false};
    // The default 64 samples last about 12 milliseconds; the most, 1 << 20, is 1,048,576 samples
    // or about 190 seconds.
    out.num_samples = static_cast<std::uint32_t>(OSTREL_TRY(integer(line, args.take("samples").value_or("64"), 1, 1 << 20)));
    if (args.positional.size() != 1) return fail(line, "sound <id> [samples=N]");
    OSTREL_TRY(args.done(line));
    // 8-bit samples are unsigned, with silence at 128, not 0. In mono each takes one byte, so the
    // size equals the sample count.
    out.data = keep_bytes(std::vector<std::uint8_t>(out.num_samples, 128));
    return out;
  }

  // Serves three keywords through the record's action: place puts a character at a depth, replace
  // swaps the one there, and move changes it without naming a character. Options left out stay
  // unset in the record, and on a move a player keeps those properties as they were.
  Result<swf::PlaceObject> place(const Line& line, const std::string& key) {
    Args args = OSTREL_TRY(Args::of(line));
    swf::PlaceObject place;
    place.version = 2;
    if (key == "move") {
      place.action = swf::PlaceObjectAction::modify();
      if (!args.positional.empty()) return fail(line, "move takes no character");
    } else {
      std::uint16_t id = OSTREL_TRY(id_arg(line, args));
      if (args.positional.size() != 1) return fail(line, fmt::format("{} <id> depth=N ...", key));
      place.action = key == "place" ? swf::PlaceObjectAction::place(id) : swf::PlaceObjectAction::replace(id);
    }
    auto depth = args.take("depth");
    if (!depth) return fail(line, "depth= is needed");
    place.depth = static_cast<std::uint16_t>(OSTREL_TRY(integer(line, *depth, 1, 0xFFFF)));
    if (auto name = args.take("name")) place.name = keep(*name);
    // The matrix is written whole. A move with x= alone therefore also brings scale and rotation
    // back to 1 and 0, and has to repeat them to keep them.
    place.matrix = OSTREL_TRY(matrix_options(line, args));
    // Just the alpha multiplier is set; alpha=0.5 is stored as 128, where 256 leaves the alpha
    // unchanged.
    if (auto alpha = args.take("alpha")) {
      swf::ColorTransform c;
      c.a_multiply = swf::Fixed8::from_raw(
          static_cast<std::int16_t>(std::lround(OSTREL_TRY(number(line, *alpha)) * 256)));
      place.color_transform = c;
    }
    if (auto ratio = args.take("ratio"))
      place.ratio = static_cast<std::uint16_t>(OSTREL_TRY(integer(line, *ratio, 0, 0xFFFF)));
    // clipdepth= turns the character into a mask for the depths above its own, up to and including
    // this one.
    if (auto clip = args.take("clipdepth")) {
      place.clip_depth = static_cast<std::uint16_t>(OSTREL_TRY(integer(line, *clip, 1, 0xFFFF)));
    }
    // A blend mode, a bitmap cache or filters make the record a PlaceObject3.
    if (auto blend = args.take("blend")) {
      place.blend_mode = swf::blend_mode_from_str(*blend);
      if (!place.blend_mode) return fail(line, fmt::format("unknown blend mode {}", *blend));
      place.version = 3;
    }
    if (auto cache = args.take("cacheasbitmap")) {
      if (*cache != "true" && *cache != "false") return fail(line, "cacheasbitmap is true or false");
      // false is a choice of its own here: it makes the record version 3 just as true does.
      place.is_bitmap_cached = *cache == "true";
      place.version = 3;
    }
    if (auto filters = args.take("filters")) {
      place.filters = OSTREL_TRY(filter_list(line, *filters));
      place.version = 3;
    }
    // Comes after the last take(), so an option misspelt in the source is reported and not
    // ignored.
    OSTREL_TRY(args.done(line));
    return place;
  }

  std::filesystem::path base_;
  swf::Header header_;
  bool explicit_frames_ = false;
  std::vector<swf::Tag> tags_;
  std::deque<std::vector<std::uint8_t>> storage_;  // the bytes the records borrow
};

}  // namespace

// Parses the source and hands it to a new MovieAssembler. lines has to outlive run(), because the
// assembler works with pointers into it. The result owns its bytes, so it stays valid when the
// assembler and its storage are gone.
Result<std::vector<std::uint8_t>> assemble_movie(std::string_view source, const std::filesystem::path& base_dir) {
  auto lines = OSTREL_TRY(parse_source(source));
  return MovieAssembler(base_dir).run(lines);
}

}  // namespace swfasm
