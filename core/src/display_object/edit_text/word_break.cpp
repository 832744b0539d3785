// Word boundaries by the rules of Unicode text segmentation, from ICU's word
// break iterator. ICU walks UTF-16 itself and gives an unpaired surrogate the
// word class of U+FFFD (Other), so wide text goes in as it is; narrow
// (Latin-1) text is widened unit for unit, which keeps every index.
#include "core/display_object/word_break.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <memory>

#include "base/fatal.hpp"

namespace kestrune {

namespace {

// Building an iterator loads the rules; one per thread is built once and
// handed each text in turn.
icu::BreakIterator& word_iterator() {
  thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !made) base::fatal("ICU word break iterator unavailable");
    return made;
  }();
  return *iterator;
}

}  // namespace

std::vector<std::uint32_t> word_boundaries(wstr::WStr text) {
  std::vector<std::uint32_t> out{0};
  if (text.is_empty()) return out;

  std::u16string widened;
  const char16_t* units;
  if (text.is_wide()) {
    units = reinterpret_cast<const char16_t*>(text.wide().data());
  } else {
    widened.assign(text.narrow().begin(), text.narrow().end());
    units = widened.data();
  }

  UErrorCode status = U_ZERO_ERROR;
  UText* utext = utext_openUChars(nullptr, units, static_cast<int64_t>(text.len()), &status);
  if (U_FAILURE(status)) base::fatal("ICU could not open a text for word breaks");
  icu::BreakIterator& iterator = word_iterator();
  iterator.setText(utext, status);
  if (U_FAILURE(status)) base::fatal("ICU could not set a text for word breaks");
  for (std::int32_t at = iterator.next(); at != icu::BreakIterator::DONE; at = iterator.next())
    out.push_back(static_cast<std::uint32_t>(at));
  // The iterator keeps a pointer to the text: detach it before the units go.
  iterator.setText(icu::UnicodeString());
  utext_close(utext);
  return out;
}

}  // namespace kestrune
