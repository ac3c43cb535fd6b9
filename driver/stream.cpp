// The device file's entry points: open, close, write, and the requests the write-only
// device refuses.
#include <string>

#include "device_context.h"
#include "driver_message.h"
#include "tonecard.h"

using tonecard::ContextOf;
using tonecard::DeviceContext;
using tonecard::ShowDriverMessage;

namespace {

// How long a write waits for the card to take one byte. A card takes a byte in 320 us; one
// that has not in this time is hung, and the write gives up on it. A card that card
// services have reported pulled out is given up on at once.
constexpr DWORD kReadyTimeoutMs = 100;

bool CardRemoved(const DeviceContext& context) {
  return WaitForSingleObject(context.removalEvent, 0) == WAIT_OBJECT_0;
}

bool WaitUntilReady(const DeviceContext& context) {
  const PUCHAR status = tonecard::RegisterAddress(context, tonecard::kCommandStatusRegister);
  const DWORD start = GetTickCount();
  for (;;) {
    // The clock is read before the status, so a thread held up between the two never gives
    // up on a card that has become ready.
    const bool expired = GetTickCount() - start >= kReadyTimeoutMs;
    if (!(READ_PORT_UCHAR(status) & tonecard::kBusyBit)) return true;
    if (expired || CardRemoved(context)) return false;
  }
}

// The handle in lower-case hexadecimal, whatever its width.
std::u16string HexText(DWORD_PTR value) {
  std::u16string text;
  do {
    text.insert(text.begin(), u"0123456789abcdef"[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

}  // namespace

DWORD_PTR TGX_Open(DWORD_PTR device, DWORD, DWORD) {
  DeviceContext& context = ContextOf(device);
  EnterCriticalSection(&context.openLock);
  const bool opened = context.openCount == 0;
  if (opened) context.openCount = 1;
  LeaveCriticalSection(&context.openLock);
  return opened ? device : 0;
}

BOOL TGX_Close(DWORD_PTR open) {
  DeviceContext& context = ContextOf(open);
  EnterCriticalSection(&context.openLock);
  const bool wasOpen = context.openCount != 0;
  if (wasOpen) --context.openCount;
  LeaveCriticalSection(&context.openLock);
  return wasOpen ? TRUE : FALSE;
}

// Hands the bytes to the card one at a time, each once the card is ready for it, and
// answers how many it took: all of them unless the card stopped taking bytes.
DWORD TGX_Write(DWORD_PTR open, LPCVOID source, DWORD count) {
  DeviceContext& context = ContextOf(open);
  const BYTE* bytes = static_cast<const BYTE*>(source);
  const PUCHAR data = tonecard::RegisterAddress(context, tonecard::kDataRegister);
  EnterCriticalSection(&context.writeLock);
  DWORD written = 0;
  while (written < count && WaitUntilReady(context)) WRITE_PORT_UCHAR(data, bytes[written++]);
  LeaveCriticalSection(&context.writeLock);
  return written;
}

DWORD TGX_Read(DWORD_PTR, LPVOID, DWORD) {
  ShowDriverMessage(u"デバイスからのデータ読込に失敗しました");
  return 0;
}

DWORD TGX_Seek(DWORD_PTR open, LONG, DWORD) {
  ShowDriverMessage(u"シークエラー ハンドル=%s", HexText(open).c_str());
  return 0;
}

BOOL TGX_IOControl(DWORD_PTR open, DWORD, BYTE*, DWORD, BYTE*, DWORD, DWORD*) {
  ShowDriverMessage(u"I/Oエラー ハンドル=%s", HexText(open).c_str());
  return FALSE;
}

// Power notifications change nothing: the card keeps its state across a suspend.
void TGX_PowerUp(DWORD_PTR) {}

void TGX_PowerDown(DWORD_PTR) {}
