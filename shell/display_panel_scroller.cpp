// The idle scroller: while nothing plays, the program's banner scrolls through the text band
// one pixel every 30 ms, on a thread below normal priority.
#include <ce/events.h>
#include <ce/files.h>
#include <ce/threads.h>

#include "shell/display_panel.h"
#include "shell/display_panel_band.h"

namespace {

constexpr const WCHAR* kBanner = u"Melodeck ver.2.00  MIDIファイルかプレイリストを開いてください";
constexpr int32_t kStepMilliseconds = 30;
// After a gap longer than kStallMilliseconds (the thread starved or the device asleep) only
// kStallReplay milliseconds count, so the banner does not jump.
constexpr DWORD kStallMilliseconds = 100;
constexpr DWORD kStallReplay = 10;
constexpr DWORD kStillActive = 259;

}  // namespace

void DisplayPanel::StartIdleScroller() {
  if (idleScrolling_ != 0) return;
  idleScrolling_ = 1;
  idleThread_ = CreateThread(nullptr, 0, &DisplayPanel::IdleScroller, this, 0, nullptr);
  if (idleThread_ == nullptr) {
    idleScrolling_ = 0;
    return;
  }
  SetThreadPriority(idleThread_, THREAD_PRIORITY_BELOW_NORMAL);
}

void DisplayPanel::StopIdleScroller() {
  idleScrolling_ = 0;
  if (idleThread_ == nullptr) return;
  SetEvent(idleWake_);
  WaitForSingleObject(idleThread_, INFINITE);
  CloseHandle(idleThread_);
  idleThread_ = nullptr;
}

DWORD DisplayPanel::IdleScroller(LPVOID parameter) {
  DisplayPanel& panel = *static_cast<DisplayPanel*>(parameter);
  const TextBand banner(panel.window_, panel.background_, kBanner);
  panel.bannerLast_ = GetTickCount();
  while (panel.idleScrolling_ != 0) {
    panel.ScrollBanner(banner, GetTickCount());
    // Sleeps until the next step is due; a stop ends the wait at once.
    WaitForSingleObject(panel.idleWake_, static_cast<DWORD>(kStepMilliseconds - panel.bannerCount_));
  }
  return kStillActive;
}

void DisplayPanel::ScrollBanner(const TextBand& banner, DWORD now) {
  // Unsigned difference, so the counter's wrap is a step like any other.
  DWORD elapsed = now - bannerLast_;
  if (elapsed == 0) return;
  if (elapsed > kStallMilliseconds) elapsed = kStallReplay;
  for (DWORD i = 0; i < elapsed; ++i) {
    if (++bannerCount_ < kStepMilliseconds) continue;
    bannerCount_ = 0;
    bannerPosition_ = banner.Next(bannerPosition_);
    banner.Show(bannerPosition_);
  }
  bannerLast_ = now;
}
