/*
 * Brings the card up once its registers are mapped and its interrupt is hooked: RunCardStartup
 * writes a fixed table of register stores, then sends two commands through the command/status
 * register. Each command blocks in SendCommand until CardInterrupt, running as the card's
 * interrupt callback, reads the data register and sets the context's handshake event. The
 * handshake event must exist before any command goes out. Each failure is reported in a driver
 * message box.
 */
#include "card_startup.h"

#include "driver_message.h"

namespace tonecard {
namespace {

struct Store {
  DWORD reg;
  BYTE value;
};

// The stores are written in the order listed, and registers 8 and 9 are written more than once, so
// reordering or merging entries changes what the card receives; every register index stays within
// 0 to 12.
constexpr Store kStartupStores[] = {
    {0, 0xFE}, {1, 0x80}, {2, 0x80}, {3, 0x00}, {4, 0x00}, {5, 0x01}, {6, 0xCC}, {7, 0x80}, {8, 0x03},
    {9, 0x08}, {10, 0x01}, {11, 0x01}, {12, 0x22}, {8, 0x02}, {9, 0x01}, {8, 0x03}, {9, 0x01},
};

constexpr BYTE kResetCommand = 0xFF;
constexpr BYTE kPassThroughCommand = 0x3F;
constexpr DWORD kAnswerTimeoutMs = 3000;

constexpr char16_t kNoAnswer[] =
    u"応答がありません。初期メッセージ（１）送信中にタイムアウトしました\n"
    u"再認識を試行するには電源断の状態で抜カード後、電源を再投入、またはリセットボタンを押してください";
constexpr char16_t kResetFailed[] =
    u"未知のエラーが発生しました。\n再認識を試行するには電源を再投入、またはリセットボタンを押してください";
constexpr char16_t kPassThroughFailed[] =
    u"未知のエラーが発生しました。\n"
    u"再認識を試行するには電源断の状態で抜カード後、電源を再投入、またはリセットボタンを押してください";

// Sends one command and waits for the card's answer; reports a missing one.
bool SendCommand(DeviceContext& context, BYTE command, LPCWSTR waitFailedText) {
  // Clearing the event before the write means a signal left over from an earlier interrupt cannot
  // be taken as this command's answer.
  ResetEvent(context.handshakeEvent);
  WRITE_PORT_UCHAR(RegisterAddress(context, kCommandStatusRegister), command);
  // The wait gives up after 3000 ms with the no-answer text; any other failed wait shows the
  // caller's text instead.
  switch (WaitForSingleObject(context.handshakeEvent, kAnswerTimeoutMs)) {
    case WAIT_OBJECT_0:
      return true;
    case WAIT_TIMEOUT:
      ShowDriverMessage(kNoAnswer);
      return false;
    default:
      ShowDriverMessage(waitFailedText);
      return false;
  }
}

}  // namespace

bool RunCardStartup(DeviceContext& context) {
  for (const Store& store : kStartupStores) WRITE_PORT_UCHAR(RegisterAddress(context, store.reg), store.value);
  // Both commands go out even when the first is not answered.
  const bool reset = SendCommand(context, kResetCommand, kResetFailed);
  const bool passThrough = SendCommand(context, kPassThroughCommand, kPassThroughFailed);
  return reset && passThrough;
}

void CardInterrupt(DWORD_PTR handle) {
  DeviceContext& context = ContextOf(handle);
  // The byte read from the data register is discarded.
  READ_PORT_UCHAR(RegisterAddress(context, kDataRegister));
  if (!SetEvent(context.handshakeEvent)) {
    ShowDriverMessage(u"デバイスの初期化に失敗しました。イベントをセットできません。");
  }
}

}  // namespace tonecard
