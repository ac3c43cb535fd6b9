// The display feed between the sequencer thread and the display's thread: every step reaches
// the reader once, in order, and a reader that stays away finds the latest falls.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/display_feed.h"

namespace {

// A fall numbered n: channel n % 16 fell, and the number rides in channel 0's level.
MeterFall Numbered(int n) {
  MeterFall fall;
  fall.fallen = 1u << (n % midi::kChannels);
  fall.levels[0] = n;
  return fall;
}

TEST(DisplayFeed, TakeHandsOverWhatCameSinceTheLastTake) {
  DisplayFeed feed;
  feed.TitleStep();
  feed.TitleStep();
  feed.Fall(Numbered(1));
  feed.ValueChanged(3, ChannelReadout::kPan);
  feed.ValueChanged(0, ChannelReadout::kPan);
  feed.ValueChanged(15, ChannelReadout::kExpression);
  feed.Tempo(90);
  feed.Tempo(120);
  feed.ElapsedTime(25);

  const DisplayFeed::News news = feed.Take();
  EXPECT_EQ(news.titleSteps, 2u);
  ASSERT_EQ(news.falls.size(), 1u);
  EXPECT_EQ(news.falls[0].levels[0], 1);
  EXPECT_EQ(news.changed, (std::array<uint32_t, kChannelReadouts>{0, 0b1001, 0, 0, 1u << 15}));
  EXPECT_EQ(news.tempo, 120);
  EXPECT_EQ(news.elapsedTime, 25);

  const DisplayFeed::News nothing = feed.Take();
  EXPECT_EQ(nothing.titleSteps, 0u);
  EXPECT_TRUE(nothing.falls.empty());
  EXPECT_EQ(nothing.changed, (std::array<uint32_t, kChannelReadouts>{}));
  EXPECT_FALSE(nothing.tempo);
  EXPECT_FALSE(nothing.elapsedTime);
}

TEST(DisplayFeed, AnAbsentReaderFindsTheLatestFallsInOrder) {
  DisplayFeed feed;
  const int count = static_cast<int>(DisplayFeed::kKeptFalls) + 40;
  for (int n = 1; n <= count; ++n) feed.Fall(Numbered(n));
  const DisplayFeed::News news = feed.Take();
  ASSERT_EQ(news.falls.size(), DisplayFeed::kKeptFalls);
  for (size_t i = 0; i < news.falls.size(); ++i) EXPECT_EQ(news.falls[i].levels[0], 41 + static_cast<int>(i));
}

// A writer thread and a reader taking as it goes: no step is lost or seen twice, and the
// falls arrive in the order they were made.
TEST(DisplayFeed, TheReaderSeesEveryStepOnceWhileTheWriterRuns) {
  DisplayFeed feed;
  constexpr int kSteps = 2'000;
  constexpr int kAhead = static_cast<int>(DisplayFeed::kKeptFalls);
  std::atomic<int> taken{0};  // falls the reader has taken
  std::thread writer([&] {
    for (int n = 1; n <= kSteps; ++n) {
      // The writer stays within the kept falls of the reader.
      while (n - taken.load() > kAhead) std::this_thread::yield();
      feed.TitleStep();
      feed.Fall(Numbered(n));
    }
  });
  uint32_t titleSteps = 0;
  int nextFall = 1;
  bool inOrder = true;
  while (nextFall <= kSteps) {
    const DisplayFeed::News news = feed.Take();
    titleSteps += news.titleSteps;
    for (const MeterFall& fall : news.falls) inOrder = inOrder && fall.levels[0] == nextFall++;
    taken = nextFall - 1;
    if (!inOrder) break;
  }
  taken = kSteps;  // lets the writer finish after a failure
  writer.join();
  titleSteps += feed.Take().titleSteps;
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(titleSteps, static_cast<uint32_t>(kSteps));
}

}  // namespace
