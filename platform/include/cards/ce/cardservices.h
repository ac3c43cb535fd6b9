// PC card services over the simulated card socket, the port access calls that reach a
// card's I/O registers, the stream-driver entry points the device manager calls, and the
// switches tests use to put a card in the socket and make it misbehave.
//
// The socket holds a model of the sound card (see ce::card below). Its MIDI output in
// pass-through mode goes to the endpoint named by CE_CARD (devices.h); CE_CARD=none leaves
// the socket empty. Interrupt and event callbacks run on the card-services thread.
#pragma once
#include <string>
#include <vector>

#include "ce/types.h"

using UCHAR = BYTE;
using PUCHAR = BYTE*;
using PUINT = UINT*;

// Answers of the card services calls: 0 for success, otherwise one of these.
using STATUS = DWORD;
#define CS_SUCCESS 0UL
#define CS_BAD_SOCKET 1UL
#define CS_BAD_HANDLE 2UL
#define CS_NO_CARD 3UL
#define CS_BAD_ARGS 4UL
#define CS_IN_USE 5UL
#define CS_BAD_TUPLE 6UL
#define CS_BAD_INDEX 7UL
#define CS_BAD_VCC 8UL
#define CS_BAD_ATTRIBUTE 9UL
#define CS_BAD_BASE 10UL
#define CS_BAD_SIZE 11UL

// A card function in a socket.
struct CARD_SOCKET_HANDLE {
  UCHAR uSocket;
  UCHAR uFunction;
};

struct CardClient__;
struct CardWindow__;
using CARD_CLIENT_HANDLE = CardClient__*;
using CARD_WINDOW_HANDLE = CardWindow__*;

// Card events delivered to a client's callback.
using CARD_EVENT = UINT;
#define CARD_INSERTION_EVENT 1U
#define CARD_REMOVAL_EVENT 2U
struct CARD_EVENT_PARMS {
  DWORD_PTR uClientData;
};
using PCARD_EVENT_PARMS = CARD_EVENT_PARMS*;
using CLIENT_CALLBACK = STATUS (*)(CARD_EVENT event, CARD_SOCKET_HANDLE socket, PCARD_EVENT_PARMS parms);

struct CARD_REGISTER_PARMS {
  USHORT fAttributes;
  USHORT fEventMask;
  DWORD_PTR uClientData;
};

// Configuration-table-entry tuple, as CardGetParsedTuple parses it.
#define CISTPL_CFTABLE_ENTRY 0x1B
#define CARD_IO_RANGES 4
struct PARSED_CFTABLE {
  UCHAR ConfigIndex;
  UCHAR NumIORanges;
  DWORD IOLength[CARD_IO_RANGES];  // each range's length in bytes, minus one
  DWORD IOBase[CARD_IO_RANGES];
};

#define CFG_ATTR_IRQ_STEERING 0x0002
#define CFG_IFACE_MEMORY_IO 2
struct CARD_CONFIG_INFO {
  CARD_SOCKET_HANDLE hSocket;
  USHORT fAttributes;
  UCHAR fInterfaceType;
  UCHAR uVcc;  // tenths of a volt
  UCHAR uVpp1;
  UCHAR uVpp2;
  UCHAR fRegisters;
  UCHAR uConfigReg;
  UCHAR uStatusReg;
  UCHAR uPinReg;
  UCHAR uCopyReg;
  UCHAR uExtendedStatus;
};

#define WIN_ATTR_IO_SPACE 0x0001
struct CARD_WINDOW_PARMS {
  CARD_SOCKET_HANDLE hSocket;
  USHORT fAttributes;
  DWORD uWindowSize;
  UCHAR fAccessSpeed;
};

// Called with the context given to CardRequestIRQ each time the card raises its interrupt.
using CARD_ISR = void (*)(DWORD_PTR context);

extern "C" {
// Null with the reason in GetLastError on failure.
CARD_CLIENT_HANDLE CardRegisterClient(CLIENT_CALLBACK callback, const CARD_REGISTER_PARMS* parms);
// Releases the client's configuration, windows and interrupt; no callback of the client
// runs once it has answered.
STATUS CardDeregisterClient(CARD_CLIENT_HANDLE client);
// Fills at most *count entries of the tuple and sets *count to the number filled.
STATUS CardGetParsedTuple(CARD_SOCKET_HANDLE socket, UCHAR tupleCode, PVOID buffer, PUINT count);
STATUS CardRequestConfiguration(CARD_CLIENT_HANDLE client, const CARD_CONFIG_INFO* config);
// Null with the reason in GetLastError on failure.
CARD_WINDOW_HANDLE CardRequestWindow(CARD_CLIENT_HANDLE client, const CARD_WINDOW_PARMS* parms);
// Maps `size` card bytes from `cardAddress`: answers the host address of the first one and
// stores in *stride the host bytes between two successive card bytes; null with the reason
// in GetLastError on failure.
PUCHAR CardMapWindow(CARD_WINDOW_HANDLE window, DWORD cardAddress, DWORD size, PUINT stride);
STATUS CardRequestIRQ(CARD_CLIENT_HANDLE client, CARD_SOCKET_HANDLE socket, CARD_ISR isr, DWORD_PTR context);

// Port access to a mapped card window. Outside any mapped window, or with no card in the
// socket, a read answers 0xFF and a write goes nowhere.
UCHAR READ_PORT_UCHAR(PUCHAR port);
void WRITE_PORT_UCHAR(PUCHAR port, UCHAR value);
}

// The entry points of a stream driver, exported with C linkage under the driver's prefix
// ("TGX_Init" ...). Device and open handles are pointer-sized.
namespace ce {
using StreamInit = DWORD_PTR(LPCWSTR activeKey);
using StreamDeinit = BOOL(DWORD_PTR device);
using StreamOpen = DWORD_PTR(DWORD_PTR device, DWORD access, DWORD share);
using StreamClose = BOOL(DWORD_PTR open);
using StreamRead = DWORD(DWORD_PTR open, LPVOID buffer, DWORD count);
using StreamWrite = DWORD(DWORD_PTR open, LPCVOID source, DWORD count);
using StreamSeek = DWORD(DWORD_PTR open, LONG amount, DWORD type);
using StreamIOControl = BOOL(DWORD_PTR open, DWORD code, BYTE* in, DWORD inLength, BYTE* out, DWORD outLength,
                             DWORD* returned);
using StreamPower = void(DWORD_PTR device);

// The device manager loads a stream driver on the first open of its device ("TGX1:" loads
// tonecard.so for the card in the socket) and keeps it until this is called, which unloads
// it at once or, while a handle is open, when the last one closes. A driver starts and is
// released on the device manager's own thread. Drivers are found in the folder named by
// CE_DRIVER_PATH, else beside the running program, else in <program folder>/../lib/melodeck.
// A driver takes the layer's calls from the program that loads it, so that program must
// export its symbols (linked with -rdynamic, CMake ENABLE_EXPORTS); without that the device
// is absent.
void UnloadStreamDrivers();
}  // namespace ce

// The simulated card, for tests.
//
// Registers: 0 data (write: a byte; read: the reply byte), 1 command/status (write: 0xFF
// reset, 0x3F pass-through, each answered by an interrupt with reply 0xFE in the data
// register; read: bit 6 set while the card cannot take a byte), 2 to 12 control registers.
// In pass-through each data byte goes to the MIDI output and keeps bit 6 set for 320 us.
namespace ce::card {

struct Settings {
  std::string endpoint;  // endpoint setting of the MIDI output, empty for CE_CARD; "none": no card
  CARD_SOCKET_HANDLE socket = {0, 0};
  std::vector<PARSED_CFTABLE> table = {{0x21, 1, {3}, {0x300}}, {0x22, 1, {15}, {0x330}}};
  DWORD stride = 1;  // host bytes between two card registers
};

enum class Call { RegisterClient, GetParsedTuple, RequestConfiguration, RequestWindow, MapWindow, RequestIRQ,
                  DeregisterClient };

struct Access {
  bool write;
  BYTE reg;
  BYTE value;
  bool operator==(const Access&) const = default;
};

struct Snapshot {
  int clients = 0;
  bool configured = false;
  CARD_REGISTER_PARMS registration{};  // of the last registration
  CARD_CONFIG_INFO configuration{};  // of the last configuration
  CARD_WINDOW_PARMS window{};  // of the last window request
  DWORD mappedBase = 0;  // card address and size of the last mapping
  DWORD mappedSize = 0;
  bool irqHooked = false;
  bool passThrough = false;
  int overruns = 0;  // data bytes written while the card was busy, and lost
};

// Empties card services (clients, windows, interrupt, switches) and puts a new card in the
// socket, or leaves it empty.
void Reset(const Settings& settings);
// Pulls the card out; clients, windows and interrupt hooks stay, but reach nothing.
void Pull();
// Every later call of that kind fails with `status` (through GetLastError where the call
// answers a handle) and does nothing else.
void FailCall(Call call, STATUS status);
// The card leaves this command unanswered.
void IgnoreCommand(BYTE command);
// These status bits read as set whatever the card's state; 0x40 keeps the card busy.
void ForceStatusBits(BYTE bits);
// Every register access since the last clear, in order; a read that repeats the entry
// before it is folded into it.
std::vector<Access> Accesses();
void ClearAccesses();
Snapshot Inspect();

}  // namespace ce::card
