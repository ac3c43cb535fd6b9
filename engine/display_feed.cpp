/*
 * Records what the sequencer thread reports under one lock: title steps, changed-value bits, tempo
 * and elapsed time go into the pending news, and meter falls into a ring of kKeptFalls slots. Take
 * swaps the pending news out, copies the ring into it oldest first and empties the ring.
 */
#include "engine/display_feed.h"

void DisplayFeed::TitleStep() {
  const std::lock_guard guard(lock_);
  ++news_.titleSteps;
}

void DisplayFeed::Fall(const MeterFall& fall) {
  const std::lock_guard guard(lock_);
  falls_[(firstFall_ + fallCount_) % kKeptFalls] = fall;
  if (fallCount_ < kKeptFalls) {
    ++fallCount_;
  } else {
    // The ring is full, so the write above landed on the oldest slot. For example, with first 3
    // and count 256, slot 3 is overwritten and first becomes 4.
    firstFall_ = (firstFall_ + 1) % kKeptFalls;
  }
}

void DisplayFeed::ValueChanged(int channel, ChannelReadout readout) {
  const std::lock_guard guard(lock_);
  news_.changed[static_cast<size_t>(readout)] |= 1u << channel;
}

void DisplayFeed::Tempo(int beatsPerMinute) {
  const std::lock_guard guard(lock_);
  news_.tempo = beatsPerMinute;
}

void DisplayFeed::ElapsedTime(int32_t hundredths) {
  const std::lock_guard guard(lock_);
  news_.elapsedTime = hundredths;
}

DisplayFeed::News DisplayFeed::Take() {
  News taken;
  const std::lock_guard guard(lock_);
  // Swapping with a default News resets the step count, the changed bits, tempo and elapsed time
  // for the next round.
  std::swap(taken, news_);
  taken.falls.reserve(fallCount_);
  for (size_t i = 0; i < fallCount_; ++i) taken.falls.push_back(falls_[(firstFall_ + i) % kKeptFalls]);
  firstFall_ = 0;
  fallCount_ = 0;
  return taken;
}
