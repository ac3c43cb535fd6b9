// What the driver's tests share: the message boxes shown, the card's captured output, and
// the simulated card reset for each test.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ce/platform.h>

namespace cardtest {

constexpr char16_t kCaption[] = u"TGX-30 ｴﾗｰﾒｯｾｰｼﾞ";

// Collects the texts of the message boxes shown while it lives (from any thread), and
// notes any box shown under another caption.
class MessageBoxes {
 public:
  MessageBoxes();
  ~MessageBoxes();
  std::vector<std::u16string> Texts();
  std::vector<std::u16string> OtherCaptions();

 private:
  std::mutex lock_;
  std::vector<std::u16string> texts_;
  std::vector<std::u16string> otherCaptions_;
};

// The bytes a capture endpoint recorded, in order.
std::vector<uint8_t> CapturedBytes(const std::string& path);

// Each test starts with an empty card services and a new card whose MIDI output is
// captured to a fresh file.
class CardTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Puts a new card in the socket; its output goes to a fresh capture file unless the
  // settings name an endpoint.
  void ResetCard(ce::card::Settings settings = {});

  std::string capture_;
  MessageBoxes boxes_;
};

}  // namespace cardtest
