// The event log: appended with one write per line, so lines of several processes never
// interleave; the file is named anew at each call.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "ce/events.h"
#include "ce/text.h"
#include "core/environment.h"
#include "script/script.h"

namespace ce {
namespace {

std::mutex& ObserverLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::function<void(const std::u16string&)>& Observer() {
  static auto* observer = new std::function<void(const std::u16string&)>;
  return *observer;
}

// Writes `text` with line breaks (and, when asked, tabs) as two-character escapes.
void AppendEscaped(std::u16string& out, std::u16string_view text, bool tabs) {
  for (char16_t c : text) {
    if (c == u'\n') {
      out += u"\\n";
    } else if (c == u'\r') {
      out += u"\\r";
    } else if (c == u'\t' && tabs) {
      out += u"\\t";
    } else {
      out += c;
    }
  }
}

void AppendToFile(const std::string& line) {
  const char* path = Setting("CE_EVENTS");
  if (!path || !*path) return;
  const int file = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) return;
  size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = write(file, line.data() + written, line.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  close(file);
}

}  // namespace

void LogEvent(std::u16string_view line) {
  std::u16string escaped;
  AppendEscaped(escaped, line, false);
  AppendToFile(Utf8FromUtf16(escaped) + "\n");
  script::Witness(escaped);  // what scripts wait for
  std::function<void(const std::u16string&)> observer;
  {
    std::lock_guard lock(ObserverLock());
    observer = Observer();
  }
  if (observer) observer(escaped);
}

void LogEventFields(std::initializer_list<std::u16string_view> fields) {
  std::u16string line;
  for (auto field = fields.begin(); field != fields.end(); ++field) {
    if (field != fields.begin()) line += u'\t';
    AppendEscaped(line, *field, true);
  }
  LogEvent(line);
}

void SetEventObserver(std::function<void(const std::u16string&)> observer) {
  std::lock_guard lock(ObserverLock());
  Observer() = std::move(observer);
}

}  // namespace ce
