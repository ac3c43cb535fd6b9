/*
 * Tests conversion between host paths and file URIs. Paths are encoded and decoded back unchanged.
 * The decoder accepts what clients send: a scheme in any case, "localhost" as host, lower-case
 * escapes and unescaped characters. It refuses other schemes, other hosts, relative or empty
 * forms, bad escapes and an escaped NUL.
 */
#include "mpris/media_uri.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Letters, digits, ~ _ - . and the slash stay as they are. A space, #, % and ? are escaped, and
// each UTF-8 byte of a non-ASCII name gets its own %XX.
TEST(MediaUri, HostPathsRoundTripThroughPercentEncoding) {
  const struct {
    std::string path;
    std::string uri;
  } cases[] = {
      {"/home/u/song.mid", "file:///home/u/song.mid"},
      {"/m/a b#1%?.mid", "file:///m/a%20b%231%25%3F.mid"},
      {"/曲/夜空.mid", "file:///%E6%9B%B2/%E5%A4%9C%E7%A9%BA.mid"},
      {"/a~b_c-d.e", "file:///a~b_c-d.e"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mpris::FileUriFromHostPath(c.path), c.uri);
    EXPECT_EQ(mpris::HostPathFromFileUri(c.uri), c.path) << c.uri;
  }
}

TEST(MediaUri, ReadsWhatClientsSendAndRefusesTheRest) {
  const struct {
    const char* uri;
    std::optional<std::string> path;
  } cases[] = {
      {"FILE:///x.mid", "/x.mid"},
      {"file://localhost/x.mid", "/x.mid"},
      {"file:///a%2fb%E3%81%82", "/a/bあ"},
      {"file:///unescaped space", "/unescaped space"},
      {"http://host/x.mid", std::nullopt},
      {"file://otherhost/x.mid", std::nullopt},
      {"file:x.mid", std::nullopt},
      {"file://", std::nullopt},
      {"file:///x%2", std::nullopt},
      {"file:///x%", std::nullopt},
      {"file:///x%G1", std::nullopt},
      {"file:///x%00y", std::nullopt},
      {"/x.mid", std::nullopt},
  };
  // An escaped slash (%2f) decodes to a plain "/" in the path.
  for (const auto& c : cases) EXPECT_EQ(mpris::HostPathFromFileUri(c.uri), c.path) << c.uri;
}

}  // namespace
