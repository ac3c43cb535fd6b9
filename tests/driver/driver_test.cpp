// tonecard's entry points, loaded as the device manager loads them, against the simulated
// card: binding and its failures, the start-up handshakes, the register protocol of writes.
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "card_fixture.h"
#include "cards/driver_imports.h"

namespace {

using namespace std::chrono_literals;
using ce::card::Access;
using ce::card::Call;

constexpr char16_t kActiveKey[] = u"Drivers\\Active\\DriverTest";

struct Driver {
  ce::StreamInit* init;
  ce::StreamDeinit* deinit;
  ce::StreamOpen* open;
  ce::StreamClose* close;
  ce::StreamRead* read;
  ce::StreamWrite* write;
  ce::StreamSeek* seek;
  ce::StreamIOControl* ioControl;
  ce::StreamPower* powerUp;
  ce::StreamPower* powerDown;
};

template <class Entry>
Entry* Find(void* library, const char* name) {
  auto* entry = reinterpret_cast<Entry*>(dlsym(library, name));
  if (!entry) ADD_FAILURE() << "tonecard.so does not export " << name;
  return entry;
}

const Driver& TheDriver() {
  static const Driver driver = [] {
    ce::cards::DriverImports();  // links into this program the calls the driver takes from it
    void* library = dlopen(TONECARD_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      ADD_FAILURE() << dlerror();
      std::abort();
    }
    return Driver{Find<ce::StreamInit>(library, "TGX_Init"),       Find<ce::StreamDeinit>(library, "TGX_Deinit"),
                  Find<ce::StreamOpen>(library, "TGX_Open"),       Find<ce::StreamClose>(library, "TGX_Close"),
                  Find<ce::StreamRead>(library, "TGX_Read"),       Find<ce::StreamWrite>(library, "TGX_Write"),
                  Find<ce::StreamSeek>(library, "TGX_Seek"),       Find<ce::StreamIOControl>(library, "TGX_IOControl"),
                  Find<ce::StreamPower>(library, "TGX_PowerUp"),   Find<ce::StreamPower>(library, "TGX_PowerDown")};
  }();
  return driver;
}

// Writes the active key; without `sckt` the key has no "Sckt" value.
void WriteActiveKey(const std::vector<BYTE>* sckt) {
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kActiveKey);
  HKEY key;
  DWORD disposition;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kActiveKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  if (sckt) RegSetValueExW(key, u"Sckt", 0, REG_BINARY, sckt->data(), static_cast<DWORD>(sckt->size()));
  RegCloseKey(key);
}

// Runs `call` on a thread while the virtual clock races ahead, so that timed waits in it
// run out at once.
template <class Call>
auto WithClockRacing(Call call) {
  ce::UseVirtualClock(0);
  std::atomic<bool> done = false;
  decltype(call()) result{};
  std::thread worker([&] {
    result = call();
    done = true;
  });
  while (!done) {
    ce::AdvanceVirtualClock(100);
    std::this_thread::sleep_for(1ms);
  }
  worker.join();
  ce::UseRealClock();
  return result;
}

std::vector<BYTE> DataWrites(const std::vector<Access>& accesses) {
  std::vector<BYTE> bytes;
  for (const Access& a : accesses) {
    if (a.write && a.reg == 0) bytes.push_back(a.value);
  }
  return bytes;
}

std::u16string Hex(DWORD_PTR value) {
  std::ostringstream text;
  text << std::hex << value;
  return ce::Utf16FromUtf8(text.str());
}

constexpr char16_t kNoAnswer[] =
    u"応答がありません。初期メッセージ（１）送信中にタイムアウトしました\n"
    u"再認識を試行するには電源断の状態で抜カード後、電源を再投入、またはリセットボタンを押してください";
constexpr char16_t kNotRecognised[] = u"デバイスの初期化ができませんでした。デバイスは認識されません";

class DriverTest : public cardtest::CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    const std::vector<BYTE> sckt = {0, 0};
    WriteActiveKey(&sckt);
  }
  void TearDown() override {
    if (device_) {
      EXPECT_EQ(driver_.deinit(device_), TRUE);
    }
    CardTest::TearDown();
  }
  // Binds the driver; the test's device unless it failed.
  DWORD_PTR Init() {
    device_ = driver_.init(kActiveKey);
    return device_;
  }

  const Driver& driver_ = TheDriver();
  DWORD_PTR device_ = 0;
};

TEST_F(DriverTest, InitBindsTheCardAndBringsItUp) {
  ASSERT_NE(Init(), 0u);
  EXPECT_TRUE(boxes_.Texts().empty());

  const ce::card::Snapshot card = ce::card::Inspect();
  EXPECT_EQ(card.clients, 1);
  EXPECT_EQ(card.registration.fAttributes, 0x001C);
  EXPECT_EQ(card.registration.fEventMask, 0xFFFF);
  EXPECT_EQ(card.registration.uClientData, device_);
  const CARD_CONFIG_INFO& c = card.configuration;
  EXPECT_EQ(c.fAttributes, 0x0102);
  EXPECT_EQ(c.fInterfaceType, 2);
  EXPECT_EQ(c.uVcc, 50);
  EXPECT_EQ(c.uVpp1 | c.uVpp2 | c.uStatusReg | c.uPinReg | c.uCopyReg | c.uExtendedStatus, 0);
  EXPECT_EQ(c.fRegisters, 3);
  EXPECT_EQ(c.uConfigReg, 0x22);  // the default card's entry with 16 bytes of I/O
  EXPECT_EQ(card.window.fAttributes, WIN_ATTR_IO_SPACE);
  EXPECT_EQ(card.window.uWindowSize, 16u);
  EXPECT_EQ(card.window.fAccessSpeed, 0x80);
  EXPECT_EQ(card.mappedBase, 0x330u);
  EXPECT_EQ(card.mappedSize, 16u);
  EXPECT_TRUE(card.irqHooked);
  EXPECT_TRUE(card.passThrough);

  // The control sequence without polling, then each command answered by the interrupt,
  // whose callback takes the reply byte before the next command goes out.
  const std::vector<Access> expected = {
      {true, 0, 0xFE},  {true, 1, 0x80},  {true, 2, 0x80},  {true, 3, 0x00},  {true, 4, 0x00},
      {true, 5, 0x01},  {true, 6, 0xCC},  {true, 7, 0x80},  {true, 8, 0x03},  {true, 9, 0x08},
      {true, 10, 0x01}, {true, 11, 0x01}, {true, 12, 0x22}, {true, 8, 0x02},  {true, 9, 0x01},
      {true, 8, 0x03},  {true, 9, 0x01},  {true, 1, 0xFF},  {false, 0, 0xFE}, {true, 1, 0x3F},
      {false, 0, 0xFE}};
  EXPECT_EQ(ce::card::Accesses(), expected);
}

TEST_F(DriverTest, RegistersFollowTheMappedStride) {
  ce::card::Settings settings;
  settings.stride = 4;
  ResetCard(settings);
  ASSERT_NE(Init(), 0u);
  EXPECT_TRUE(ce::card::Inspect().passThrough);
  ASSERT_EQ(ce::card::Accesses().size(), 21u);
  EXPECT_EQ(ce::card::Accesses()[12], (Access{true, 12, 0x22}));
}

TEST_F(DriverTest, SocketComesFromTheScktValue) {
  ce::card::Settings settings;
  settings.socket = {1, 0};
  ResetCard(settings);
  const std::vector<BYTE> sckt = {1, 0};
  WriteActiveKey(&sckt);
  ASSERT_NE(Init(), 0u);
  const CARD_SOCKET_HANDLE socket = ce::card::Inspect().configuration.hSocket;
  EXPECT_EQ(socket.uSocket, 1);
  EXPECT_EQ(socket.uFunction, 0);
}

TEST_F(DriverTest, MissingSocketValueFailsBeforeRegistering) {
  WriteActiveKey(nullptr);
  EXPECT_EQ(Init(), 0u);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kActiveKey);
  EXPECT_EQ(Init(), 0u);
  const std::u16string text = u"カードソケットのハンドル取得に失敗しました";
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::u16string>{text, text}));
  EXPECT_EQ(ce::card::Inspect().registration.fAttributes, 0);  // never registered
}

// The first entry whose first I/O range holds all 13 registers is chosen; its range length
// is the window's size.
TEST_F(DriverTest, ChoosesTheFirstEntryWithRoomForEveryRegister) {
  struct Case {
    const char* name;
    std::vector<DWORD> lengthFields;
    DWORD window;  // 0: no entry fits
  };
  const Case cases[] = {
      {"4 and 16 bytes", {3, 15}, 16},
      {"8 bytes are too few", {7, 15}, 16},
      {"13 bytes are enough", {12, 15}, 13},
      {"12 bytes only", {11}, 0},
      {"all-ones length field", {0xFFFFFFFF, 15}, 16},
      {"all-ones only", {0xFFFFFFFF}, 0},
      {"empty table", {}, 0},
      {"fit only after the tenth entry", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 15}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PARSED_CFTABLE> table;
    for (DWORD length : c.lengthFields) {
      const auto index = static_cast<UCHAR>(table.size() + 1);
      table.push_back({index, 1, {length}, {0x300 + 0x20u * index}});
    }
    ce::card::Settings settings;
    settings.table = table;
    ResetCard(settings);
    const DWORD_PTR device = Init();
    const ce::card::Snapshot card = ce::card::Inspect();
    if (c.window == 0) {
      EXPECT_EQ(device, 0u);
      EXPECT_EQ(card.clients, 0);
    } else {
      ASSERT_NE(device, 0u);
      EXPECT_EQ(card.window.uWindowSize, c.window);
      EXPECT_EQ(card.mappedSize, c.window);
      EXPECT_EQ(card.mappedBase, 0x300 + 0x20u * card.configuration.uConfigReg);
      EXPECT_EQ(table[card.configuration.uConfigReg - 1].IOLength[0] + 1, c.window);
      EXPECT_EQ(driver_.deinit(device_), TRUE);
      device_ = 0;
    }
  }
  EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(DriverTest, FailingCardCallIsReportedWithItsCode) {
  struct Case {
    Call call;
    STATUS status;
    std::u16string text;
  };
  const Case cases[] = {
      {Call::RegisterClient, 1234, u"システムへの確保に失敗しました(1234)"},
      {Call::GetParsedTuple, 7, u"CardGetParsedTuple関数に失敗しました(7)"},
      {Call::RequestConfiguration, 0xFFFFFFFE, u"CardRequestConfiguration関数に失敗しました(-2)"},
      {Call::RequestWindow, 12, u"CardRequestWindow関数に失敗しました(12)"},
      {Call::MapWindow, 13, u"CardMapWindow関数に失敗しました(13)"},
      {Call::RequestIRQ, 14, u"CardRequestIRQ関数に失敗しました(14)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    ResetCard();
    ce::card::FailCall(c.call, c.status);
    EXPECT_EQ(Init(), 0u);
    EXPECT_EQ(boxes_.Texts().back(), c.text);
    EXPECT_EQ(ce::card::Inspect().clients, 0);
  }
  EXPECT_EQ(boxes_.Texts().size(), std::size(cases));
}

// Each unanswered command times out with the same message; a start-up that was not
// answered fails Init and leaves nothing registered.
TEST_F(DriverTest, UnansweredStartUpCommandFailsInit) {
  struct Case {
    std::vector<BYTE> ignored;
    std::vector<std::u16string> texts;
  };
  const Case cases[] = {
      {{0xFF}, {kNoAnswer, kNotRecognised}},
      {{0x3F}, {kNoAnswer, kNotRecognised}},
      {{0xFF, 0x3F}, {kNoAnswer, kNoAnswer, kNotRecognised}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ignored.size() == 2 ? "both" : c.ignored[0] == 0xFF ? "reset" : "pass-through");
    ResetCard();
    for (BYTE command : c.ignored) ce::card::IgnoreCommand(command);
    const size_t before = boxes_.Texts().size();
    EXPECT_EQ(WithClockRacing([&] { return Init(); }), 0u);
    const std::vector<std::u16string> texts = boxes_.Texts();
    EXPECT_EQ(std::vector(texts.begin() + static_cast<ptrdiff_t>(before), texts.end()), c.texts);
    EXPECT_EQ(ce::card::Inspect().clients, 0);
  }
}

TEST_F(DriverTest, DeinitReleasesTheCardAndReportsAFailedRelease) {
  ASSERT_NE(Init(), 0u);
  EXPECT_EQ(driver_.deinit(std::exchange(device_, 0)), TRUE);
  EXPECT_EQ(ce::card::Inspect().clients, 0);
  EXPECT_FALSE(ce::card::Inspect().configured);

  ASSERT_NE(Init(), 0u);
  ce::card::FailCall(Call::DeregisterClient, 0xFFFFFFF7);
  EXPECT_EQ(driver_.deinit(std::exchange(device_, 0)), TRUE);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{u"デバイスの解放に失敗しました(-9)"});
}

TEST_F(DriverTest, OneOpenAtATime) {
  ASSERT_NE(Init(), 0u);
  EXPECT_EQ(driver_.close(device_), FALSE);  // not open: refused, and the lock is left free
  EXPECT_EQ(driver_.open(device_, GENERIC_WRITE, 0), device_);
  EXPECT_EQ(driver_.open(device_, GENERIC_WRITE, 0), 0u);
  EXPECT_EQ(driver_.close(device_), TRUE);
  EXPECT_EQ(driver_.close(device_), FALSE);
  EXPECT_EQ(driver_.open(device_, 0, 0), device_);
  EXPECT_EQ(driver_.close(device_), TRUE);
  EXPECT_TRUE(boxes_.Texts().empty());
}

// Each byte goes to the data register after a fresh status read shows the card ready.
TEST_F(DriverTest, WritePollsTheStatusBeforeEveryByte) {
  ASSERT_NE(Init(), 0u);
  const DWORD_PTR open = driver_.open(device_, GENERIC_WRITE, 0);
  ce::card::ClearAccesses();
  EXPECT_EQ(driver_.write(open, "", 0), 0u);
  EXPECT_TRUE(ce::card::Accesses().empty());

  const std::vector<BYTE> message = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7};
  EXPECT_EQ(driver_.write(open, message.data(), static_cast<DWORD>(message.size())), message.size());
  const std::vector<Access> accesses = ce::card::Accesses();
  EXPECT_EQ(DataWrites(accesses), message);
  for (size_t i = 0; i < accesses.size(); ++i) {
    if (!accesses[i].write) continue;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(accesses[i - 1].write, false);
    EXPECT_EQ(accesses[i - 1].reg, 1);
    EXPECT_EQ(accesses[i - 1].value & 0x40, 0);
  }
  EXPECT_EQ(cardtest::CapturedBytes(capture_), message);
  EXPECT_EQ(ce::card::Inspect().overruns, 0);
  driver_.close(open);
}

// Only bit 6 of the status holds a byte back.
TEST_F(DriverTest, OnlyTheBusyBitHoldsAByte) {
  ASSERT_NE(Init(), 0u);
  const DWORD_PTR open = driver_.open(device_, GENERIC_WRITE, 0);
  ce::UseVirtualClock(0);  // a held byte must not time out while the test looks
  for (BYTE status : {0x80, 0xBF, 0x40, 0xFF}) {
    SCOPED_TRACE(status);
    const bool holds = status & 0x40;
    ce::card::ClearAccesses();
    ce::card::ForceStatusBits(status);
    std::atomic<DWORD> written = ~0u;
    std::thread writer([&] { written = driver_.write(open, "\x90", 1); });
    const auto busyRead = [](const Access& a) { return !a.write && a.reg == 1 && (a.value & 0x40); };
    if (holds) {
      // Held once the driver has seen the busy bit; released by clearing it.
      while (std::ranges::none_of(ce::card::Accesses(), busyRead)) std::this_thread::yield();
      EXPECT_EQ(written, ~0u);
      ce::card::ForceStatusBits(0);
    }
    writer.join();
    EXPECT_EQ(written, 1u);
    const std::vector<Access> accesses = ce::card::Accesses();
    EXPECT_EQ(DataWrites(accesses), std::vector<BYTE>{0x90});
    // The byte went after a status read without the busy bit, and after a busy one if held.
    // (Without the forced bit the card may still read busy for a moment from the previous
    // byte, so only the held case is sure to show a busy read.)
    const auto data = std::ranges::find_if(accesses, [](const Access& a) { return a.write && a.reg == 0; });
    ASSERT_NE(data, accesses.begin());
    EXPECT_EQ(*std::prev(data), (Access{false, 1, static_cast<BYTE>(std::prev(data)->value & ~0x40)}));
    if (holds) {
      EXPECT_TRUE(std::any_of(accesses.begin(), data, busyRead));
    }
  }
  ce::UseRealClock();
  driver_.close(open);
}

// A card that stops taking bytes ends the write with the count it took.
TEST_F(DriverTest, WriteGivesUpOnACardThatStaysBusy) {
  ASSERT_NE(Init(), 0u);
  const DWORD_PTR open = driver_.open(device_, GENERIC_WRITE, 0);
  ce::card::ForceStatusBits(0x40);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(driver_.write(open, "\x90\x3C\x64", 3), 0u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 99ms);
  ce::card::ForceStatusBits(0);

  // Pulled out in the middle of a long write.
  const std::vector<BYTE> stream(3000, 0x55);
  std::atomic<DWORD> written = 0;
  ce::card::ClearAccesses();
  std::thread writer([&] { written = driver_.write(open, stream.data(), static_cast<DWORD>(stream.size())); });
  while (DataWrites(ce::card::Accesses()).size() < 16) std::this_thread::yield();
  ce::card::Pull();
  writer.join();
  EXPECT_LT(written, stream.size());
  // A byte stored just as the card leaves is counted but reaches nothing.
  const size_t captured = cardtest::CapturedBytes(capture_).size();
  EXPECT_GE(written, captured);
  EXPECT_LE(written, captured + 1);
  driver_.close(open);
}

TEST_F(DriverTest, RefusedRequestsNameTheHandle) {
  ASSERT_NE(Init(), 0u);
  const DWORD_PTR open = driver_.open(device_, GENERIC_WRITE, 0);
  ce::card::ClearAccesses();
  BYTE buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  DWORD returned = 0xAAAA;
  EXPECT_EQ(driver_.read(open, buffer, sizeof buffer), 0u);
  EXPECT_EQ(driver_.seek(open, 100, FILE_BEGIN), 0u);
  EXPECT_EQ(driver_.ioControl(open, 0x1234, buffer, 4, buffer, 4, &returned), FALSE);
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::u16string>{u"デバイスからのデータ読込に失敗しました",
                                                          u"シークエラー ハンドル=" + Hex(open),
                                                          u"I/Oエラー ハンドル=" + Hex(open)}));
  EXPECT_EQ(std::vector<BYTE>(buffer, buffer + 4), std::vector<BYTE>(4, 0xAA));
  EXPECT_EQ(returned, 0xAAAAu);

  driver_.powerDown(device_);
  driver_.powerUp(device_);
  EXPECT_TRUE(ce::card::Accesses().empty());
  driver_.close(open);
}

}  // namespace
