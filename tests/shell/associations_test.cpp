/*
 * Checks that AssociatePlaylistFiles and AssociateSongFiles write four defaults under
 * HKEY_CLASSES_ROOT: extension to type key, the type's description, an icon as program path and
 * negative resource id, and an open command quoting the program path before %1. A rewrite must
 * replace a stale command and leave other extensions alone. SetUp deletes the four keys first;
 * DefaultValue reads a key's default value, or "<missing>".
 */
#include "shell/associations.h"

#include <ce/process.h>
#include <ce/registry.h>
#include <gtest/gtest.h>

#include <string>

#include "sandbox.h"

namespace {

// The default value of HKEY_CLASSES_ROOT\`path`, or "<missing>".
std::u16string DefaultValue(const std::u16string& path) {
  HKEY key = nullptr;
  // An absent key reads as "<missing>", so the tests compare its absence as text.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<missing>";
  WCHAR text[2048] = {};
  DWORD type = REG_NONE;
  DWORD size = sizeof text;
  // A null value name reads the key's default value.
  const LONG result = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return u"<missing>";
  // Stored with its terminator.
  EXPECT_EQ(size % 2, 0u);
  // Size is in bytes. For "dkqfile" it is 16, so text[7] must be the terminator.
  EXPECT_EQ(text[size / 2 - 1], u'\0');
  return text;
}

std::u16string ProgramPath() {
  WCHAR path[1024] = {};
  // A null module means the running test program, so the expected paths name this executable.
  GetModuleFileNameW(nullptr, path, 1024);
  return path;
}

class AssociationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox::Folder();
    for (const char16_t* key : {u".dkq", u"dkqfile", u".mid", u"midfile"}) RegDeleteKeyW(HKEY_CLASSES_ROOT, key);
  }
};

TEST_F(AssociationsTest, EachExtensionGetsItsFourKeys) {
  const std::u16string program = ProgramPath();
  ASSERT_FALSE(program.empty());
  struct Case {
    bool (*write)();
    std::u16string extension, description, icon;
  };
  for (const Case& c : {Case{AssociatePlaylistFiles, u"dkq", u"演奏ﾘｽﾄﾌｧｲﾙ", u"102"},
                        Case{AssociateSongFiles, u"mid", u"MIDI演奏ﾌｧｲﾙ", u"101"}}) {
    EXPECT_TRUE(c.write());
    const std::u16string type = c.extension + u"file";
    EXPECT_EQ(DefaultValue(u"." + c.extension), type);
    EXPECT_EQ(DefaultValue(type), c.description);
    // The ",-102" form gives the icon as a resource id, not an index.
    EXPECT_EQ(DefaultValue(type + u"\\DefaultIcon"), program + u",-" + c.icon);
    EXPECT_EQ(DefaultValue(type + u"\\Shell\\Open\\Command"), u"\"" + program + u"\" %1");
  }
}

TEST_F(AssociationsTest, RewritingReplacesAStalePathAndLeavesOtherExtensionsAlone) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"dkqfile\\Shell\\Open\\Command", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, &disposition),
            ERROR_SUCCESS);
  const std::u16string stale = u"\"\\Old\\melodeck\" %1";
  // Size in bytes includes the terminator: (characters + 1) × 2.
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(stale.c_str()),
                 static_cast<DWORD>((stale.size() + 1) * 2));
  RegCloseKey(key);

  AssociatePlaylistFiles();
  // The second call shows that rewriting leaves the same value.
  AssociatePlaylistFiles();
  EXPECT_EQ(DefaultValue(u"dkqfile\\Shell\\Open\\Command"), u"\"" + ProgramPath() + u"\" %1");
  // Playlist association does not create the song extension.
  EXPECT_EQ(DefaultValue(u".mid"), u"<missing>");
}

}  // namespace
