// What the scripts' waits look at: the title and message-box lines of the event log and the
// writes that the COM ports' endpoints have taken, recorded from the program's start (a
// script starts only once the first window is made, after its first titles); and the
// foreground window, read when asked.
#include <mutex>

#include "ce/windows.h"
#include "files/port_writes.h"
#include "messages/window.h"
#include "script/script.h"

namespace ce::script {
namespace {

// Enough for any scripted run; a program that changes its title for hours stops recording.
constexpr size_t kMaxRecorded = 1 << 16;

struct MessageBoxSeen {
  std::u16string caption, text;
};
struct Record {
  std::mutex lock;
  std::vector<std::u16string> titles;
  std::vector<MessageBoxSeen> boxes;
};
Record& Recorded() {
  static auto* record = new Record;
  return *record;
}

// The fields of an event line (tabs inside them are escaped, so every tab separates).
std::vector<std::u16string_view> Fields(std::u16string_view line) {
  std::vector<std::u16string_view> fields;
  for (size_t start = 0;;) {
    const size_t tab = line.find(u'\t', start);
    fields.push_back(line.substr(start, tab == std::u16string_view::npos ? std::u16string_view::npos : tab - start));
    if (tab == std::u16string_view::npos) return fields;
    start = tab + 1;
  }
}

// Whether the visible foreground window's text, or its class's name, is `text`.
bool ForegroundReads(const std::u16string& text, bool byClass) {
  auto window = messages::FindWindowObject(GetForegroundWindow());
  if (!window) return false;
  std::lock_guard lock(messages::WindowLock());
  if (!messages::IsVisible(*window)) return false;
  return byClass ? window->windowClass && window->windowClass->name == text : window->text == text;
}

}  // namespace

void Witness(std::u16string_view eventLine) {
  const auto fields = Fields(eventLine);
  if (fields.size() < 3 || (fields[0] != u"title" && fields[0] != u"messagebox")) return;
  Record& record = Recorded();
  std::lock_guard lock(record.lock);
  if (fields[0] == u"title" && record.titles.size() < kMaxRecorded) record.titles.emplace_back(fields[2]);
  if (fields[0] == u"messagebox" && record.boxes.size() < kMaxRecorded)
    record.boxes.push_back({std::u16string(fields[1]), std::u16string(fields[2])});
}

bool Holds(const Condition& condition, Taken& taken) {
  using Wanted = Condition::Kind;
  switch (condition.kind) {
    case Wanted::kWindow:
    case Wanted::kClass:
      return ForegroundReads(condition.text, condition.kind == Wanted::kClass);
    case Wanted::kWrites:
      return files::PortWrites(condition.port) >= condition.count;
    case Wanted::kTitle: {
      Record& record = Recorded();
      std::lock_guard lock(record.lock);
      for (size_t i = taken.titles; i < record.titles.size(); ++i) {
        if (record.titles[i] != condition.text) continue;
        taken.titles = i + 1;
        return true;
      }
      return false;
    }
    case Wanted::kMessageBox: {
      std::u16string caption;
      size_t found;
      {
        Record& record = Recorded();
        std::lock_guard lock(record.lock);
        for (found = taken.boxes; found < record.boxes.size(); ++found)
          if (condition.text.empty() || record.boxes[found].text == condition.text) break;
        if (found == record.boxes.size()) return false;
        caption = record.boxes[found].caption;
      }
      // Logged as the box begins: it can be answered once it is the foreground window.
      if (!ForegroundReads(caption, false)) return false;
      taken.boxes = found + 1;
      return true;
    }
  }
  return false;
}

}  // namespace ce::script
