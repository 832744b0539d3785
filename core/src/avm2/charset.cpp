// The character-set table and its decoders and encoders.
#include "core/avm2/charset.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include <fmt/format.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include "wstr/common.hpp"

namespace kestrune::avm2::charset {

namespace {

// One accepted spelling of an encoding, in lower case because for_label folds its input before the
// search. The index is a plain position, so inserting or moving a row of kEncodings means
// renumbering the labels, as well as the positions used in utf8(), utf16_be() and utf16_le().
struct Label {
  std::string_view label;
  std::uint8_t encoding;  // index into kEncodings
};

// clang-format off
constexpr Encoding kEncodings[] = {
  {"UTF-8", Family::Utf8, ""},                 // 0
  {"IBM866", Family::Icu, "ibm-866"},          // 1
  {"ISO-8859-2", Family::Icu, "ISO-8859-2"},   // 2
  {"ISO-8859-3", Family::Icu, "ISO-8859-3"},   // 3
  {"ISO-8859-4", Family::Icu, "ISO-8859-4"},   // 4
  {"ISO-8859-5", Family::Icu, "ISO-8859-5"},   // 5
  {"ISO-8859-6", Family::Icu, "ISO-8859-6"},   // 6
  {"ISO-8859-7", Family::Icu, "ISO-8859-7"},   // 7
  {"ISO-8859-8", Family::Icu, "ISO-8859-8"},   // 8
  {"ISO-8859-8-I", Family::Icu, "ISO-8859-8"}, // 9
  {"ISO-8859-10", Family::Icu, "ISO-8859-10"}, // 10
  {"ISO-8859-13", Family::Icu, "ISO-8859-13"}, // 11
  {"ISO-8859-14", Family::Icu, "ISO-8859-14"}, // 12
  {"ISO-8859-15", Family::Icu, "ISO-8859-15"}, // 13
  {"ISO-8859-16", Family::Iso885916, ""},     // 14
  {"KOI8-R", Family::Icu, "KOI8-R"},           // 15
  {"KOI8-U", Family::Icu, "KOI8-U"},           // 16
  {"macintosh", Family::Icu, "macintosh"},     // 17
  {"windows-874", Family::Icu, "windows-874"}, // 18
  {"windows-1250", Family::Icu, "windows-1250"}, // 19
  {"windows-1251", Family::Icu, "windows-1251"}, // 20
  {"windows-1252", Family::Windows1252, ""},   // 21
  {"windows-1253", Family::Icu, "windows-1253"}, // 22
  {"windows-1254", Family::Icu, "windows-1254"}, // 23
  {"windows-1255", Family::Icu, "windows-1255"}, // 24
  {"windows-1256", Family::Icu, "windows-1256"}, // 25
  {"windows-1257", Family::Icu, "windows-1257"}, // 26
  {"windows-1258", Family::Icu, "windows-1258"}, // 27
  {"x-mac-cyrillic", Family::Icu, "x-mac-cyrillic"}, // 28
  {"GBK", Family::Icu, "GBK"},                 // 29
  {"gb18030", Family::Icu, "GB18030"},         // 30
  {"Big5", Family::Icu, "Big5-HKSCS"},         // 31
  {"EUC-JP", Family::Icu, "EUC-JP"},           // 32
  {"ISO-2022-JP", Family::Icu, "ISO-2022-JP"}, // 33
  {"Shift_JIS", Family::Icu, "windows-31j"},   // 34
  {"EUC-KR", Family::Icu, "windows-949"},      // 35
  {"replacement", Family::Replacement, ""},    // 36
  {"UTF-16BE", Family::Utf16Be, ""},           // 37
  {"UTF-16LE", Family::Utf16Le, ""},           // 38
  {"x-user-defined", Family::UserDefined, ""}, // 39
};

// Sorted by label, for the binary search.
constexpr Label kLabels[] = {
  {"866", 1}, {"ansi_x3.4-1968", 21}, {"arabic", 6}, {"ascii", 21}, {"asmo-708", 6}, {"big5", 31},
  {"big5-hkscs", 31}, {"chinese", 29}, {"cn-big5", 31}, {"cp1250", 19}, {"cp1251", 20}, {"cp1252", 21},
  {"cp1253", 22}, {"cp1254", 23}, {"cp1255", 24}, {"cp1256", 25}, {"cp1257", 26}, {"cp1258", 27},
  {"cp819", 21}, {"cp866", 1}, {"csbig5", 31}, {"cseuckr", 35}, {"cseucpkdfmtjapanese", 32}, {"csgb2312", 29},
  {"csibm866", 1}, {"csiso2022jp", 33}, {"csiso2022kr", 36}, {"csiso58gb231280", 29}, {"csiso88596e", 6},
  {"csiso88596i", 6}, {"csiso88598e", 8}, {"csiso88598i", 9}, {"csisolatin1", 21}, {"csisolatin2", 2},
  {"csisolatin3", 3}, {"csisolatin4", 4}, {"csisolatin5", 23}, {"csisolatin6", 10}, {"csisolatin9", 13},
  {"csisolatinarabic", 6}, {"csisolatincyrillic", 5}, {"csisolatingreek", 7}, {"csisolatinhebrew", 8},
  {"cskoi8r", 15}, {"csksc56011987", 35}, {"csmacintosh", 17}, {"csshiftjis", 34}, {"csunicode", 38},
  {"cyrillic", 5}, {"dos-874", 18}, {"ecma-114", 6}, {"ecma-118", 7}, {"elot_928", 7}, {"euc-jp", 32},
  {"euc-kr", 35}, {"gb18030", 30}, {"gb2312", 29}, {"gb_2312", 29}, {"gb_2312-80", 29}, {"gbk", 29},
  {"greek", 7}, {"greek8", 7}, {"hebrew", 8}, {"hz-gb-2312", 36}, {"ibm819", 21}, {"ibm866", 1},
  {"iso-10646-ucs-2", 38}, {"iso-2022-cn", 36}, {"iso-2022-cn-ext", 36}, {"iso-2022-jp", 33},
  {"iso-2022-kr", 36}, {"iso-8859-1", 21}, {"iso-8859-10", 10}, {"iso-8859-11", 18}, {"iso-8859-13", 11},
  {"iso-8859-14", 12}, {"iso-8859-15", 13}, {"iso-8859-16", 14}, {"iso-8859-2", 2}, {"iso-8859-3", 3},
  {"iso-8859-4", 4}, {"iso-8859-5", 5}, {"iso-8859-6", 6}, {"iso-8859-6-e", 6}, {"iso-8859-6-i", 6},
  {"iso-8859-7", 7}, {"iso-8859-8", 8}, {"iso-8859-8-e", 8}, {"iso-8859-8-i", 9}, {"iso-8859-9", 23},
  {"iso-ir-100", 21}, {"iso-ir-101", 2}, {"iso-ir-109", 3}, {"iso-ir-110", 4}, {"iso-ir-126", 7},
  {"iso-ir-127", 6}, {"iso-ir-138", 8}, {"iso-ir-144", 5}, {"iso-ir-148", 23}, {"iso-ir-149", 35},
  {"iso-ir-157", 10}, {"iso-ir-58", 29}, {"iso8859-1", 21}, {"iso8859-10", 10}, {"iso8859-11", 18},
  {"iso8859-13", 11}, {"iso8859-14", 12}, {"iso8859-15", 13}, {"iso8859-2", 2}, {"iso8859-3", 3},
  {"iso8859-4", 4}, {"iso8859-5", 5}, {"iso8859-6", 6}, {"iso8859-7", 7}, {"iso8859-8", 8}, {"iso8859-9", 23},
  {"iso88591", 21}, {"iso885910", 10}, {"iso885911", 18}, {"iso885913", 11}, {"iso885914", 12},
  {"iso885915", 13}, {"iso88592", 2}, {"iso88593", 3}, {"iso88594", 4}, {"iso88595", 5}, {"iso88596", 6},
  {"iso88597", 7}, {"iso88598", 8}, {"iso88599", 23}, {"iso_8859-1", 21}, {"iso_8859-15", 13},
  {"iso_8859-1:1987", 21}, {"iso_8859-2", 2}, {"iso_8859-2:1987", 2}, {"iso_8859-3", 3},
  {"iso_8859-3:1988", 3}, {"iso_8859-4", 4}, {"iso_8859-4:1988", 4}, {"iso_8859-5", 5},
  {"iso_8859-5:1988", 5}, {"iso_8859-6", 6}, {"iso_8859-6:1987", 6}, {"iso_8859-7", 7},
  {"iso_8859-7:1987", 7}, {"iso_8859-8", 8}, {"iso_8859-8:1988", 8}, {"iso_8859-9", 23},
  {"iso_8859-9:1989", 23}, {"koi", 15}, {"koi8", 15}, {"koi8-r", 15}, {"koi8-ru", 16}, {"koi8-u", 16},
  {"koi8_r", 15}, {"korean", 35}, {"ks_c_5601-1987", 35}, {"ks_c_5601-1989", 35}, {"ksc5601", 35},
  {"ksc_5601", 35}, {"l1", 21}, {"l2", 2}, {"l3", 3}, {"l4", 4}, {"l5", 23}, {"l6", 10}, {"l9", 13},
  {"latin1", 21}, {"latin2", 2}, {"latin3", 3}, {"latin4", 4}, {"latin5", 23}, {"latin6", 10}, {"logical", 9},
  {"mac", 17}, {"macintosh", 17}, {"ms932", 34}, {"ms_kanji", 34}, {"replacement", 36}, {"shift-jis", 34},
  {"shift_jis", 34}, {"sjis", 34}, {"sun_eu_greek", 7}, {"tis-620", 18}, {"ucs-2", 38}, {"unicode", 38},
  {"unicode-1-1-utf-8", 0}, {"unicode11utf8", 0}, {"unicode20utf8", 0}, {"unicodefeff", 38},
  {"unicodefffe", 37}, {"us-ascii", 21}, {"utf-16", 38}, {"utf-16be", 37}, {"utf-16le", 38}, {"utf-8", 0},
  {"utf8", 0}, {"visual", 8}, {"windows-1250", 19}, {"windows-1251", 20}, {"windows-1252", 21},
  {"windows-1253", 22}, {"windows-1254", 23}, {"windows-1255", 24}, {"windows-1256", 25},
  {"windows-1257", 26}, {"windows-1258", 27}, {"windows-31j", 34}, {"windows-874", 18}, {"windows-949", 35},
  {"x-cp1250", 19}, {"x-cp1251", 20}, {"x-cp1252", 21}, {"x-cp1253", 22}, {"x-cp1254", 23},
  {"x-cp1255", 24}, {"x-cp1256", 25}, {"x-cp1257", 26}, {"x-cp1258", 27}, {"x-euc-jp", 32}, {"x-gbk", 29},
  {"x-mac-cyrillic", 28}, {"x-mac-roman", 17}, {"x-mac-ukrainian", 28}, {"x-sjis", 34},
  {"x-unicode20utf8", 0}, {"x-user-defined", 39}, {"x-x-big5", 31},
};

// windows-1252's bytes 80 to 9F by the standard: five of them are the C1
// controls of the same value, which ICU's table leaves unmapped.
constexpr std::uint16_t kWindows1252Controls[32] = {
  0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D,
  0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
  0x0153, 0x009D, 0x017E, 0x0178};
// ISO-8859-16's bytes A0 to FF; ICU has no converter for it.
constexpr std::uint16_t kIso885916Letters[96] = {
  0x00A0, 0x0104, 0x0105, 0x0141, 0x20AC, 0x201E, 0x0160, 0x00A7, 0x0161, 0x00A9, 0x0218, 0x00AB, 0x0179, 0x00AD,
  0x017A, 0x017B, 0x00B0, 0x00B1, 0x010C, 0x0142, 0x017D, 0x201D, 0x00B6, 0x00B7, 0x017E, 0x010D, 0x0219, 0x00BB,
  0x0152, 0x0153, 0x0178, 0x017C, 0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0106, 0x00C6, 0x00C7, 0x00C8, 0x00C9,
  0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x0110, 0x0143, 0x00D2, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x015A,
  0x0170, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0118, 0x021A, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x0107,
  0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x0111, 0x0144, 0x00F2, 0x00F3,
  0x00F4, 0x0151, 0x00F6, 0x015B, 0x0171, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0119, 0x021B, 0x00FF};
// clang-format on

// The characters of the bytes 80 to FF of our own single-byte tables.
using HighHalf = std::array<std::uint16_t, 128>;
// Index i stands for byte 0x80 + i. The first 32 come from the table, so byte 80 gives 0x20AC;
// from A0 on, byte and character have the same value, so byte E9 (index 105) gives 0x00E9.
constexpr HighHalf windows_1252_high() {
  HighHalf high{};
  for (std::size_t i = 0; i < 128; ++i) high[i] = i < 32 ? kWindows1252Controls[i] : static_cast<std::uint16_t>(0x80 + i);
  return high;
}
// The reverse split of the function above: here the first 32 are the C1 controls of the same value
// and the rest comes from the table. Byte A1 is index 33, so it reads entry 1, 0x0104.
constexpr HighHalf iso_8859_16_high() {
  HighHalf high{};
  for (std::size_t i = 0; i < 128; ++i) high[i] = i < 32 ? static_cast<std::uint16_t>(0x80 + i) : kIso885916Letters[i - 32];
  return high;
}
constexpr HighHalf kWindows1252High = windows_1252_high();
constexpr HighHalf kIso885916High = iso_8859_16_high();

// Must be asked only for the two families with a table of their own, as anything that is not
// Windows1252 gets the ISO-8859-16 one. Both callers deal with UserDefined before they come here.
const HighHalf& high_half(Family family) { return family == Family::Windows1252 ? kWindows1252High : kIso885916High; }

// Runs at compile time. The comparison is strict, so a repeated label breaks the build as well as
// a misplaced one; out of order, the binary search in for_label could miss labels that are in the
// table.
constexpr bool labels_sorted() {
  for (std::size_t i = 1; i < std::size(kLabels); ++i)
    if (!(kLabels[i - 1].label < kLabels[i].label)) return false;
  return true;
}
static_assert(labels_sorted(), "the label table must stay sorted");

// A fixed set, independent of the locale; the vertical tab is not in it, so it stays part of a
// label.
bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

constexpr char16_t kReplacement = 0xFFFD;

// Writes a character the target encoding lacks as a decimal XML reference: 0x20AC becomes
// "&#8364;". encode_icu asks ICU for the same form, so the result looks alike whichever path
// encodes the text.
void append_reference(std::string& out, std::uint32_t code_point) { fmt::format_to(std::back_inserter(out), "&#{};", code_point); }

// Decoding failures become one U+FFFD each, whatever the converter's own
// substitution character.
void to_unicode_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                            UConverterCallbackReason reason, UErrorCode* error) {
  // Reasons above UCNV_IRREGULAR are notices that the converter is being reset, closed or cloned,
  // with no bad bytes to replace. For the others the error must be cleared, or ICU would stop the
  // conversion at that sequence.
  if (reason > UCNV_IRREGULAR) return;
  *error = U_ZERO_ERROR;
  const UChar replacement = kReplacement;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

// Lets unique_ptr close the converter on every return path. A null pointer is never passed to it.
struct ConverterClose {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

Converter open(const Encoding& encoding) {
  UErrorCode status = U_ZERO_ERROR;
  // ucnv_open wants a terminated string, which a string_view does not promise, hence the copy.
  Converter converter(ucnv_open(std::string(encoding.icu_name).c_str(), &status));
  // Null tells both callers that ICU can't supply this converter, and they fall back to UTF-8.
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

// Converts the whole input with one converter, enlarging the output whenever ICU reports it full.
// If the named converter can't be opened, the bytes are decoded as UTF-8, which comes back here
// under a name that ICU has built in.
std::u16string decode_icu(std::string_view icu_name, std::span<const std::uint8_t> bytes) {
  const Encoding encoding{"", Family::Icu, icu_name};
  Converter converter = open(encoding);
  if (!converter) return decode(utf8(), bytes);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter.get(), &to_unicode_replacement, nullptr, nullptr, nullptr, &status);
  std::u16string out;
  // A first guess of one unit per byte. The extra 16 keep the size above zero for empty input, so
  // that doubling it always gives more room.
  out.resize(bytes.size() + 16);
  const char* source = reinterpret_cast<const char*>(bytes.data());
  const char* source_end = source + bytes.size();
  std::size_t written = 0;
  for (;;) {
    // Worked out anew each round, because the resize may have moved the buffer. `written` carries
    // the progress across rounds, and ICU itself moves `source` forward.
    UChar* target = reinterpret_cast<UChar*>(out.data()) + written;
    UChar* target_end = reinterpret_cast<UChar*>(out.data()) + out.size();
    // ICU functions return at once when handed a failed status, so the overflow of the last round
    // has to be cleared.
    status = U_ZERO_ERROR;
    // The flush flag is true since no input follows: a sequence cut off at the end is then
    // reported to the callback and becomes U+FFFD instead of being held back for more bytes.
    ucnv_toUnicode(converter.get(), &target, target_end, &source, source_end, nullptr, true, &status);
    written = static_cast<std::size_t>(target - reinterpret_cast<UChar*>(out.data()));
    // Only a full buffer leads to another round: 10 input bytes start with 26 units, then 52. Any
    // other status ends the loop, and what has been written is kept.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(out.size() * 2);
      continue;
    }
    break;
  }
  out.resize(written);
  return out;
}

// The counterpart of decode_icu with the same growing buffer. If the converter is missing, the
// text is encoded as UTF-8, which does not go through ICU here.
std::string encode_icu(const Encoding& encoding, std::u16string_view text) {
  Converter converter = open(encoding);
  if (!converter) return encode(utf8(), text);
  UErrorCode status = U_ZERO_ERROR;
  // Characters the encoding lacks are written as decimal references instead of ICU's substitution
  // character.
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_XML_DEC, nullptr, nullptr,
                        &status);
  std::string out;
  // Four bytes a unit is a guess and not a bound. Ten euro signs in ISO-8859-2 become ten
  // references of 7 bytes, 70 in all; the buffer starts at 56 and doubles once to 112.
  out.resize(text.size() * 4 + 16);
  const UChar* source = reinterpret_cast<const UChar*>(text.data());
  const UChar* source_end = source + text.size();
  std::size_t written = 0;
  for (;;) {
    char* target = out.data() + written;
    status = U_ZERO_ERROR;
    // Flushing also lets an encoding with shift states, such as ISO-2022-JP, write the sequence
    // that returns to its initial state.
    ucnv_fromUnicode(converter.get(), &target, out.data() + out.size(), &source, source_end, nullptr, true, &status);
    written = static_cast<std::size_t>(target - out.data());
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(out.size() * 2);
      continue;
    }
    break;
  }
  out.resize(written);
  return out;
}

// Code points of UTF-16 units whose lone surrogates are U+FFFD already.
template <class F>
void for_each_code_point(std::u16string_view text, F&& f) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    // A high surrogate counts as a pair only with a low one right behind it; the length is tested
    // before that unit is read.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The second unit is then
      // skipped, or it would be reported again as a lone surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    f(c);
  }
}

}  // namespace

const Encoding& utf8() { return kEncodings[0]; }
const Encoding& utf16_be() { return kEncodings[37]; }
const Encoding& utf16_le() { return kEncodings[38]; }

// Finds the encoding for a label, ignoring case and surrounding white space. " Latin1\n" becomes
// "latin1", which has index 21, windows-1252. There is no failure result: an empty or unknown
// label gives UTF-8.
const Encoding& for_label(std::string_view label) {
  while (!label.empty() && is_ascii_space(label.front())) label.remove_prefix(1);
  while (!label.empty() && is_ascii_space(label.back())) label.remove_suffix(1);
  std::string folded(label);
  // Folds A to Z only and by hand, so the result does not depend on the locale; other bytes stay
  // and simply match nothing.
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const auto found = std::lower_bound(std::begin(kLabels), std::end(kLabels), folded,
                                      [](const Label& a, const std::string& b) { return a.label < b; });
  // lower_bound stops at the first label not less than the one sought, which need not be equal:
  // "latin7" lands on "logical" and so counts as unknown.
  if (found == std::end(kLabels) || found->label != folded) return utf8();
  return kEncodings[found->encoding];
}

std::u16string decode(const Encoding& encoding, std::span<const std::uint8_t> bytes) {
  switch (encoding.family) {
    case Family::Utf8: return decode_icu("UTF-8", bytes);
    case Family::Utf16Le: return decode_icu("UTF-16LE", bytes);
    case Family::Utf16Be: return decode_icu("UTF-16BE", bytes);
    // Input of whatever length gives a single U+FFFD, and empty input gives empty text.
    case Family::Replacement: return bytes.empty() ? std::u16string() : std::u16string(1, kReplacement);
    case Family::Windows1252:
    case Family::Iso885916:
    case Family::UserDefined: {
      std::u16string out;
      out.reserve(bytes.size());
      // One byte makes exactly one unit. Bytes below 80 are ASCII in all three families;
      // x-user-defined moves the upper half to a private range, so 80 becomes 0xF780 and FF
      // becomes 0xF7FF.
      for (std::uint8_t b : bytes) {
        if (b < 0x80) out += static_cast<char16_t>(b);
        else if (encoding.family == Family::UserDefined) out += static_cast<char16_t>(0xF780 + b - 0x80);
        else out += static_cast<char16_t>(high_half(encoding.family)[b - 0x80]);
      }
      return out;
    }
    case Family::Icu: return decode_icu(encoding.icu_name, bytes);
  }
  return {};
}

std::string encode(const Encoding& encoding, std::u16string_view text) {
  std::string out;
  switch (encoding.family) {
    case Family::Utf16Le:
    case Family::Utf16Be: {
      const bool little = encoding.family == Family::Utf16Le;
      out.reserve(text.size() * 2);
      // Works on units and not on code points, so surrogates are written as they stand, paired or
      // not. 0x20AC gives AC 20 in little endian and 20 AC in big endian.
      for (char16_t unit : text) {
        const char lo = static_cast<char>(unit & 0xFF);
        const char hi = static_cast<char>(unit >> 8);
        out += little ? lo : hi;
        out += little ? hi : lo;
      }
      return out;
    }
    case Family::Windows1252:
    case Family::Iso885916:
    case Family::UserDefined:
      // The reverse of the single-byte branch of decode. It goes by code point, so that a
      // surrogate pair makes one reference and not two: 0x1F600 becomes "&#128512;". A lone
      // surrogate arrives as U+FFFD and is written as "&#65533;".
      for_each_code_point(text, [&](std::uint32_t c) {
        if (c < 0x80) {
          out += static_cast<char>(c);
          return;
        }
        if (encoding.family == Family::UserDefined) {
          // Undoes the shift made when decoding: 0xF7FF goes back to byte FF. Characters between
          // 80 and 0xF77F have no byte, so 0xE9 is written as "&#233;".
          if (c >= 0xF780 && c <= 0xF7FF) out += static_cast<char>(c - 0xF780 + 0x80);
          else append_reference(out, c);
          return;
        }
        const HighHalf& high = high_half(encoding.family);
        // The index in the table is the byte less 0x80. 0x20AC is at 0 for windows-1252 and gives
        // byte 80, but at 36 for ISO-8859-16 and gives A4. Code points above 0xFFFF equal no
        // 16-bit entry and end as references.
        const auto* found = std::find(high.begin(), high.end(), c);
        if (found != high.end()) out += static_cast<char>(0x80 + (found - high.begin()));
        else append_reference(out, c);
      });
      return out;
    case Family::Icu: return encode_icu(encoding, text);
    // The replacement encoding's output encoding is UTF-8.
    case Family::Replacement:
    case Family::Utf8: break;
  }
  // A view over the same units under another type, with no copy before the conversion to UTF-8.
  const wstr::WStr units =
      wstr::WStr::from_wide(std::span(reinterpret_cast<const std::uint16_t*>(text.data()), text.size()));
  return std::string(units.to_utf8_lossy().view());
}

}  // namespace kestrune::avm2::charset
