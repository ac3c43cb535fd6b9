// The desktop's icons as the build draws them: every size a desktop asks for, the large ones
// the artwork's own pixels scaled up by a whole factor (each pixel a square block).
#include <gtest/gtest.h>

#include <string>

#include "screenshot.h"

namespace {

TEST(DesktopIcons, LargeSizesAreTheSmallOnesInWholeBlocks) {
  const struct {
    int size, from;
  } sizes[] = {{48, 16}, {64, 32}, {128, 32}, {256, 32}};
  for (const char* icon : {"apps/melodeck", "apps/melodeck-lite", "apps/queuewright", "mimetypes/audio-x-dkq"}) {
    for (const auto& s : sizes) {
      SCOPED_TRACE(std::string(icon) + " at " + std::to_string(s.size));
      const auto path = [icon](int size) { return std::string(ICONS) + "/" + std::to_string(size) + "/" + icon + ".png"; };
      const screenshot::Shot large = screenshot::Read(path(s.size)), small = screenshot::Read(path(s.from));
      ASSERT_EQ(large.width, s.size);
      ASSERT_EQ(large.height, s.size);
      ASSERT_EQ(small.width, s.from);
      const int factor = s.size / s.from;
      int differing = 0;
      for (int y = 0; y < s.size; ++y) {
        for (int x = 0; x < s.size; ++x) differing += large.At(x, y) != small.At(x / factor, y / factor);
      }
      EXPECT_EQ(differing, 0);
    }
  }
}

}  // namespace
