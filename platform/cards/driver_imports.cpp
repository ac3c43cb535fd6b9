/*
 * Lists the addresses of every call a loaded stream driver may import from the program: registry,
 * synchronisation, time, errors, text, message boxes, card services and port access. Taking each
 * address forces the call to be linked in. The device manager checks each one with dladdr before
 * loading a driver.
 */
#include "cards/driver_imports.h"

#include "ce/cardservices.h"
#include "ce/files.h"
#include "ce/messages.h"
#include "ce/registry.h"
#include "ce/text.h"
#include "ce/threads.h"

namespace ce::cards {
namespace {

// Turns a function into a plain address so calls of different types fit one array.
template <class Function>
const void* Call(Function* function) {
  return reinterpret_cast<const void*>(function);
}

// Registry, synchronisation, time, errors, text, message boxes, card services and port access.
const void* const kImports[] = {
    Call(RegOpenKeyExW),       Call(RegQueryValueExW),         Call(RegCloseKey),
    Call(InitializeCriticalSection), Call(DeleteCriticalSection), Call(EnterCriticalSection),
    Call(LeaveCriticalSection), Call(CreateEventW),             Call(EventModify),
    Call(WaitForSingleObject),  Call(CloseHandle),              Call(GetTickCount),
    Call(GetLastError),         Call(SetLastError),             Call(wvsprintfW),
    Call(MessageBoxW),          Call(CardRegisterClient),       Call(CardDeregisterClient),
    Call(CardGetParsedTuple),   Call(CardRequestConfiguration), Call(CardRequestWindow),
    Call(CardMapWindow),        Call(CardRequestIRQ),           Call(READ_PORT_UCHAR),
    Call(WRITE_PORT_UCHAR),
};

}  // namespace

std::span<const void* const> DriverImports() {
  return kImports;
}

}  // namespace ce::cards
