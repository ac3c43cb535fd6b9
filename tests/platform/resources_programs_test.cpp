// The programs' resources: both scripts compile to the bitmaps, dialogs and icons the
// programs load, and the skin holds its sprites, placeholders, letters and meter strip
// where the player copies them from.
#include <ce/controls.h>
#include <ce/dialogs.h>
#include <ce/gdi.h>
#include <ce/text.h>
#include <ce/windows.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include <utility>

#include "artwork.h"
#include "script.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kBitmap = 2;
constexpr uint16_t kDialog = 5;
constexpr uint16_t kIconGroup = 14;
constexpr art::Colour kLcd{0, 1, 103};
constexpr art::Colour kLit{0, 255, 0};
constexpr art::Colour kUnlit{0, 128, 0};
constexpr art::Colour kBetween{0, 0, 100};

std::string Resources(const std::string& name) { return std::string(PROGRAM_RESOURCES) + "/" + name; }

art::Canvas Draw(const std::string& path) {
  art::Artwork artwork;
  std::string error;
  EXPECT_TRUE(art::LoadArtwork(path, &artwork, &error)) << error;
  return artwork.images.empty() ? art::Canvas(1, 1) : artwork.images[0];
}

// Whether the w × h block at (ax, ay) of `a` equals the one at (bx, by) of `b`.
bool SameBlock(const art::Canvas& a, int ax, int ay, const art::Canvas& b, int bx, int by, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!(a.At(ax + x, ay + y) == b.At(bx + x, by + y))) return false;
  return true;
}

class Programs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skin_ = new art::Canvas(Draw(Resources("melodeck/skin.art")));
    glyphs_ = new art::Canvas(Draw(Resources("melodeck/glyphs.art")));
  }
  static void TearDownTestSuite() {
    delete skin_;
    delete glyphs_;
  }
  static art::Canvas* skin_;
  static art::Canvas* glyphs_;
};
art::Canvas* Programs::skin_ = nullptr;
art::Canvas* Programs::glyphs_ = nullptr;

TEST_F(Programs, ScriptsHoldEveryBitmapDialogAndIconAtBothSizes) {
  const struct {
    const char* script;
    std::set<int> bitmaps, icons, dialogs;
  } programs[] = {
      {"melodeck/melodeck.rc", {106, 123}, {100, 101, 102, 131, 137, 138, 139}, {109, 110, 120, 121}},
      {"queuewright/queuewright.rc", {103}, {102, 110, 111}, {101, 106}},
  };
  for (const auto& program : programs) {
    SCOPED_TRACE(program.script);
    rc::Script script;
    std::string error;
    ASSERT_TRUE(rc::CompileScript(Resources(program.script), &script, &error)) << error;
    std::set<int> bitmaps, icons, dialogs;
    for (const rc::Resource& r : script.resources) {
      if (r.type == kBitmap) bitmaps.insert(r.id);
      if (r.type == kDialog) dialogs.insert(r.id);
      if (r.type != kIconGroup) continue;
      icons.insert(r.id);
      // The group directory: a 6-byte header, then 14 bytes per image, width first.
      std::set<int> sides;
      for (size_t at = 6; at + 14 <= r.data.size(); at += 14) sides.insert(r.data[at]);
      EXPECT_EQ(sides, (std::set<int>{16, 32})) << "icon " << r.id;
    }
    EXPECT_EQ(bitmaps, program.bitmaps);
    EXPECT_EQ(icons, program.icons);
    EXPECT_EQ(dialogs, program.dialogs);
  }
}

TEST_F(Programs, GlyphStripHasSixteenCellsInTheReadoutColours) {
  ASSERT_EQ(glyphs_->Width(), 48);
  ASSERT_EQ(glyphs_->Height(), 5);
  const std::set<std::pair<int, int>> between = {{1, 1}, {1, 3}};
  for (int k = 0; k < 16; ++k) {
    int lit = 0;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 3; ++x) {
        const art::Colour c = glyphs_->At(3 * k + x, y);
        const bool segment = !between.contains({x, y});
        if (k == 12 && x == 1) continue;  // + lights its middle column across the gaps
        EXPECT_TRUE(segment ? (c == kLit || c == kUnlit) : c == kBetween) << "cell " << k << " at " << x << "," << y;
        lit += c == kLit;
      }
    const int expected[] = {12, 5, 11, 11, 9, 11, 12, 7, 13, 12, 7, 11, -1, 3, 0, 11};
    if (expected[k] >= 0) {
      EXPECT_EQ(lit, expected[k]) << "cell " << k;
    }
  }
}

TEST_F(Programs, SkinFaceMatchesItsRestingSprites) {
  ASSERT_EQ(skin_->Width(), 240);
  ASSERT_EQ(skin_->Height(), 262);
  // The released image shown while a flag is clear is the face's own look at the button's
  // place; the pressed image and the image for a set flag differ from it.
  const struct {
    const char* button;
    int x, y, size, pressedX, pressedY, setX, setY, clearX, clearY;
  } sprites[] = {
      {"play", 78, 117, 28, 56, 178, 56, 206, 56, 234},
      {"pause", 12, 117, 28, 0, 178, 0, 206, 0, 234},
      {"stop", 45, 117, 28, 28, 178, 28, 206, 28, 234},
      {"previous", 54, 149, 20, 126, 178, 126, 199, 126, 220},
      {"next", 78, 149, 20, 147, 178, 147, 199, 147, 220},
      {"repeat", 108, 149, 20, 84, 220, 84, 241, 126, 241},
      {"random", 132, 149, 20, 105, 220, 105, 241, 147, 241},
      {"open", 138, 102, 20, 105, 178, 105, 199, 105, 199},
      {"settings", 119, 124, 20, 84, 178, 84, 199, 84, 199},
      {"exit", 214, 155, 19, 182, 223, 182, 204, 182, 204},
  };
  for (const auto& s : sprites) {
    SCOPED_TRACE(s.button);
    EXPECT_TRUE(SameBlock(*skin_, s.clearX, s.clearY, *skin_, s.x, s.y, s.size, s.size));
    EXPECT_FALSE(SameBlock(*skin_, s.pressedX, s.pressedY, *skin_, s.x, s.y, s.size, s.size));
    if (s.setX != s.clearX || s.setY != s.clearY) {
      EXPECT_FALSE(SameBlock(*skin_, s.setX, s.setY, *skin_, s.x, s.y, s.size, s.size));
    }
  }
  // The clean knob is the face's knob.
  EXPECT_TRUE(SameBlock(*skin_, 202, 183, *skin_, 168, 109, 37, 37));
}

TEST_F(Programs, SkinHoldsKnobDotAndMeterStrip) {
  // Dot: colour on black, mask black on white, both centred on the square's pixel (3, 3).
  const art::Colour black{0, 0, 0}, white{255, 255, 255};
  EXPECT_EQ(skin_->At(168, 184), black);
  EXPECT_FALSE(skin_->At(171, 187) == black);
  EXPECT_EQ(skin_->At(176, 184), white);
  EXPECT_EQ(skin_->At(179, 187), black);
  // Where the mask keeps the ground, the colour adds nothing.
  for (int d = 0; d < 8; ++d) {
    for (int e = 0; e < 8; ++e) {
      if (skin_->At(176 + d, 184 + e) == white) {
        EXPECT_EQ(skin_->At(168 + d, 184 + e), black);
      }
    }
  }
  // Every pixel of the meter strip shows as a bar against the LCD.
  for (int y = 206; y <= 255; ++y)
    for (int x = 175; x <= 181; ++x) EXPECT_FALSE(skin_->At(x, y) == kLcd) << x << "," << y;
}

TEST_F(Programs, SkinDisplayHasPlaceholdersLettersAndBackground) {
  // The LCD's ground where the band, meters and readouts are cleared.
  for (auto [x, y] : {std::pair{31, 18}, {210, 33}, {100, 60}, {38, 86}, {158, 35}}) EXPECT_EQ(skin_->At(x, y), kLcd);
  // Readout placeholders are glyph 8; the channel number shows two of them.
  const int eight = 3 * 8;
  for (int y : {43, 49, 55, 61, 67, 75, 81, 88})
    for (int x : {189, 193, 197}) EXPECT_TRUE(SameBlock(*skin_, x, y, *glyphs_, eight, 0, 3, 5)) << x << "," << y;
  for (int x : {189, 193}) EXPECT_TRUE(SameBlock(*skin_, x, 36, *glyphs_, eight, 0, 3, 5));
  // The time readout shows 00:00:00 with both colons lit.
  for (int x : {16, 20, 26, 30, 36, 40}) EXPECT_TRUE(SameBlock(*skin_, x, 158, *glyphs_, 0, 0, 3, 5)) << x;
  for (auto [x, y] : {std::pair{24, 159}, {24, 161}, {34, 159}, {34, 161}}) EXPECT_EQ(skin_->At(x, y), kLit);

  // The device code's letters lie in the row labels, each a clean 3 × 5 cell on the LCD.
  const fs::path folder = fs::temp_directory_path() / ("programs_test_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const struct {
    const char* letter;
    int x, y;
  } letters[] = {{"C", 179, 36}, {"O", 179, 43}, {"X", 179, 67}, {"T", 167, 75},
                 {"M", 175, 75}, {"S", 179, 81}, {"G", 183, 88}};
  for (const auto& l : letters) {
    const std::string path = (folder / "letter.art").string();
    std::ofstream(path) << "include \"fonts/small.art\"\nimage 3 5\nfill #000167\ntext 0 0 #37CBFF small \"" << l.letter
                        << "\"\n";
    const art::Canvas letter = Draw(path);
    EXPECT_TRUE(SameBlock(*skin_, l.x, l.y, letter, 0, 0, 3, 5)) << l.letter;
  }
  fs::remove_all(folder);
}

// The small buttons' engraved names stand whole on the 240 × 177 face, under their buttons,
// with no frame line or edge through them.
TEST_F(Programs, SkinLabelsStandWholeOnTheFace) {
  constexpr int kFaceHeight = 177;
  constexpr art::Colour kEngraving{0x8C, 0x95, 0xA3};
  constexpr art::Colour kGround{0xFF, 0x00, 0xFF};
  const fs::path folder = fs::temp_directory_path() / ("programs_labels_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const struct {
    const char* name;
    int buttonLeft, buttonRight;  // the button's columns
  } labels[] = {{"PREV", 54, 74}, {"NEXT", 78, 98}, {"RPT", 108, 128}, {"RND", 132, 152}};
  for (const auto& l : labels) {
    SCOPED_TRACE(l.name);
    const int width = 4 * static_cast<int>(std::string(l.name).size()) - 1;
    const std::string path = (folder / "label.art").string();
    std::ofstream(path) << "include \"fonts/small.art\"\nimage " << width << " 5\nfill #FF00FF\ntext 0 0 #8C95A3 small \""
                        << l.name << "\"\n";
    const art::Canvas label = Draw(path);
    int found = 0;
    for (int y = 0; y + label.Height() <= kFaceHeight; ++y) {
      for (int x = l.buttonLeft - width; x < l.buttonRight; ++x) {
        bool whole = true;
        for (int dy = 0; dy < label.Height() && whole; ++dy) {
          for (int dx = 0; dx < width && whole; ++dx) {
            const art::Colour on = skin_->At(x + dx, y + dy);
            // Glyph pixels in the engraving; between them only the face's metal, no line.
            whole = label.At(dx, dy) == kGround ? !(on == kEngraving) && on.r > 0x0F && on != art::Colour{0x2A, 0x2E, 0x36}
                                                 : on == kEngraving;
          }
        }
        found += whole;
      }
    }
    EXPECT_EQ(found, 1);
  }
  fs::remove_all(folder);
}

INT_PTR QuietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Every push button of the programs' dialogs, made from its template in the layer's font,
// stands inside its dialog and shows its caption whole: the caption's measured width fits
// inside the face of the button at its default look (a one-pixel outline and the two-pixel
// raised frame on each side).
TEST_F(Programs, PushButtonsShowTheirCaptionsWholeInsideTheirDialogs) {
  constexpr LONG kAround = 2 * (1 + 2);
  struct Button {
    int id;
    std::u16string caption;
  };
  const struct {
    const char* script;
    int dialog;
    std::vector<Button> buttons;
  } dialogs[] = {
      {"melodeck/melodeck.rc", 110, {{1, u"開"}, {2, u"閉"}}},              // the file browser
      {"melodeck/melodeck.rc", 109, {{1, u"更新"}, {2, u"ｷｬﾝｾﾙ"}}},         // the settings
      {"melodeck/melodeck.rc", 121, {{3006, u"..."}, {3007, u"..."}}},      // their device page
      {"lite/lite.rc", 112, {{1027, u"起動"}, {1028, u"更新"}, {2, u"ｷｬﾝｾﾙ"}}},  // the compact setup
  };
  HWND owner = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
  for (const auto& d : dialogs) {
    SCOPED_TRACE(std::string(d.script) + " dialog " + std::to_string(d.dialog));
    rc::Script script;
    std::string error;
    ASSERT_TRUE(rc::CompileScript(Resources(d.script), &script, &error)) << error;
    const rc::Resource* found = nullptr;
    for (const rc::Resource& r : script.resources)
      if (r.type == kDialog && r.id == d.dialog) found = &r;
    ASSERT_NE(found, nullptr);
    HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(found->data.data()), owner,
                                             QuietDialog, 0);
    ASSERT_NE(dialog, nullptr);
    RECT inside;
    GetClientRect(dialog, &inside);
    for (const Button& b : d.buttons) {
      SCOPED_TRACE(ce::Utf8FromUtf16(b.caption));
      HWND button = GetDlgItem(dialog, b.id);
      ASSERT_NE(button, nullptr);
      const LONG kind = GetWindowLongW(button, GWL_STYLE) & 0x0F;
      EXPECT_TRUE(kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON);
      char16_t text[64] = {};
      const int length = GetWindowTextW(button, text, 64);
      EXPECT_EQ(std::u16string(text, length), b.caption);
      RECT place;
      GetWindowRect(button, &place);
      POINT corners[2] = {{place.left, place.top}, {place.right, place.bottom}};
      for (POINT& corner : corners) ScreenToClient(dialog, &corner);
      EXPECT_TRUE(corners[0].x >= 0 && corners[0].y >= 0 && corners[1].x <= inside.right &&
                  corners[1].y <= inside.bottom)
          << "the button spans " << corners[0].x << "," << corners[0].y << " to " << corners[1].x << ","
          << corners[1].y << " of " << inside.right << " x " << inside.bottom;
      HDC dc = GetDC(button);
      const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
      SIZE extent{};
      GetTextExtentPoint32W(dc, text, length, &extent);
      SelectObject(dc, previous);
      ReleaseDC(button, dc);
      RECT client;
      GetClientRect(button, &client);
      EXPECT_LE(extent.cx + kAround, client.right) << "caption width " << extent.cx;
    }
    DestroyWindow(dialog);
  }
  DestroyWindow(owner);
}

TEST(Pieces, OriginMovesIncludedPiecesAndPolygonsFill) {
  // A piece drawn at two origins lands at both; copy keeps absolute places.
  const fs::path folder = fs::temp_directory_path() / ("pieces_test_" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "piece.art") << "rect 0 0 2 2 #FF0000\npoly #0000FF 4 0 8 0 4 4\n";
  std::ofstream(folder / "main.art") << "smooth off\nimage 20 10\nfill #000000\norigin 1 1\ninclude \"piece.art\"\n"
                                        "origin 11 5\ninclude \"piece.art\"\ncopy 0 0 1 1 19 9\n";
  const art::Canvas c = Draw((folder / "main.art").string());
  fs::remove_all(folder);
  const art::Colour red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0};
  EXPECT_EQ(c.At(1, 1), red);
  EXPECT_EQ(c.At(2, 2), red);
  EXPECT_EQ(c.At(3, 3), black);
  EXPECT_EQ(c.At(12, 6), red);
  // The triangle (4, 0) (8, 0) (4, 4): its corner near (4, 0) is set, the far side is not.
  EXPECT_EQ(c.At(5, 1), blue);
  EXPECT_EQ(c.At(8, 4), black);
  EXPECT_EQ(c.At(15, 5), blue);
  EXPECT_EQ(c.At(19, 9), black);
}

}  // namespace
