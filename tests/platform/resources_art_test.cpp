// Artwork descriptions drawn into pictures: shapes at known pixels, text, palettes, masks
// and the errors a description author sees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "artwork.h"
#include "encode.h"
#include "resources/dib.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder under the system temp directory; Draw saves the description there
// as picture.art and loads it, so relative includes such as "shared.art" resolve beside it.
class Art : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side from sharing or deleting each
    // other's files.
    folder_ = fs::temp_directory_path() / ("art_test_" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anyone reads it.
    std::ofstream(path) << text;
    return path.string();
  }
  // Draws the description; on failure the error is in error_.
  bool Draw(const std::string& text, art::Artwork* artwork) {
    // Every call overwrites the same picture.art, which is why the error cases can expect
    // "picture.art:N:" in the message.
    return art::LoadArtwork(Write("picture.art", text), artwork, &error_);
  }

  fs::path folder_;
  std::string error_;
};

// Packs a colour as 0xRRGGBB and ignores opacity. For example r 0x80, g 0, b 0 gives 0x800000, and
// a transparent pixel still yields its stored channels.
uint32_t Rgb(art::Colour c) { return (c.r << 16) | (c.g << 8) | c.b; }

TEST_F(Art, ShapesCoverExactlyTheirPixels) {
  art::Artwork artwork;
  ASSERT_TRUE(Draw(R"(
smooth off
colour ground #000010
image 40 30
fill ground
rect 1 1 3 2 #FF0000
frame 10 1 6 5 #00FF00
circle 25.5 5.5 3 #0000FF
line 0 10 9 10 #FFFFFF
hgradient 0 20 11 2 #000000 #FF0000
round 20 20 10 8 4 #FFFF00
copy 1 1 3 2 30 0
)",
                   &artwork))
      << error_;
  // A single "image" command yields a single canvas.
  ASSERT_EQ(artwork.images.size(), 1u);
  const art::Canvas& c = artwork.images[0];
  struct Probe {
    int x, y;
    uint32_t rgb;
  };
  // Each probe is traced from the commands above. rect 1 1 3 2 covers x 1..3 and y 1..2, so (4,2)
  // and (3,3) keep the ground. The circle centred at 25.5,5.5 with radius 3 reaches (22,5) at
  // distance 3 but not (21,5) at 4, nor (22,2) at about 4.2. The gradient over x 0..10 is halfway
  // at x 5, and 255 / 2 rounds to 0x80. The copy moves the 3 × 2 red block from (1,1) to x 30..32,
  // y 0..1.
  const Probe probes[] = {
      {0, 0, 0x000010},  {1, 1, 0xFF0000},  {3, 2, 0xFF0000},  {4, 2, 0x000010},  {3, 3, 0x000010},
      {10, 1, 0x00FF00}, {15, 5, 0x00FF00}, {11, 2, 0x000010}, {16, 1, 0x000010},  // frame, hollow inside
      {25, 5, 0x0000FF}, {22, 5, 0x0000FF}, {21, 5, 0x000010}, {25, 2, 0x0000FF}, {22, 2, 0x000010},
      {0, 10, 0xFFFFFF}, {9, 10, 0xFFFFFF}, {10, 10, 0x000010}, {4, 11, 0x000010},
      {0, 20, 0x000000}, {10, 21, 0xFF0000}, {5, 20, 0x800000},  // gradient ends and middle
      {20, 20, 0x000010}, {24, 20, 0xFFFF00}, {20, 24, 0xFFFF00}, {29, 27, 0x000010},  // rounded corners
      {30, 0, 0xFF0000}, {32, 1, 0xFF0000}, {33, 0, 0x000010}, {30, 2, 0x000010},  // copied rectangle
  };
  // The coordinates are streamed so a failure names the probe that missed.
  for (const Probe& p : probes) EXPECT_EQ(Rgb(c.At(p.x, p.y)), p.rgb) << p.x << ", " << p.y;
}

TEST_F(Art, SmoothEdgesBlendAndTextUsesItsFont) {
  art::Artwork artwork;
  ASSERT_TRUE(Draw(R"(
glyph tiny "A"
  .#.
  #.#
  ###
end
glyph tiny " "
  ..
end
image 12 8
fill #000000
circle 2 2 2 #FFFFFF
text 3 4 #00FF00 tiny "A A" 1
)",
                   &artwork))
      << error_;
  const art::Canvas& c = artwork.images[0];
  // A pixel the circle's edge crosses is neither colour.
  const uint32_t edge = Rgb(c.At(0, 0));
  EXPECT_NE(edge, 0x000000u);
  EXPECT_NE(edge, 0xFFFFFFu);
  // The centre of pixel (1,1) is about 0.71 from (2,2), so the whole pixel lies inside the circle
  // and stays pure white.
  EXPECT_EQ(Rgb(c.At(1, 1)), 0xFFFFFFu);
  // "A" at x 3, a space two wide, then "A" at 3 + 4 + 3 = 10.
  EXPECT_EQ(Rgb(c.At(4, 4)), 0x00FF00u);
  EXPECT_EQ(Rgb(c.At(3, 4)), 0x000000u);
  EXPECT_EQ(Rgb(c.At(3, 5)), 0x00FF00u);
  EXPECT_EQ(Rgb(c.At(11, 4)), 0x00FF00u);
  // x 7 lies in the space glyph, which has no set dots, so it keeps the black fill even on row 6,
  // where an "A" is solid.
  EXPECT_EQ(Rgb(c.At(7, 6)), 0x000000u);
}

TEST_F(Art, EncodedPicturesDecodeToTheSamePixels) {
  art::Artwork artwork;
  ASSERT_TRUE(Draw(R"(
smooth off
image 7 3
fill none
hgradient 0 0 7 1 #102030 #F0E0D0
rect 0 1 4 1 #00FF00
)",
                   &artwork))
      << error_;
  const art::Canvas& canvas = artwork.images[0];
  // Decodes one encoding and compares every pixel. A transparent pixel must decode to colour 0,
  // and for an icon its mask bit must be 1, while opaque pixels have mask 0.
  const auto check = [&canvas](const art::Bytes& dib, bool icon) {
    ce::resources::DibImage image;
    ASSERT_TRUE(ce::resources::DecodeDib(dib.data(), dib.size(), icon, &image));
    ASSERT_EQ(image.width, 7);
    ASSERT_EQ(image.height, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) {
        const art::Colour c = canvas.At(x, y);
        EXPECT_EQ(image.colour[y * 7 + x], c.opaque ? Rgb(c) : 0u) << x << ", " << y;
        if (icon) {
          EXPECT_EQ(image.mask[y * 7 + x], c.opaque ? 0 : 1) << x << ", " << y;
        }
      }
  };
  // The picture has at most seven gradient colours plus green, so it fits an 8-bit palette as well
  // as 24 bits.
  for (int depth : {24, 8}) {
    art::Bytes dib;
    std::string error;
    ASSERT_TRUE(art::EncodeBitmap(canvas, depth, &dib, &error)) << error;
    // The trace comes after encoding, so only failures inside check report the depth.
    SCOPED_TRACE(depth);
    check(dib, false);
  }
  check(art::EncodeIconImage(canvas), true);

  // 257 colours do not fit a palette.
  art::Canvas many(257, 1);
  // The red channel takes the low byte and green the high one, so x 256 becomes (0,1,0), distinct
  // from x 0. That gives 257 distinct colours.
  for (int x = 0; x < 257; ++x) many.Set(x, 0, {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), 0, true});
  art::Bytes dib;
  std::string error;
  EXPECT_FALSE(art::EncodeBitmap(many, 8, &dib, &error));
  EXPECT_NE(error.find("256"), std::string::npos);
}

TEST_F(Art, ErrorsNameTheFileAndLine) {
  Write("shared.art", "colour ink #FFFFFF\nbogus 1 2\n");
  struct Case {
    const char* text;
    const char* where;
    const char* why;
  };
  // Each case checks that the message contains a file:line prefix and a phrase. A missing image is
  // only found once the whole file has been read, so that case expects no line number.
  const Case cases[] = {
      {"image 4 4\nsparkle 1 1\n", "picture.art:2:", "unknown command"},
      {"rect 0 0 1 1 #FFFFFF\n", "picture.art:1:", "before \"image\""},
      {"image 4 4\nrect 0 0 1 #FFFFFF\n", "picture.art:2:", "a number"},
      {"image 4 4\nfill mauve\n", "picture.art:2:", "a colour"},
      {"image 4 4\ntext 0 0 #FFFFFF nofont \"A\"\n", "picture.art:2:", "no font"},
      {"image 4 4\nkey x #FFFFFF\npixels 0 0\n  xy\nend\n", "picture.art:3:", "without a key"},
      {"image 4 4\npixels 0 0\n", "picture.art:2:", "without \"end\""},
      {"image 0 4\n", "picture.art:1:", "whole number"},
      {"image 4 4\nfill \"#FFFFFF\n", "picture.art:2:", "unterminated"},
      {"include \"shared.art\"\nimage 4 4\n", "shared.art:2:", "unknown command"},
      {"colour ink #FFFFFF\n", "picture.art", "no image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    art::Artwork artwork;
    EXPECT_FALSE(Draw(c.text, &artwork));
    EXPECT_NE(error_.find(c.where), std::string::npos) << error_;
    EXPECT_NE(error_.find(c.why), std::string::npos) << error_;
  }
}

}  // namespace
