#include "lite/launcher.h"

#include <ce/commdlg.h>
#include <ce/messages.h>
#include <ce/process.h>

namespace lite {
namespace {

constexpr DWORD kChosenChars = 256;
// Long enough for any device path; a longer one is cut short and not started.
constexpr DWORD kModuleChars = 1024;

// Starts this program with `path` as its command line.
bool StartPlayerMode(LPWSTR path) {
  WCHAR module[kModuleChars] = {};
  const DWORD length = GetModuleFileNameW(nullptr, module, kModuleChars);
  if (length == 0 || length >= kModuleChars) return false;
  return CreateProcessW(module, path, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr) != FALSE;
}

}  // namespace

void LaunchPlayerWithFile(HWND owner) {
  WCHAR chosen[kChosenChars] = {};
  OPENFILENAMEW request{};
  request.lStructSize = OPENFILENAME_SIZE_DEVICE;
  request.hwndOwner = owner;
  request.lpstrFilter = u"MIDﾌｧｲﾙ (*.mid)\0*.mid;*.rmi\0ﾘｽﾄﾌｧｲﾙ (*.dkq)\0*.dkq\0";  // .rmi: songs wrapped in RIFF
  request.nFilterIndex = 1;
  request.lpstrFile = chosen;
  request.nMaxFile = kChosenChars;
  request.Flags = OFN_FILEMUSTEXIST;
  request.lpstrDefExt = u"mid";
  if (!GetOpenFileNameW(&request)) return;
  // The box would belong to the player window, which setup mode does not have.
  if (!StartPlayerMode(chosen)) MessageBoxW(nullptr, u"Melodeckの起動に失敗しました", u"エラー", MB_ICONEXCLAMATION);
}

}  // namespace lite
