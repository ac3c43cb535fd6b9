#include "cards/device_manager.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cards/card_services.h"
#include "cards/driver_imports.h"
#include "cards/service_thread.h"
#include "ce/cardservices.h"
#include "ce/files.h"
#include "ce/messages.h"
#include "ce/registry.h"
#include "ce/text.h"
#include "ce/threads.h"
#include "core/environment.h"
#include "text/case_fold.h"

namespace ce::cards {
namespace {

// The one stream driver there is: the sound card's, as "TGX1:".
constexpr std::u16string_view kDeviceName = u"tgx1:";
constexpr char16_t kDeviceText[] = u"TGX1:";
constexpr const char* kLibrary = "tonecard.so";
constexpr const char* kLockFile = "/TGX1.lock";

struct Entries {
  StreamInit* init;
  StreamDeinit* deinit;
  StreamOpen* open;
  StreamClose* close;
  StreamRead* read;
  StreamWrite* write;
  StreamSeek* seek;
};

// The device manager's thread: drivers are started (Init) and released (Deinit) there, as on
// the device, never on the thread of the program that opens or closes their device.
ServiceThread& ManagerThread() {
  static auto* thread = new ServiceThread;
  return *thread;
}

// A driver bound to the card; unbound and unloaded, on the manager's thread, when its last
// user lets it go.
class LoadedDriver {
 public:
  LoadedDriver(void* library, const Entries& entries, DWORD_PTR device, std::u16string activeKey)
      : library_(library), entries_(entries), device_(device), activeKey_(std::move(activeKey)) {}
  ~LoadedDriver() {
    ManagerThread().Call(0, [this] {
      entries_.deinit(device_);
      RegDeleteKeyW(HKEY_LOCAL_MACHINE, activeKey_.c_str());
      dlclose(library_);
    });
  }
  LoadedDriver(const LoadedDriver&) = delete;
  LoadedDriver& operator=(const LoadedDriver&) = delete;

  const Entries& entries() const { return entries_; }
  DWORD_PTR device() const { return device_; }

 private:
  void* library_;
  Entries entries_;
  DWORD_PTR device_;
  std::u16string activeKey_;
};

// An open handle of the device: the driver's open handle and the host-wide lock that keeps
// other programs from opening the device meanwhile.
class DeviceFile : public files::Stream {
 public:
  DeviceFile(std::shared_ptr<LoadedDriver> driver, DWORD_PTR open, int lock)
      : driver_(std::move(driver)), open_(open), lock_(lock) {}
  ~DeviceFile() override {
    driver_->entries().close(open_);
    close(lock_);
  }
  DeviceFile(const DeviceFile&) = delete;
  DeviceFile& operator=(const DeviceFile&) = delete;

  // A write the driver did not pass on whole (the card has gone) fails.
  DWORD Write(const void* bytes, DWORD count, DWORD& done) override {
    done = driver_->entries().write(open_, bytes, count);
    return done == count ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
  }
  DWORD Read(void* buffer, DWORD count, DWORD& done) override {
    done = driver_->entries().read(open_, buffer, count);
    return ERROR_SUCCESS;
  }
  DWORD Seek(int64_t distance, DWORD method, uint64_t& position) override {
    position = driver_->entries().seek(open_, static_cast<LONG>(distance), method);
    return ERROR_SUCCESS;
  }

 private:
  std::shared_ptr<LoadedDriver> driver_;
  DWORD_PTR open_;
  int lock_;
};

struct Manager {
  std::mutex lock;
  std::shared_ptr<LoadedDriver> driver;
  bool starting = false;  // the manager's thread is loading and starting the driver
  bool failed = false;  // a load failed; not tried again until the next unload
  std::condition_variable started;
  std::vector<DWORD> waiting;  // threads waiting for the start-up, once per wait
};

// Never destroyed: unloading is the program's explicit step, not a side effect of exit.
Manager& TheManager() {
  static auto* manager = new Manager;
  return *manager;
}

// CE_DRIVER_PATH's folder when it is set, else the running program's own folder when the
// driver stands there (as in the build), else where an install puts drivers beside its
// programs' folder.
std::string DriverFile() {
  if (const char* folder = Setting("CE_DRIVER_PATH")) return std::string(folder) + "/" + kLibrary;
  std::error_code error;
  const std::filesystem::path programFolder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  const std::filesystem::path beside = programFolder / kLibrary;
  if (std::filesystem::exists(beside, error)) return beside.string();
  return (programFolder / "../lib/melodeck" / kLibrary).string();
}

// The driver takes its calls from the program, which must export them (-rdynamic).
bool ProgramExportsImports() {
  for (const void* call : DriverImports()) {
    Dl_info symbol;
    if (!dladdr(call, &symbol) || symbol.dli_saddr != call) return false;
  }
  return true;
}

template <class Entry>
bool Bind(void* library, const char* name, Entry*& entry) {
  entry = reinterpret_cast<Entry*>(dlsym(library, name));
  return entry != nullptr;
}

bool BindEntries(void* library, Entries& e) {
  return Bind(library, "TGX_Init", e.init) && Bind(library, "TGX_Deinit", e.deinit) &&
         Bind(library, "TGX_Open", e.open) && Bind(library, "TGX_Close", e.close) &&
         Bind(library, "TGX_Read", e.read) && Bind(library, "TGX_Write", e.write) &&
         Bind(library, "TGX_Seek", e.seek);
}

// The driver's active key: its device name and the card's socket ("Sckt": socket number,
// function number). One key per program, since each program binds the card on its own.
std::u16string WriteActiveKey(CARD_SOCKET_HANDLE socket) {
  std::u16string path = u"Drivers\\Active\\" + Utf16FromUtf8(std::to_string(getpid()));
  HKEY key;
  DWORD disposition;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, &key, &disposition) != ERROR_SUCCESS) {
    return {};
  }
  const BYTE sckt[2] = {socket.uSocket, socket.uFunction};
  const bool written =
      RegSetValueExW(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(kDeviceText), sizeof kDeviceText) ==
          ERROR_SUCCESS &&
      RegSetValueExW(key, u"Sckt", 0, REG_BINARY, sckt, sizeof sckt) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (written) return path;
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
  return {};
}

std::shared_ptr<LoadedDriver> Load() {
  const auto socket = OccupiedSocket();
  if (!socket || !ProgramExportsImports()) return nullptr;
  void* library = dlopen(DriverFile().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  Entries entries{};
  std::u16string activeKey;
  if (BindEntries(library, entries)) activeKey = WriteActiveKey(*socket);
  const DWORD_PTR device = activeKey.empty() ? 0 : entries.init(activeKey.c_str());
  if (!device) {
    if (!activeKey.empty()) RegDeleteKeyW(HKEY_LOCAL_MACHINE, activeKey.c_str());
    dlclose(library);
    return nullptr;
  }
  return std::make_shared<LoadedDriver>(library, entries, device, std::move(activeKey));
}

// The device is open in at most one program: an exclusive lock on a file in the state
// folder, which the host also lets go when the holder dies. Answers the descriptor or -1.
int TakeHostLock() {
  const int file = open((StateFolder() + kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (file < 0) return -1;
  if (flock(file, LOCK_EX | LOCK_NB) == 0) return file;
  close(file);
  return -1;
}

// Runs on the manager's thread; wakes every opener that waits for it.
void StartDriver() {
  std::shared_ptr<LoadedDriver> driver = Load();
  Manager& manager = TheManager();
  std::vector<DWORD> waiting;
  {
    std::lock_guard guard(manager.lock);
    manager.driver = std::move(driver);
    manager.failed = !manager.driver;
    manager.starting = false;
    waiting = manager.waiting;
  }
  manager.started.notify_all();
  for (const DWORD thread : waiting) PostThreadMessageW(thread, WM_NULL, 0, 0);
}

// Waits while the driver starts, holding no lock. The thread goes on taking its messages,
// so its windows paint and answer meanwhile (a message box of the start-up may take long);
// an open made from one of them waits for the same start-up. Once WM_QUIT comes it waits
// without them and leaves the quit to its own loop.
void WaitForStartup(Manager& manager) {
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for the wake-up
  const DWORD self = GetCurrentThreadId();
  std::unique_lock guard(manager.lock);
  manager.waiting.push_back(self);
  std::optional<int> quit;
  while (manager.starting) {
    if (quit) {
      manager.started.wait(guard);
      continue;
    }
    guard.unlock();
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) quit = static_cast<int>(message.wParam);
    if (got > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    guard.lock();
  }
  manager.waiting.erase(std::find(manager.waiting.begin(), manager.waiting.end(), self));
  guard.unlock();
  if (quit) PostQuitMessage(*quit);
}

// The loaded driver, started first on the manager's thread when it is not; none when it
// could not be.
std::shared_ptr<LoadedDriver> StartedDriver() {
  Manager& manager = TheManager();
  {
    std::lock_guard guard(manager.lock);
    if (!manager.driver && !manager.failed && !manager.starting) {
      manager.starting = true;
      ManagerThread().Post(0, StartDriver);
    }
    if (!manager.starting) return manager.driver;
  }
  WaitForStartup(manager);
  std::lock_guard guard(manager.lock);
  return manager.driver;
}

}  // namespace

bool IsStreamDeviceName(std::u16string_view name) {
  return text::FoldCase(name) == kDeviceName;
}

DWORD OpenStreamDevice(std::u16string_view name, DWORD access, std::shared_ptr<files::Stream>& device) {
  if (!IsStreamDeviceName(name)) return ERROR_DEVICE_NOT_AVAILABLE;
  std::shared_ptr<LoadedDriver> driver = StartedDriver();
  if (!driver) return ERROR_DEVICE_NOT_AVAILABLE;
  const DWORD_PTR open = driver->entries().open(driver->device(), access, 0);
  if (!open) return ERROR_SHARING_VIOLATION;
  const int lock = TakeHostLock();
  if (lock < 0) {
    driver->entries().close(open);
    return ERROR_SHARING_VIOLATION;
  }
  device = std::make_shared<DeviceFile>(std::move(driver), open, lock);
  return ERROR_SUCCESS;
}

}  // namespace ce::cards

namespace ce {

void UnloadStreamDrivers() {
  cards::Manager& manager = cards::TheManager();
  std::shared_ptr<cards::LoadedDriver> driver;
  {
    std::lock_guard guard(manager.lock);
    driver = std::move(manager.driver);
    manager.failed = false;
  }
  // Leaving here unbinds the driver, outside the lock, unless an open handle still holds it.
}

}  // namespace ce
