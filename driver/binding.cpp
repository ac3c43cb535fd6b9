// Binding the driver to the card through card services (TGX_Init) and releasing it
// (TGX_Deinit).
#include "card_startup.h"
#include "device_context.h"
#include "driver_message.h"
#include "tonecard.h"

using tonecard::DeviceContext;
using tonecard::ShowDriverMessage;

namespace {

constexpr USHORT kClientAttributes = 0x001C;  // I/O client, insertion events shared and exclusive
constexpr USHORT kAllEvents = 0xFFFF;
constexpr UINT kTableEntries = 10;
// The start-up sequence stores into registers 0 to 12, so a usable I/O range holds all 13;
// smaller ranges are passed over.
constexpr DWORD kLeastRange = tonecard::kLastControlRegister + 1;
constexpr USHORT kConfigAttributes = 0x0102;  // with interrupt steering
constexpr UCHAR kVcc = 50;  // 5.0 V
constexpr UCHAR kOptionAndStatusRegisters = 3;
constexpr UCHAR kAccessSpeed = 0x80;

// The socket from the active key's "Sckt" value: socket number, then function number.
bool ReadSocket(LPCWSTR activeKey, CARD_SOCKET_HANDLE& socket) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, activeKey, 0, 0, &key) != ERROR_SUCCESS) return false;
  BYTE value[2] = {};
  DWORD size = sizeof value;
  const LONG result = RegQueryValueExW(key, u"Sckt", nullptr, nullptr, value, &size);
  RegCloseKey(key);
  socket = {value[0], value[1]};
  return result == ERROR_SUCCESS;
}

// Card services report the card's removal here; writes then stop waiting for a card that
// is gone. Every other event changes nothing.
STATUS OnCardEvent(CARD_EVENT event, CARD_SOCKET_HANDLE, PCARD_EVENT_PARMS parms) {
  if (event == CARD_REMOVAL_EVENT && parms) SetEvent(tonecard::ContextOf(parms->uClientData).removalEvent);
  return CS_SUCCESS;
}

// The first entry, in the card's order, whose first I/O range holds every register.
const PARSED_CFTABLE* ChooseEntry(const PARSED_CFTABLE* table, UINT count) {
  for (UINT i = 0; i < count; ++i) {
    // The length field holds the length minus one; all ones wraps to 0 and never qualifies.
    const DWORD length = table[i].IOLength[0] + 1;
    if (length >= kLeastRange) return &table[i];
  }
  return nullptr;
}

// Steps after the allocation; false once a step has failed (and said so where it speaks).
bool Bind(DeviceContext& context) {
  const CARD_SOCKET_HANDLE socket{context.socket, context.function};
  context.handshakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  context.removalEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!context.handshakeEvent || !context.removalEvent) {
    ShowDriverMessage(u"イベントの作成に失敗しました");
    return false;
  }
  const CARD_REGISTER_PARMS registration{kClientAttributes, kAllEvents, reinterpret_cast<DWORD_PTR>(&context)};
  context.client = CardRegisterClient(OnCardEvent, &registration);
  if (!context.client) {
    ShowDriverMessage(u"システムへの確保に失敗しました(%d)", static_cast<int>(GetLastError()));
    return false;
  }
  PARSED_CFTABLE table[kTableEntries];
  UINT count = kTableEntries;
  if (const STATUS status = CardGetParsedTuple(socket, CISTPL_CFTABLE_ENTRY, table, &count)) {
    ShowDriverMessage(u"CardGetParsedTuple関数に失敗しました(%d)", static_cast<int>(status));
    return false;
  }
  const PARSED_CFTABLE* entry = ChooseEntry(table, count < kTableEntries ? count : kTableEntries);
  if (!entry) return false;
  const DWORD windowSize = entry->IOLength[0] + 1;
  const CARD_CONFIG_INFO configuration{socket, kConfigAttributes, CFG_IFACE_MEMORY_IO, kVcc, 0, 0,
                                       kOptionAndStatusRegisters, entry->ConfigIndex, 0, 0, 0, 0};
  if (const STATUS status = CardRequestConfiguration(context.client, &configuration)) {
    ShowDriverMessage(u"CardRequestConfiguration関数に失敗しました(%d)", static_cast<int>(status));
    return false;
  }
  const CARD_WINDOW_PARMS window{socket, WIN_ATTR_IO_SPACE, windowSize, kAccessSpeed};
  context.window = CardRequestWindow(context.client, &window);
  if (!context.window) {
    ShowDriverMessage(u"CardRequestWindow関数に失敗しました(%d)", static_cast<int>(GetLastError()));
    return false;
  }
  UINT stride = 0;
  context.registerBase = CardMapWindow(context.window, entry->IOBase[0], windowSize, &stride);
  context.registerStride = stride;
  if (!context.registerBase) {
    ShowDriverMessage(u"CardMapWindow関数に失敗しました(%d)", static_cast<int>(GetLastError()));
    return false;
  }
  const auto self = reinterpret_cast<DWORD_PTR>(&context);
  if (const STATUS status = CardRequestIRQ(context.client, socket, tonecard::CardInterrupt, self)) {
    ShowDriverMessage(u"CardRequestIRQ関数に失敗しました(%d)", static_cast<int>(status));
    return false;
  }
  if (!tonecard::RunCardStartup(context)) {
    ShowDriverMessage(u"デバイスの初期化ができませんでした。デバイスは認識されません");
    return false;
  }
  return true;
}

// Releases what the context holds once the client is deregistered, and the context itself.
void FreeContext(DeviceContext* context) {
  if (context->handshakeEvent) CloseHandle(context->handshakeEvent);
  if (context->removalEvent) CloseHandle(context->removalEvent);
  DeleteCriticalSection(&context->writeLock);
  DeleteCriticalSection(&context->openLock);
  LocalFree(context);
}

}  // namespace

DWORD_PTR TGX_Init(LPCWSTR activeKey) {
  CARD_SOCKET_HANDLE socket;
  if (!ReadSocket(activeKey, socket)) {
    ShowDriverMessage(u"カードソケットのハンドル取得に失敗しました");
    return 0;
  }
  auto* context = static_cast<DeviceContext*>(LocalAlloc(LPTR, sizeof(DeviceContext)));
  if (!context) {
    ShowDriverMessage(u"初期化用メモリの確保に失敗しました");
    return 0;
  }
  InitializeCriticalSection(&context->openLock);
  InitializeCriticalSection(&context->writeLock);
  context->socket = socket.uSocket;
  context->function = socket.uFunction;
  if (!Bind(*context)) {
    if (context->client) CardDeregisterClient(context->client);
    FreeContext(context);
    return 0;
  }
  return reinterpret_cast<DWORD_PTR>(context);
}

BOOL TGX_Deinit(DWORD_PTR device) {
  DeviceContext* context = &tonecard::ContextOf(device);
  if (const STATUS status = CardDeregisterClient(context->client)) {
    ShowDriverMessage(u"デバイスの解放に失敗しました(%d)", static_cast<int>(status));
  }
  FreeContext(context);
  return TRUE;
}
