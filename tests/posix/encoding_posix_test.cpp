// The GBK conversions of the Linux and macOS builds, made with iconv: the
// same bytes for the game's texts as the Windows build's code page gives,
// the same replacement for damage, texts of any length whole, and nothing
// held on to from one conversion to the next (a GBK terminal converts each
// line typed and each line shown).
#include <gtest/gtest.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <string>

#include "console/encoding.h"

namespace vqz {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

TEST(PosixEncoding, GameTextsConvertBothWays) {
  // GBK bytes worked out with iconv.
  struct Case {
    const char* utf8;
    const char* gbk;
  } cases[] = {
      {"新·啾啾迷阵记", "\xD0\xC2\xA1\xA4\xE0\xB1\xE0\xB1\xC3\xD4\xD5\xF3\xBC\xC7"},
      {"请输入读档码(./file/userdata.txt)",
       "\xC7\xEB\xCA\xE4\xC8\xEB\xB6\xC1\xB5\xB5\xC2\xEB(./file/userdata.txt)"},
      {"标准输入已结束,游戏退出",
       "\xB1\xEA\xD7\xBC\xCA\xE4\xC8\xEB\xD2\xD1\xBD\xE1\xCA\xF8,\xD3\xCE\xCF\xB7\xCD\xCB\xB3\xF6"},
      {"a0 \n\t~", "a0 \n\t~"},
      {"a", "a"},  // one byte, the whole text
      {"中", "\xD6\xD0"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf8_to_gbk(c.utf8), c.gbk);
    EXPECT_EQ(gbk_to_utf8(c.gbk), c.utf8);
  }
}

TEST(PosixEncoding, WhatGbkLacksIsOneQuestionMarkACharacter) {
  EXPECT_EQ(utf8_to_gbk("a한b"), "a?b");
  EXPECT_EQ(utf8_to_gbk("\xF0\x9F\x98\x80!"), "?!");  // beyond the BMP: one character
  // Malformed UTF-8: one "?" for the bytes its lead byte claims.
  EXPECT_EQ(utf8_to_gbk("\xE4\xB8\xAD\xC0\xAF"), "\xD6\xD0?");
  EXPECT_EQ(utf8_to_gbk("a\xE4\xB8"), "a?");  // cut off at the end
}

TEST(PosixEncoding, EachBadGbkSequenceIsOneReplacementAndTheRestConverts) {
  const std::string r = kReplacement;
  struct Case {
    std::string gbk, utf8;
  } cases[] = {
      {"\xFF", r},
      {"\xC4\xE3\x81", "你" + r},      // a lead byte cut off by the end
      {"\x81 \xC4\xE3", r + " 你"},    // ... or by a blank, which still shows
      {"\xB0\n\xBA\xC3", r + "\n好"},  // ... or by a line end
      {"\xAA\xA1\xBA\xC3", r + "好"},  // a user-defined pair, no character
      {"\xBA\xC3\xAA\xA1", "好" + r},  // ... the last two bytes of the text
      {"\xFF\xFF", r + r},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(gbk_to_utf8(c.gbk), c.utf8);
  }
}

// Longer than the conversion takes at a time: an announcement's page, a
// long paste. Every glyph arrives, in its order, and a damaged byte far in
// is still one replacement.
TEST(PosixEncoding, ALongTextConvertsWhole) {
  std::string utf8, gbk;
  for (int i = 0; i < 3000; ++i) {
    utf8 += i % 100 == 99 ? "好\n" : "中";
    gbk += i % 100 == 99 ? "\xBA\xC3\n" : "\xD6\xD0";
  }
  // Compared whole, not printed: a failure would show pages of bytes.
  EXPECT_TRUE(utf8_to_gbk(utf8) == gbk);
  EXPECT_TRUE(gbk_to_utf8(gbk) == utf8);
  EXPECT_TRUE(gbk_to_utf8(gbk + "\xFF" + gbk) == utf8 + kReplacement + utf8);
  EXPECT_TRUE(utf8_to_gbk(utf8 + "한" + utf8) == gbk + "?" + gbk);
}

#ifdef __GLIBC__
// A long game in a GBK terminal converts every line: the memory in use
// stays as it was however many conversions are made.
TEST(PosixEncoding, ConversionsHoldNoMemory) {
  auto in_use = [] { return mallinfo2().uordblks; };
  for (int i = 0; i < 100; ++i) gbk_to_utf8(utf8_to_gbk("第一章节"));
  const std::size_t before = in_use();
  for (int i = 0; i < 20000; ++i) gbk_to_utf8(utf8_to_gbk("第一章节"));
  // 40000 conversions: a handle kept from each would be megabytes.
  EXPECT_LT(in_use(), before + 64 * 1024);
}
#endif

}  // namespace
}  // namespace vqz
