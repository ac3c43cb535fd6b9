/*
 * Maps each UTF-16 unit to its small letter by a fixed offset within a few capital ranges;
 * FoldCase applies this unit by unit, so surrogates and other scripts pass through unchanged.
 */
#include "text/case_fold.h"

namespace ce::text {

char16_t FoldChar(char16_t c) {
  const auto shifted = [c](int by) { return static_cast<char16_t>(c + by); };
  if (c >= u'A' && c <= u'Z') return shifted(0x20);
  // Nothing below 0xC0 folds except A..Z, so the Latin-1 test that follows needs only an upper
  // bound.
  if (c < 0xC0) return c;
  if (c <= 0xDE && c != 0xD7) return shifted(0x20);              // À..Þ except ×
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return shifted(0x20);  // Greek
  if (c >= 0x400 && c <= 0x40F) return shifted(0x50);            // Cyrillic Ѐ..Џ
  if (c >= 0x410 && c <= 0x42F) return shifted(0x20);            // Cyrillic А..Я
  if (c >= 0xFF21 && c <= 0xFF3A) return shifted(0x20);          // full-width Ａ..Ｚ
  return c;
}

std::u16string FoldCase(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) c = FoldChar(c);
  return folded;
}

}  // namespace ce::text
