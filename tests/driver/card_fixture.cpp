#include "card_fixture.h"

#include <filesystem>
#include <sstream>

#include "sandbox.h"

namespace cardtest {

MessageBoxes::MessageBoxes() {
  ce::SetEventObserver([this](const std::u16string& line) {
    constexpr std::u16string_view kPrefix = u"messagebox\t";
    if (!line.starts_with(kPrefix)) return;
    const size_t tab = line.find(u'\t', kPrefix.size());
    if (tab == std::u16string::npos) return;
    std::lock_guard guard(lock_);
    const std::u16string caption = line.substr(kPrefix.size(), tab - kPrefix.size());
    if (caption != kCaption) otherCaptions_.push_back(caption);
    // Fields arrive with their line breaks written as \n.
    std::u16string text = line.substr(tab + 1);
    for (size_t at = 0; (at = text.find(u"\\n", at)) != std::u16string::npos; ++at) text.replace(at, 2, u"\n");
    texts_.push_back(text);
  });
}

MessageBoxes::~MessageBoxes() {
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
    for (unsigned value; pairs >> std::hex >> value;) bytes.push_back(static_cast<uint8_t>(value));
  }
  return bytes;
}

void CardTest::SetUp() {
  ResetCard();
}

void CardTest::ResetCard(ce::card::Settings settings) {
  static int serial = 0;
  capture_ = sandbox::HostPath("card-" + std::to_string(++serial) + ".txt");
  if (settings.endpoint.empty()) settings.endpoint = "capture:" + capture_;
  ce::card::Reset(settings);
}

void CardTest::TearDown() {
  ce::UseRealClock();
  EXPECT_TRUE(boxes_.OtherCaptions().empty());
}

}  // namespace cardtest
