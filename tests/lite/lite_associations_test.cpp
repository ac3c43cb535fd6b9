// The compact player's associations: written in full when checked, and a clear box removes
// only an extension that leads to this program, keeping the type key and other programs'.
#include "lite/associations.h"

#include <ce/process.h>
#include <ce/registry.h>
#include <gtest/gtest.h>

#include <string>

#include "sandbox.h"

namespace {

// The default value of HKEY_CLASSES_ROOT\`path`, or "<missing>".
std::u16string DefaultValue(const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<missing>";
  WCHAR text[2048] = {};
  DWORD type = REG_NONE, size = sizeof text - sizeof text[0];
  const LONG result = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_SZ ? std::u16string(text) : u"<missing>";
}

void SetDefaultValue(const std::u16string& path, const std::u16string& value) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}

std::u16string ProgramPath() {
  WCHAR path[1024] = {};
  GetModuleFileNameW(nullptr, path, 1024);
  return path;
}

class LiteAssociations : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox::Folder();
    for (const char16_t* key : {u".dkq", u"dkqfile", u".mid", u"midifile"}) RegDeleteKeyW(HKEY_CLASSES_ROOT, key);
  }
};

TEST_F(LiteAssociations, CheckedBoxesWriteTheFourKeysOfEachType) {
  const std::u16string program = ProgramPath();
  ASSERT_FALSE(program.empty());
  struct Case {
    const associations::FileType& type;
    std::u16string extension, typeKey, description, icon;
  };
  for (const Case& c : {Case{lite::kSongFiles, u".mid", u"midifile", u"MIDI演奏ﾌｧｲﾙ", u",-101"},
                        Case{lite::kListFiles, u".dkq", u"dkqfile", u"MIDI再生ﾘｽﾄ", u",-102"}}) {
    EXPECT_EQ(lite::ApplyAssociation(true, c.type), 1);
    EXPECT_EQ(DefaultValue(c.extension), c.typeKey);
    EXPECT_EQ(DefaultValue(c.typeKey), c.description);
    EXPECT_EQ(DefaultValue(c.typeKey + u"\\DefaultIcon"), program + c.icon);
    EXPECT_EQ(DefaultValue(c.typeKey + u"\\Shell\\Open\\Command"), u"\"" + program + u"\" %1");
  }
}

TEST_F(LiteAssociations, ClearBoxRemovesOnlyThisProgramsExtension) {
  // Ours: the extension goes, the type key with its command stays.
  lite::ApplyAssociation(true, lite::kSongFiles);
  EXPECT_EQ(lite::ApplyAssociation(false, lite::kSongFiles), 0);
  EXPECT_EQ(DefaultValue(u".mid"), u"<missing>");
  EXPECT_EQ(DefaultValue(u"midifile"), u"MIDI演奏ﾌｧｲﾙ");
  EXPECT_NE(DefaultValue(u"midifile\\Shell\\Open\\Command"), u"<missing>");

  // Another program's, on the same type key or on a type key of its own: kept.
  const std::u16string other = u"\"\\Program Files\\melodeck\" %1";
  struct Case {
    std::u16string extensionValue, command;
  };
  for (const Case& c : {Case{u"dkqfile", other}, Case{u"listfile", u"\"" + ProgramPath() + u"\" %1"},
                        Case{u"dkqfile", u"\"" + ProgramPath() + u"x\" %1"}}) {
    SetDefaultValue(u".dkq", c.extensionValue);
    SetDefaultValue(u"dkqfile\\Shell\\Open\\Command", c.command);
    EXPECT_EQ(lite::ApplyAssociation(false, lite::kListFiles), 0);
    EXPECT_EQ(DefaultValue(u".dkq"), c.extensionValue);
    EXPECT_EQ(DefaultValue(u"dkqfile\\Shell\\Open\\Command"), c.command);
  }
}

}  // namespace
