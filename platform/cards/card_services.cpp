/*
 * Simulates card services for one socket. A single Services record, reached through TheServices
 * and guarded by its mutex, holds the card model, the registered clients, their windows, the
 * interrupt hook and the configuration in force. Each Card* call locks it, answers an injected
 * fault before any other check, then checks its arguments; some calls also keep their parameters
 * for Inspect. A driver registers, configures, requests and maps a window, then hooks the
 * interrupt; port reads and writes then turn host addresses in mapped windows into card registers.
 * Client callbacks and the ISR are queued to the ServiceThread and run there, outside the lock.
 */
#include "cards/card_services.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "cards/card_model.h"
#include "cards/service_thread.h"
#include "ce/devices.h"

namespace ce::cards {
namespace {

// CardRequestConfiguration refuses any other uVcc with CS_BAD_VCC.
constexpr UCHAR kCardVcc = 50;  // a 5 V card

// A window reserved by CardRequestWindow; area stays null until CardMapWindow, and size bounds
// what may be mapped.
struct Window {
  uintptr_t client;
  DWORD size;
  std::unique_ptr<BYTE[]> area;  // host addresses of the mapped card bytes
  // Count of card registers mapped; area holds mappedSize * stride bytes.
  DWORD mappedSize = 0;
  DWORD firstRegister = 0;  // card register of the first mapped byte
};

// At most one hook exists at a time, whichever client set it.
struct InterruptHook {
  uintptr_t client;
  CARD_ISR isr;
  DWORD_PTR context;
};

// The simulated socket and everything card services hold for their clients.
struct Services {
  // Guards every field but thread, which locks itself; callbacks and the ISR run on that thread,
  // never under this lock.
  std::mutex lock;
  CARD_SOCKET_HANDLE socket{};
  // Host bytes between consecutive registers in a mapped area; Insert keeps it at least 1.
  DWORD stride = 1;
  std::unique_ptr<CardModel> card;
  // Clients and windows draw from the same counter, so no value is both a client and a window
  // handle.
  uintptr_t nextHandle = 1;  // handles are never reused, so a stale one is refused
  std::map<uintptr_t, std::pair<CLIENT_CALLBACK, DWORD_PTR>> clients;
  std::map<uintptr_t, Window> windows;
  std::optional<InterruptHook> hook;
  std::optional<uintptr_t> configuredBy;
  // Points into the current card's table, so it is cleared wherever that card is replaced or
  // removed.
  const PARSED_CFTABLE* configuration = nullptr;
  // Without CFG_ATTR_IRQ_STEERING in the configuration, writes that raise the interrupt reach no
  // ISR.
  bool steering = false;
  // Set by FailCall and cleared only by Reset; a fault overrides every argument error of its call.
  std::map<card::Call, STATUS> faults;
  card::Snapshot record;
  ServiceThread thread;

  // Starts from default settings, so a card sits in the socket unless the endpoint setting is
  // "none".
  Services() { Insert(card::Settings{}); }

  void Insert(const card::Settings& settings) {
    // An empty endpoint falls back to CE_CARD from the environment; the setting "none" leaves the
    // socket empty.
    const std::string setting = settings.endpoint.empty() ? EndpointSettingFromEnvironment("CE_CARD") : settings.endpoint;
    card = setting == "none" ? nullptr : std::make_unique<CardModel>(settings.table, OpenEndpoint(setting));
    socket = settings.socket;
    // A stride of 0 becomes 1, keeping RegisterAt's division and remainder defined.
    stride = std::max<DWORD>(settings.stride, 1);
  }

  STATUS Fault(card::Call call) const {
    const auto fault = faults.find(call);
    return fault == faults.end() ? CS_SUCCESS : fault->second;
  }

  // Only the socket and function numbers are compared.
  bool Known(CARD_SOCKET_HANDLE s) const { return s.uSocket == socket.uSocket && s.uFunction == socket.uFunction; }

  // The common checks of a call about a socket; CS_SUCCESS when it may go on.
  STATUS CheckSocket(CARD_SOCKET_HANDLE s) const {
    if (!Known(s)) return CS_BAD_SOCKET;
    return card ? CS_SUCCESS : CS_NO_CARD;
  }

  // Callback and data are copied under the lock, so the queued job still works after the client's
  // entry is erased; the caller must name a registered client, since at() throws otherwise.
  void Post(uintptr_t client, CARD_EVENT event) {
    const CLIENT_CALLBACK callback = clients.at(client).first;
    const DWORD_PTR data = clients.at(client).second;
    thread.Post(client, [callback, data, event, s = socket] {
      CARD_EVENT_PARMS parms{data};
      callback(event, s, &parms);
    });
  }

  void RaiseInterrupt() {
    if (!hook || !steering) return;
    // The ISR runs on the service thread with a copy of the hook taken now.
    thread.Post(hook->client, [h = *hook] { h.isr(h.context); });
  }

  // The card register a host address reaches, if any.
  std::optional<DWORD> RegisterAt(PUCHAR port) const {
    const auto address = reinterpret_cast<uintptr_t>(port);
    for (const auto& [handle, window] : windows) {
      if (!window.area) continue;
      const auto first = reinterpret_cast<uintptr_t>(window.area.get());
      if (address < first) continue;
      const uintptr_t offset = address - first;
      if (offset / stride < window.mappedSize && offset % stride == 0) return window.firstRegister + offset / stride;
    }
    return std::nullopt;
  }

  // Called under the lock. When the client held the configuration, the card is also powered off,
  // so the next client finds it as after a reset.
  void Release(uintptr_t client) {
    clients.erase(client);
    std::erase_if(windows, [&](const auto& entry) { return entry.second.client == client; });
    if (hook && hook->client == client) hook.reset();
    if (configuredBy == client) {
      configuredBy.reset();
      configuration = nullptr;
      if (card) card->PowerOff();
    }
  }
};

// Never destroyed: the card-services thread and late callers may outlive static objects.
Services& TheServices() {
  static Services* services = new Services;
  return *services;
}

// Handles are counter values dressed as pointers and are never dereferenced.
template <class T>
T* HandleOf(uintptr_t value) {
  return reinterpret_cast<T*>(value);
}

uintptr_t ValueOf(const void* handle) {
  return reinterpret_cast<uintptr_t>(handle);
}

}  // namespace

// None while the socket is empty, after Pull or with the endpoint "none".
std::optional<CARD_SOCKET_HANDLE> OccupiedSocket() {
  Services& s = TheServices();
  std::lock_guard guard(s.lock);
  if (!s.card) return std::nullopt;
  return s.socket;
}

}  // namespace ce::cards

using ce::cards::TheServices;
using ce::card::Call;

// On failure, answers null with the status as last error. With a card present, the insertion event
// is queued at once, so the client hears of it on the service thread.
CARD_CLIENT_HANDLE CardRegisterClient(CLIENT_CALLBACK callback, const CARD_REGISTER_PARMS* parms) {
  auto& s = TheServices();
  std::lock_guard guard(s.lock);
  STATUS status = s.Fault(Call::RegisterClient);
  if (status == CS_SUCCESS && (!callback || !parms)) status = CS_BAD_ARGS;
  if (status != CS_SUCCESS) {
    SetLastError(status);
    return nullptr;
  }
  const uintptr_t client = s.nextHandle++;
  s.clients[client] = {callback, parms->uClientData};
  s.record.registration = *parms;
  if (s.card) s.Post(client, CARD_INSERTION_EVENT);
  return ce::cards::HandleOf<CardClient__>(client);
}

STATUS CardDeregisterClient(CARD_CLIENT_HANDLE handle) {
  auto& s = TheServices();
  const uintptr_t client = ce::cards::ValueOf(handle);
  {
    std::lock_guard guard(s.lock);
    if (const STATUS status = s.Fault(Call::DeregisterClient)) return status;
    if (!s.clients.contains(client)) return CS_BAD_HANDLE;
    // Forget runs after the lock is let go: it waits for a running callback of this client, and
    // that callback may itself call card services and take the lock.
    s.Release(client);
  }
  s.thread.Forget(client);
  return CS_SUCCESS;
}

// With *count 8 and a table of 3 entries, 3 are copied and *count becomes 3; with *count 0 nothing
// is copied. CheckSocket has already ensured that card is set.
STATUS CardGetParsedTuple(CARD_SOCKET_HANDLE socket, UCHAR tupleCode, PVOID buffer, PUINT count) {
  auto& s = TheServices();
  std::lock_guard guard(s.lock);
  if (const STATUS status = s.Fault(Call::GetParsedTuple)) return status;
  if (const STATUS status = s.CheckSocket(socket)) return status;
  if (!buffer || !count) return CS_BAD_ARGS;
  if (tupleCode != CISTPL_CFTABLE_ENTRY) return CS_BAD_TUPLE;
  const auto& table = s.card->Table();
  const size_t filled = std::min<size_t>(*count, table.size());
  std::copy_n(table.begin(), filled, static_cast<PARSED_CFTABLE*>(buffer));
  *count = static_cast<UINT>(filled);
  return CS_SUCCESS;
}

STATUS CardRequestConfiguration(CARD_CLIENT_HANDLE handle, const CARD_CONFIG_INFO* config) {
  auto& s = TheServices();
  const uintptr_t client = ce::cards::ValueOf(handle);
  std::lock_guard guard(s.lock);
  if (const STATUS status = s.Fault(Call::RequestConfiguration)) return status;
  if (!s.clients.contains(client)) return CS_BAD_HANDLE;
  if (!config) return CS_BAD_ARGS;
  if (const STATUS status = s.CheckSocket(config->hSocket)) return status;
  // Only one configuration at a time, even when asked again by the client that holds it.
  if (s.configuredBy) return CS_IN_USE;
  if (config->fInterfaceType != CFG_IFACE_MEMORY_IO) return CS_BAD_ATTRIBUTE;
  if (config->uVcc != ce::cards::kCardVcc) return CS_BAD_VCC;
  const auto& table = s.card->Table();
  // uConfigReg is matched against ConfigIndex of the card's table entries.
  const auto entry = std::find_if(table.begin(), table.end(),
                                  [&](const PARSED_CFTABLE& e) { return e.ConfigIndex == config->uConfigReg; });
  if (entry == table.end()) return CS_BAD_INDEX;
  s.configuredBy = client;
  s.configuration = &*entry;
  s.steering = (config->fAttributes & CFG_ATTR_IRQ_STEERING) != 0;
  s.record.configuration = *config;
  return CS_SUCCESS;
}

CARD_WINDOW_HANDLE CardRequestWindow(CARD_CLIENT_HANDLE handle, const CARD_WINDOW_PARMS* parms) {
  auto& s = TheServices();
  const uintptr_t client = ce::cards::ValueOf(handle);
  std::lock_guard guard(s.lock);
  STATUS status = s.Fault(Call::RequestWindow);
  if (status == CS_SUCCESS && !s.clients.contains(client)) status = CS_BAD_HANDLE;
  if (status == CS_SUCCESS && !parms) status = CS_BAD_ARGS;
  if (status == CS_SUCCESS) status = s.CheckSocket(parms->hSocket);
  if (status == CS_SUCCESS && !(parms->fAttributes & WIN_ATTR_IO_SPACE)) status = CS_BAD_ATTRIBUTE;
  if (status == CS_SUCCESS && parms->uWindowSize == 0) status = CS_BAD_SIZE;
  if (status != CS_SUCCESS) {
    SetLastError(status);
    return nullptr;
  }
  // The window only reserves a size; no register is reachable before CardMapWindow.
  const uintptr_t window = s.nextHandle++;
  s.windows[window] = ce::cards::Window{client, parms->uWindowSize, nullptr};
  s.record.window = *parms;
  return ce::cards::HandleOf<CardWindow__>(window);
}

PUCHAR CardMapWindow(CARD_WINDOW_HANDLE handle, DWORD cardAddress, DWORD size, PUINT stride) {
  auto& s = TheServices();
  std::lock_guard guard(s.lock);
  const auto found = s.windows.find(ce::cards::ValueOf(handle));
  STATUS status = s.Fault(Call::MapWindow);
  if (status == CS_SUCCESS && found == s.windows.end()) status = CS_BAD_HANDLE;
  if (status == CS_SUCCESS && !stride) status = CS_BAD_ARGS;
  // found is looked up before the fault check but used only once status is still CS_SUCCESS.
  if (status == CS_SUCCESS && (size == 0 || size > found->second.size)) status = CS_BAD_SIZE;
  if (status == CS_SUCCESS && !s.card) status = CS_NO_CARD;
  // The card decodes its registers only in the first I/O range of the configuration in force.
  const PARSED_CFTABLE* entry = s.configuration;
  // IOLength[0] is counted as the last offset: with IOBase[0] 0x300 and IOLength[0] 1, address
  // 0x300 with size 2 fits, but size 3 reaches 0x303 and fails. The 64-bit sums keep large values
  // from wrapping.
  if (status == CS_SUCCESS &&
      (!entry || entry->NumIORanges == 0 || cardAddress < entry->IOBase[0] ||
       uint64_t{cardAddress} + size > uint64_t{entry->IOBase[0]} + entry->IOLength[0] + 1)) {
    status = CS_BAD_BASE;
  }
  if (status != CS_SUCCESS) {
    SetLastError(status);
    return nullptr;
  }
  ce::cards::Window& window = found->second;
  // Each map allocates a fresh zeroed area; port calls use only its addresses.
  window.area = std::make_unique<BYTE[]>(size_t{size} * s.stride);
  window.mappedSize = size;
  // Mapping from 0x301 in a range based at 0x300 makes the first mapped byte register 1.
  window.firstRegister = cardAddress - entry->IOBase[0];
  s.record.mappedBase = cardAddress;
  s.record.mappedSize = size;
  *stride = s.stride;
  return window.area.get();
}

STATUS CardRequestIRQ(CARD_CLIENT_HANDLE handle, CARD_SOCKET_HANDLE socket, CARD_ISR isr, DWORD_PTR context) {
  auto& s = TheServices();
  const uintptr_t client = ce::cards::ValueOf(handle);
  std::lock_guard guard(s.lock);
  if (const STATUS status = s.Fault(Call::RequestIRQ)) return status;
  if (!s.clients.contains(client)) return CS_BAD_HANDLE;
  if (!isr) return CS_BAD_ARGS;
  if (const STATUS status = s.CheckSocket(socket)) return status;
  // One hook for the socket, whatever client asks.
  if (s.hook) return CS_IN_USE;
  s.hook = ce::cards::InterruptHook{client, isr, context};
  return CS_SUCCESS;
}

UCHAR READ_PORT_UCHAR(PUCHAR port) {
  auto& s = TheServices();
  std::lock_guard guard(s.lock);
  const auto reg = s.RegisterAt(port);
  // 0xFF outside any mapped window or with the socket empty, as for a register that does not
  // answer.
  return reg && s.card ? s.card->Read(*reg) : 0xFF;
}

void WRITE_PORT_UCHAR(PUCHAR port, UCHAR value) {
  auto& s = TheServices();
  std::lock_guard guard(s.lock);
  const auto reg = s.RegisterAt(port);
  // The interrupt follows only a write the card reports as raising it, and only when steering and
  // a hook exist.
  if (reg && s.card && s.card->Write(*reg, value)) s.RaiseInterrupt();
}

namespace ce::card {

// nextHandle is kept, so handles from before the reset stay refused. ForgetAll runs after the lock
// is let go, for the same reason as in CardDeregisterClient.
void Reset(const Settings& settings) {
  auto& s = TheServices();
  {
    std::lock_guard guard(s.lock);
    s.clients.clear();
    s.windows.clear();
    s.hook.reset();
    s.configuredBy.reset();
    s.configuration = nullptr;
    s.faults.clear();
    s.record = {};
    s.Insert(settings);
  }
  s.thread.ForgetAll();
}

// Clients stay registered and each is told of the removal; mapped windows remain, but their ports
// read 0xFF until a card returns.
void Pull() {
  auto& s = TheServices();
  std::lock_guard guard(s.lock);
  if (!s.card) return;
  s.card.reset();
  s.configuration = nullptr;
  for (const auto& [client, callback] : s.clients) s.Post(client, CARD_REMOVAL_EVENT);
}

void FailCall(Call call, STATUS status) {
  auto& s = TheServices();
  std::lock_guard guard(s.lock);
  s.faults[call] = status;
}

// Applies to the present card only; the card a later Reset inserts starts without it.
void IgnoreCommand(BYTE command) {
  auto& s = TheServices();
  std::lock_guard guard(s.lock);
  if (s.card) s.card->IgnoreCommand(command);
}

void ForceStatusBits(BYTE bits) {
  auto& s = TheServices();
  std::lock_guard guard(s.lock);
  if (s.card) s.card->ForceStatusBits(bits);
}

std::vector<Access> Accesses() {
  auto& s = TheServices();
  std::lock_guard guard(s.lock);
  return s.card ? s.card->Accesses() : std::vector<Access>{};
}

void ClearAccesses() {
  auto& s = TheServices();
  std::lock_guard guard(s.lock);
  if (s.card) s.card->ClearAccesses();
}

// The kept parameters plus counts and flags read live under the lock.
Snapshot Inspect() {
  auto& s = TheServices();
  std::lock_guard guard(s.lock);
  Snapshot snapshot = s.record;
  snapshot.clients = static_cast<int>(s.clients.size());
  snapshot.configured = s.configuredBy.has_value();
  snapshot.irqHooked = s.hook.has_value();
  snapshot.passThrough = s.card && s.card->PassThrough();
  snapshot.overruns = s.card ? s.card->Overruns() : 0;
  return snapshot;
}

}  // namespace ce::card
