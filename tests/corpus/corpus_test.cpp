// Every file of the shared corpus either is refused as a song or loads and plays to its end
// on simulated time, without a fault.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ce/files.h>
#include <ce/text.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/player.h"
#include "engine/song.h"
#include "playlist/playlist.h"
#include "recording_owner.h"
#include "settings/settings_key.h"
#include "simulated_play.h"

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = MIDI_CORPUS_DIR;
// Longer than the longest song of the corpus (about an hour at its tempo).
constexpr DWORD kBudget = 2 * 60 * 60 * 1000;
// Songs whose data put their end far beyond the budget: a track that derails reads
// delta-times of hours.
const std::set<std::string> kEndsBeyondBudget = {"drywetmidi/qfg3pop.mid"};

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  std::error_code error;
  if (!fs::is_directory(kCorpus, error)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(kCorpus, error)) {
    if (entry.is_regular_file() && entry.path().filename() != "README.md") {
      files.push_back(fs::relative(entry.path(), kCorpus).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A Standard MIDI File, or one wrapped in a RIFF file of form "RMID".
bool BeginsAsSong(const fs::path& host) {
  char start[12] = {};
  std::ifstream(host, std::ios::binary).read(start, sizeof start);
  const std::string_view magic(start, sizeof start);
  return magic.starts_with("MThd") || (magic.starts_with("RIFF") && magic.substr(8) == "RMID");
}

// The device root is the corpus itself, read in place; the registry lives in a temporary
// folder, and the output port drops its bytes.
class CorpusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/corpus-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    state_ = pattern;
    setenv("CE_ROOT", kCorpus.c_str(), 1);
    setenv("CE_STATE", pattern, 1);
    setenv("CE_COM1", "null", 1);
    ASSERT_TRUE(SettingsKey().WriteString(settings::kDeviceName, u"COM1:"));
  }
  void TearDown() override { fs::remove_all(state_); }

 private:
  fs::path state_;
};

class CorpusSong : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusSong, LoadsAndPlaysToItsEnd) {
  const fs::path host = kCorpus / GetParam();
  const std::u16string path = ce::DevicePathFromHostPath(host.string());
  ASSERT_FALSE(path.empty());

  const bool song = BeginsAsSong(host);
  EXPECT_EQ(IsSongFile(path.c_str()), song);
  RecordingOwner owner;
  Playlist list;
  if (!song) {
    Song refused;
    EXPECT_FALSE(LoadSong(refused, path.c_str(), u"", SongNotices{}));
    return;
  }

  Player player(owner, list);
  player.SetCurrentPath(path.c_str());
  ASSERT_TRUE(player.PrepareStart());
  const SimulatedRun run = PlaySimulated(player, kBudget);
  RecordProperty("song_milliseconds", static_cast<int>(run.milliseconds));
  // A song without tracks plays silence until it is stopped.
  if (player.LoadedSong().trackCount == 0) return;
  if (kEndsBeyondBudget.contains(GetParam())) {
    EXPECT_EQ(run.milliseconds, kBudget);
  } else {
    EXPECT_TRUE(run.ended) << "stopped after " << run.milliseconds << " ms";
  }
}

std::string ParamName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusSong, ::testing::ValuesIn(CorpusFiles()), ParamName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusSong);

TEST(Corpus, IsPresent) {
  if (CorpusFiles().empty()) GTEST_SKIP() << "no MIDI corpus at " << kCorpus;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new CorpusEnvironment);
  return RUN_ALL_TESTS();
}
