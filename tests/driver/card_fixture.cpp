/*
 * Implements the shared fixture: MessageBoxes parses "messagebox" event lines into texts,
 * CapturedBytes turns a capture file's hex into bytes, and CardTest gives each test a fresh card
 * and capture file, then checks that no box used another caption.
 */
#include "card_fixture.h"

#include <filesystem>
#include <sstream>

#include "sandbox.h"

namespace cardtest {

MessageBoxes::MessageBoxes() {
  ce::SetEventObserver([this](const std::u16string& line) {
    constexpr std::u16string_view kPrefix = u"messagebox\t";
    if (!line.starts_with(kPrefix)) return;
    // A line without a second tab, after the caption, is ignored.
    const size_t tab = line.find(u'\t', kPrefix.size());
    if (tab == std::u16string::npos) return;
    std::lock_guard guard(lock_);
    const std::u16string caption = line.substr(kPrefix.size(), tab - kPrefix.size());
    // The text is kept whatever the caption, so Texts also holds boxes from other captions.
    if (caption != kCaption) otherCaptions_.push_back(caption);
    // Fields arrive with their line breaks written as \n.
    const std::u16string_view field = std::u16string_view(line).substr(tab + 1);
    std::u16string text;
    // For example, the field a\nb with a literal backslash becomes "a", a line break and "b"; a
    // trailing lone backslash is kept.
    for (size_t i = 0; i < field.size(); ++i) {
      const bool lineBreak = field[i] == u'\\' && i + 1 < field.size() && field[i + 1] == u'n';
      text += lineBreak ? u'\n' : field[i];
      if (lineBreak) ++i;
    }
    texts_.push_back(text);
  });
}

MessageBoxes::~MessageBoxes() {
  // Clears the observer, whose lambda captures this, before the object goes away.
  ce::SetEventObserver({});
}

std::vector<std::u16string> MessageBoxes::Texts() {
  std::lock_guard guard(lock_);
  return texts_;
}

std::vector<std::u16string> MessageBoxes::OtherCaptions() {
  std::lock_guard guard(lock_);
  return otherCaptions_;
}

std::vector<uint8_t> CapturedBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  for (const sandbox::Write& write : sandbox::ReadCapture(path)) {
    std::istringstream pairs(write.hex);
    // For example, a hex field of "90 3c 64" adds 0x90, 0x3C and 0x64; reading stops at the first
    // token that is not hex.
    for (unsigned value; pairs >> std::hex >> value;) bytes.push_back(static_cast<uint8_t>(value));
  }
  return bytes;
}

void CardTest::SetUp() {
  ResetCard();
}

void CardTest::ResetCard(ce::card::Settings settings) {
  // Counts across all tests, so every ResetCard, even a second one in the same test, writes to a
  // new file and never sees earlier bytes.
  static int serial = 0;
  std::string name = "card-";
  name += std::to_string(++serial);
  name += ".txt";
  capture_ = sandbox::HostPath(name);
  if (settings.endpoint.empty()) settings.endpoint = "capture:" + capture_;
  ce::card::Reset(settings);
}

void CardTest::TearDown() {
  // Restores the real clock in case the test switched to the virtual one.
  ce::UseRealClock();
  EXPECT_TRUE(boxes_.OtherCaptions().empty());
}

}  // namespace cardtest
