#include "engine/song_text.h"

#include <ce/text.h>
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "smf_writer.h"

namespace {

using smf::Hex;

// `text` (UTF-8 here) as code page `codePage` writes it; fails the test when a character
// has no form there.
std::string Encode(std::string_view text, UINT codePage) {
  const std::u16string wide = ce::Utf16FromUtf8(text);
  if (codePage == CP_UTF8) return std::string(text);
  char bytes[256];
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), bytes,
                                         sizeof bytes, nullptr, &usedDefault);
  EXPECT_FALSE(usedDefault) << text << " in " << codePage;
  return std::string(bytes, static_cast<size_t>(length));
}

struct Titles {
  UINT codePage;
  const char* name;
  std::vector<std::string_view> titles;
  size_t right;  // how many a title alone decides right
};

// Titles as songs carry them: short ones (one or two characters), second bytes 0x5C in
// Shift-JIS (ソ, 表, 能, 十, 予, 申, 暴), its extensions (①, Ⅲ, ㈱, 髙), half-width kana, and
// Western titles whose bytes are also valid Shift-JIS ("Pokémon", "Über", "À la").
const std::vector<std::string_view> kJapanese = {
    "表示ソング", "春", "夜曲", "ソナタ", "能登の海", "十五夜お月さん", "予感", "申し訳ない", "暴れん坊将軍",
    "交響曲第９番", "月光 第１楽章", "さくらさくら", "君が代", "荒城の月", "故郷（ふるさと）",
    "ドラゴンクエスト序曲", "ファイナルファンタジー", "「カノン」パッヘルベル", "星に願いを", "愛の夢 第３番",
    "エリーゼのために", "運命", "乙女の祈り", "雨だれ前奏曲", "ボレロ", "トルコ行進曲", "剣の舞", "ﾋﾟｱﾉ曲",
    "第九「歓喜の歌」", "機動戦士ガンダム", "ソ", "Track 1 ピアノ", "表", "ﾄﾞﾗﾑ", "ｶﾗｵｹ ﾒﾄﾞﾚｰ", "ﾃｽﾄ",
    "GMピアノ", "GM Demo ソング"};

std::vector<std::string_view> ShiftJisTitles() {
  std::vector<std::string_view> titles = kJapanese;
  for (std::string_view extended : {"組曲①", "②エチュード", "Ⅲ. ロンド", "㈱サウンド工房デモ", "髙橋のテーマ", "～序章～"}) {
    titles.push_back(extended);
  }
  return titles;
}

const std::vector<std::string_view> kWestern = {
    "Für Elise", "café", "Café au lait", "Pokémon Theme", "Mädchen", "Señor", "niño", "España", "Ésta",
    "À la claire fontaine", "Ça plane pour moi", "Déjà vu", "Ave María", "Öl", "Über", "Ständchen",
    "Frère Jacques", "La Bohème", "Märchen", "Schön", "Canción", "Corazón", "Noël", "Mañana", "Dónde",
    "Les Misérables", "Piña colada", "€uro Dance", "Fußball", "Grüß Gott", "Åsa", "Øresund", "Björk",
    "Crème brûlée", "Zoë", "Élan", "Égalité", "Tränen", "Götterdämmerung", "Müller", "Für", "Señorita", "Bésame mucho",
    "Mädel", "Schöne Maid", "Édith", "Ölmühle", "Ação"};

const std::vector<std::string_view> kUtf8 = {
    "Für Elise — 月光", "Café del Mar", "Œuvre", "Ñandú", "Ода к радости", "Γειά σου", "月光", "春", "ソナタ",
    "Señor", "naïve", "Déjà vu", "São Paulo", "Zoë", "Ωmega", "🎵 Theme", "Fußball", "é", "Ä", "表示ソング",
    "①番", "Ⅲ. ロンド", "Mötley Crüe", "Ærø", "Ça va", "¡Olé!", "Пусть", "夜曲", "über", "Noël"};

// Each title alone, as the only text of its song, is decoded back to what was written for
// the share of each encoding stated here. Shift-JIS (44 of 44) and UTF-8 (30 of 30) are
// always right. A Western title (46 of 48) is right unless its bytes are also valid
// Shift-JIS without reading as Latin words ("À la claire fontaine"), or valid EUC-JP that
// the detector takes for it ("Ação"). EUC-JP (11 of 38) is right only where the detector
// names it, which on a title this short it mostly does not.
TEST(SongTextTest, ShareOfTitlesDecidedRight) {
  const Titles sets[] = {
      {932, "Shift-JIS", ShiftJisTitles(), ShiftJisTitles().size()},
      {CP_UTF8, "UTF-8", kUtf8, kUtf8.size()},
      {1252, "Western", kWestern, 46},
      {20932, "EUC-JP", kJapanese, 11},
  };
  for (const Titles& set : sets) {
    size_t right = 0;
    std::string wrong;
    for (std::string_view title : set.titles) {
      const std::string bytes = Encode(title, set.codePage);
      const SongText text{bytes};
      if (DecodeText(bytes, DecideTextEncoding({&text, 1})) == ce::Utf16FromUtf8(title)) {
        ++right;
      } else {
        wrong += " \"" + std::string(title) + "\"";
      }
    }
    std::cout << set.name << ": " << right << " of " << set.titles.size() << " right; wrong:" << wrong << "\n";
    EXPECT_GE(right, set.right) << set.name << " wrong:" << wrong;
  }
}

TEST(SongTextTest, AllTextsOfASongDecideTogether) {
  const std::string collision = Encode("À la claire fontaine", 1252);  // valid Shift-JIS alone
  const std::string lyric = Encode("Il y a longtemps que je t'aime, café", 1252);
  const std::string utf8Lyric = "Mein Mädchen";
  // An EUC-JP title that the detector does not name alone, with the lyrics of its song.
  const std::string eucTitle = Encode("運命", 20932);
  const std::string eucLyric = Encode("さくら さくら やよいの空は 見わたす限り かすみか雲か", 20932);
  const struct {
    const char* label;
    std::vector<SongText> texts;
    TextEncoding encoding;
  } cases[] = {
      {"a Western title that Shift-JIS also reads", {{collision}}, TextEncoding::kShiftJis},
      {"... and a lyric that it cannot", {{collision}, {lyric}}, TextEncoding::kWestern},
      {"a byte-order mark decides for all", {{"\xEF\xBB\xBFTitle"}, {collision}}, TextEncoding::kUtf8},
      {"one text not UTF-8 keeps all from UTF-8", {{utf8Lyric}, {"Caf\xE9"}}, TextEncoding::kWestern},
      {"an EUC-JP title alone, valid Shift-JIS too (half-width kana)", {{eucTitle}}, TextEncoding::kShiftJis},
      {"... and with its lyrics", {{eucTitle}, {eucLyric}}, TextEncoding::kEucJp},
      {"plain ASCII", {{"Intro"}, {"la la"}}, TextEncoding::kShiftJis},
      {"no texts", {}, TextEncoding::kShiftJis},
      {"a Shift-JIS text cut inside its last character", {{"\x83\x65\x83\x58\x83", true}}, TextEncoding::kShiftJis},
      {"the same text whole", {{"\x83\x65\x83\x58\x83"}}, TextEncoding::kWestern},
      {"user-defined Shift-JIS characters", {{"Se\xF1or"}, {"Espa\xF1" "a"}}, TextEncoding::kWestern},
  };
  for (const auto& c : cases) EXPECT_EQ(DecideTextEncoding(c.texts), c.encoding) << c.label;

  EXPECT_EQ(DecodeText("\xEF\xBB\xBFTitle", TextEncoding::kUtf8), u"Title") << "the mark is not shown";
  EXPECT_EQ(DecodeText("\x83\x65\x83\x58\x83", TextEncoding::kShiftJis), u"テス\uFFFD");
}

TEST(SongTextTest, TextEventsOfATrack) {
  const smf::Chunk track = smf::Track({
      smf::Text(0, 0x03, "Name"),
      smf::Event(0, "90 3C 40"),
      smf::Event(10, "3E 40"),  // running status
      smf::SysEx(0, Hex("7E 7F 09 01 F7")),
      smf::Text(0, 0x05, "Lyric"),
      smf::Meta(0, 0x7F, Hex("FF 01 05")),  // sequencer data that looks like a text event
      smf::Event(0, "C0 05"),
      smf::Text(0, 0x0F, "Last kind"),
      smf::Tempo(0, 500000),
      smf::Text(0, 0x01, std::string(200, 'x')),  // a length of two bytes
  });
  std::vector<std::string> found;
  for (const SongText& text : TextEventsOf(track.body)) {
    EXPECT_FALSE(text.cut);
    found.emplace_back(text.bytes);
  }
  EXPECT_EQ(found, (std::vector<std::string>{"Name", "Lyric", "Last kind", std::string(200, 'x')}));

  // A text that runs past the data is kept as far as it goes; a stray data byte without a
  // status ends the walk.
  const smf::Bytes cut = Hex("00 FF 01 08 41 42 43");
  const auto texts = TextEventsOf(cut);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].bytes, "ABC");
  EXPECT_TRUE(texts[0].cut);
  EXPECT_TRUE(TextEventsOf(Hex("00 3C 40 00 FF 01 01 41")).empty());
}

}  // namespace
