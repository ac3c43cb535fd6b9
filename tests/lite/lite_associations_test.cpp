// The compact player's associations: written in full when checked, and a clear box removes
// only an extension that leads to this program, keeping the type key and other programs'.
#include "lite/associations.h"

#include <ce/process.h>
#include <ce/registry.h>
#include <gtest/gtest.h>

#include <string>

#include "classes_root.h"
#include "sandbox.h"

namespace {

// The default value of HKEY_CLASSES_ROOT\`path`, or "<missing>".
std::u16string DefaultValue(const std::u16string& path) { return classes_root::Default(path).value_or(u"<missing>"); }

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
    ASSERT_TRUE(classes_root::SetDefault(u".dkq", c.extensionValue));
    ASSERT_TRUE(classes_root::SetDefault(u"dkqfile\\Shell\\Open\\Command", c.command));
    EXPECT_EQ(lite::ApplyAssociation(false, lite::kListFiles), 0);
    EXPECT_EQ(DefaultValue(u".dkq"), c.extensionValue);
    EXPECT_EQ(DefaultValue(u"dkqfile\\Shell\\Open\\Command"), c.command);
  }
}

}  // namespace
