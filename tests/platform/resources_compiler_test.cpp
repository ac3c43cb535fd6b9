// The resource compiler: scripts with pictures from descriptions and files, the generated
// source and dependencies, and the errors a script author sees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "artwork.h"
#include "emit.h"
#include "encode.h"
#include "script.h"

namespace {

namespace fs = std::filesystem;

class Compiler : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("rc_test_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    // dot.art pulls in ink.art, so the dependency check can show that included files are reported
    // too. The picture is 2 × 2 in #336699.
    Write("dot.art", "include \"ink.art\"\nimage 2 2\nfill ink\n");
    Write("ink.art", "colour ink #336699\n");
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    // Binary mode writes .bmp and .ico bytes unchanged, with no newline translation.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  std::string WriteBytes(const std::string& name, const art::Bytes& bytes) {
    return Write(name, std::string(bytes.begin(), bytes.end()));
  }
  // Always writing test.rc makes every script error cite "test.rc:N:".
  bool Compile(const std::string& script, rc::Script* result) {
    return rc::CompileScript(Write("test.rc", script), result, &error_);
  }

  fs::path folder_;
  std::string error_;
};

TEST_F(Compiler, FilesGiveTheSameResourcesAsTheirDescriptions) {
  // The .bmp and .ico written from a description compile to the same bytes as the description.
  art::Artwork artwork;
  std::string error;
  // The reference bytes come straight from the description, independently of the compiler.
  ASSERT_TRUE(art::LoadArtwork((folder_ / "dot.art").string(), &artwork, &error)) << error;
  art::Bytes dib;
  ASSERT_TRUE(art::EncodeBitmap(artwork.images[0], 24, &dib, &error));
  WriteBytes("dot.bmp", art::BmpFile(dib));
  WriteBytes("dot.ico", art::IcoFile({art::EncodeIconImage(artwork.images[0])}));

  rc::Script script;
  ASSERT_TRUE(Compile("BITMAP 1 \"dot.art\"\nBITMAP 2 \"dot.bmp\"\nICON 3 \"dot.art\"\nICON 4 \"dot.ico\"\n", &script))
      << error_;
  // Bitmaps 1 and 2, then image 1 and group 3, then image 2 and group 4.
  ASSERT_EQ(script.resources.size(), 6u);
  // A BITMAP from a description and one from a .bmp file must yield the same DIB, so the file's
  // header must be stripped.
  EXPECT_EQ(script.resources[0].data, dib);
  EXPECT_EQ(script.resources[1].data, dib);
  // Icon images get their own numbers starting at 1, type 3. The group, type 14, keeps the number
  // the script gave.
  EXPECT_EQ(script.resources[2].type, 3);
  EXPECT_EQ(script.resources[2].id, 1);
  // Both icons come from the same picture, so their encoded images are identical.
  EXPECT_EQ(script.resources[2].data, script.resources[4].data);
  EXPECT_EQ(script.resources[3].type, 14);
  EXPECT_EQ(script.resources[3].id, 3);
  // One directory entry: 2 × 2, 24 bits, the image's size, image number 1.
  const art::Bytes& group = script.resources[3].data;
  // A 6-byte directory header plus one 14-byte entry. Within the entry, width is at 6, height at
  // 7, bit count at 12, the 32-bit size at 14 and the image number at 18.
  ASSERT_EQ(group.size(), 6u + 14);
  EXPECT_EQ(group[6], 2);
  EXPECT_EQ(group[7], 2);
  EXPECT_EQ(group[12], 24);
  // Only the low two bytes of the size are compared, which is enough for an image this small.
  EXPECT_EQ(group[14] | (group[15] << 8), static_cast<int>(script.resources[2].data.size()));
  EXPECT_EQ(group[18], 1);
  // The second group's entry points at image 2, not 1.
  EXPECT_EQ(script.resources[5].data[18], 2);

  // Every file read is a dependency, includes too; the source registers every resource.
  const std::string depends = rc::DependencyFile("out.cpp", script);
  for (const char* name : {"test.rc", "dot.art", "ink.art", "dot.bmp", "dot.ico"})
    EXPECT_NE(depends.find((folder_ / name).string()), std::string::npos) << name;
  const std::string source = rc::GeneratedSource(script);
  // The sixth resource, at index 5 and so named r5, is the group for ICON 4.
  EXPECT_NE(source.find("{14, 4, r5, sizeof r5}"), std::string::npos);
  EXPECT_NE(source.find("ce::RegisterResources(kEntries"), std::string::npos);
}

TEST_F(Compiler, DamagedPictureFilesStopTheBuild) {
  art::Artwork artwork;
  std::string error;
  ASSERT_TRUE(art::LoadArtwork((folder_ / "dot.art").string(), &artwork, &error));
  art::Bytes dib;
  ASSERT_TRUE(art::EncodeBitmap(artwork.images[0], 24, &dib, &error));
  art::Bytes bmp = art::BmpFile(dib);
  art::Bytes wrongDepth = bmp;
  // The .bmp file header is 14 bytes, and the bit count sits at 14 inside the info header that
  // follows.
  wrongDepth[14 + 14] = 32;
  // Dropping the last byte leaves the final pixel row short.
  art::Bytes cutShort(bmp.begin(), bmp.end() - 1);
  art::Bytes gap = bmp;
  gap[10] += 4;  // pixel offset past the palette
  art::Bytes ico = art::IcoFile({art::EncodeIconImage(artwork.images[0])});
  art::Bytes icoPastEnd = ico;
  // The directory entry starts at 6, and its size field is 8 bytes into it.
  icoPastEnd[6 + 8] += 1;  // image size one byte longer than the file

  struct Case {
    const char* what;
    const char* file;
    art::Bytes bytes;
    const char* statement;
    const char* why;
  };
  const Case cases[] = {
      {"unsupported depth", "a.bmp", wrongDepth, "BITMAP", "damaged"},
      {"cut short", "b.bmp", cutShort, "BITMAP", "damaged"},
      {"gap before the pixels", "c.bmp", gap, "BITMAP", "do not follow"},
      {"not a bitmap", "d.bmp", {'G', 'I', 'F', '8'}, "BITMAP", "not a .bmp"},
      {"icon past the end", "e.ico", icoPastEnd, "ICON", "past the end"},
      {"bitmap as icon", "f.ico", bmp, "ICON", "not an .ico"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(c.file, c.bytes);
    rc::Script script;
    EXPECT_FALSE(Compile(std::string("\n") + c.statement + " 7 \"" + c.file + "\"\n", &script));
    EXPECT_NE(error_.find("test.rc:2: "), std::string::npos) << error_;
    EXPECT_NE(error_.find(c.file), std::string::npos) << error_;
    EXPECT_NE(error_.find(c.why), std::string::npos) << error_;
  }
}

TEST_F(Compiler, ScriptErrorsNameTheLine) {
  struct Case {
    const char* script;
    const char* where;
    const char* why;
  };
  // Each case pairs a location and a phrase. A file that cannot be read is checked only by its
  // name, with no line.
  const Case cases[] = {
      {"PICTURE 1 \"dot.art\"\n", "test.rc:1:", "expected BITMAP, ICON or DIALOG"},
      {"BITMAP 1 \"missing.art\"\n", "missing.art", "cannot read"},
      {"BITMAP 70000 \"dot.art\"\n", "test.rc:1:", "from 1 to 65535"},
      {"BITMAP 1 dot.art\n", "test.rc:1:", "in double quotes"},
      {"BITMAP 1 \"dot.art\"\nBITMAP 1 \"dot.art\"\n", "test.rc:2:", "used twice"},
      {"DIALOG 5\n  POSITION 0 0 10 10\n  STYLE WS_POPUP | BS_SPARKLE\nEND\n", "test.rc:3:", "known style"},
      {"DIALOG 5\n  POSITION 0 0 10 10\n  STYLE WS_POPUP BS_PUSHBUTTON\nEND\n", "test.rc:3:", "expected |"},
      {"DIALOG 5\n  POSITION 0 0 10 10\n  CONTROL WIDGET \"x\" 1 0 0 5 5\nEND\n", "test.rc:3:", "BUTTON, EDIT"},
      {"DIALOG 5\n  POSITION 0 0 10 10\n  CONTROL BUTTON \"x\" 1 0 0 5\nEND\n", "test.rc:3:", "whole number"},
      {"DIALOG 5\n  POSITION 0 0 10 10\n  CAPTION untitled\nEND\n", "test.rc:3:", "in double quotes"},
      {"DIALOG 5\n  POSITION 0 0 10 10\n  MENU 3\nEND\n", "test.rc:3:", "expected POSITION"},
      {"DIALOG 5\n  CAPTION \"x\"\nEND\n", "test.rc:3:", "no POSITION"},
      {"DIALOG 5\n  POSITION 0 0 10 10\n", "test.rc:2:", "without END"},
      {"ICON 1 \"bad.art\"\n", "bad.art:1:", "unknown command"},
  };
  // bad.art is written before the loop; the last case expects its error to cite bad.art:1, not the
  // script line.
  Write("bad.art", "scribble\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    rc::Script script;
    EXPECT_FALSE(Compile(c.script, &script));
    EXPECT_NE(error_.find(c.where), std::string::npos) << error_;
    EXPECT_NE(error_.find(c.why), std::string::npos) << error_;
  }
}

}  // namespace
