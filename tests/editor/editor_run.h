// Runs the real `queuewright` headless on a device folder of its own, driven by a script,
// and reads back what a person would have seen (the event log) and what it left on disk.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace editor_run {

using Bytes = std::string;

// The host folder that stands for the device root "\" in every run (made on first use);
// the test process's own CE_ROOT points at it too.
const std::string& Device();
std::string HostPath(std::string_view devicePath);  // "\songs\a.mid" → host path
void PutFile(std::string_view devicePath, const Bytes& bytes);
Bytes FileBytes(std::string_view devicePath);
bool Exists(std::string_view devicePath);

// FF FE and the lines, each followed by CR LF, in UTF-16LE (the text is UTF-8).
Bytes ListBytes(const std::vector<std::string>& lines);

struct Result {
  int exitCode = -1;
  std::vector<std::string> events;  // the event log's lines
  // "caption|text" of every message box, in order.
  std::vector<std::string> MessageBoxes() const;
  // The texts the editor's caption took, in order, from its creation on.
  std::vector<std::string> Captions() const;
  // Whether the editor's window went away before the script's quit.
  bool EditorClosed() const;
  // Whether a top-level window showed this title.
  bool Opened(std::string_view title) const;
};

// Where things stand on the 640 × 480 headless screen: the editor centred, its command
// bar along the top of its client area, the list box below it.
struct Point {
  int x, y;
};
extern const Point kNew, kOpen, kSave, kAppend, kAddFolder, kAddFile, kRemove;
Point Row(int row);  // the centre of the list's row
extern const Point kListBottom;  // where the list's horizontal scroll bar shows, if it has one

// A script built step by step: each action comes `gap` ms after the one before.
class Script {
 public:
  explicit Script(int gap = 700) : gap_(gap) {}
  Script& Tap(Point p);
  Script& Key(std::string_view key);
  Script& Text(std::string_view text);
  Script& Press(std::string_view text);
  Script& Shot(std::string_view path);
  // A file dialog answered with a typed device path and OK.
  Script& Choose(std::string_view devicePath);
  // Add file with the song's device path.
  Script& AddFile(std::string_view devicePath);
  // Add folder: the picker opens on the root; each level down is Right (expand) and Down
  // (its first folder), then OK.
  Script& AddFolder(int levels);
  // The next action comes `ms` later than it would: room for a long piece of work.
  Script& Wait(int ms);
  std::string Finish() const;  // ends with quit

 private:
  Script& Add(const std::string& action);
  int gap_;
  int at_ = 2000;  // the first action waits for the window to stand
  std::string text_;
};

// Runs the program with the script; `fileSizeLimit` (bytes, 0 for none) cuts its writes
// short as a full device would.
Result RunEditor(const std::string& script, long fileSizeLimit = 0);

}  // namespace editor_run
