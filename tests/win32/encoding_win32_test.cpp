// The GBK conversions of the Windows build, made with the system's code page
// 936, must agree with the game's other builds: the same bytes for the
// game's texts, and the same replacement for damage.
#include "console/win32/encoding_win32.h"

#include <gtest/gtest.h>

#include "console/encoding.h"

namespace vqz {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

TEST(Win32Encoding, GameTextsConvertBothWays) {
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
      {"€", "\x80"},  // the code page's one single-byte glyph
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf8_to_gbk(c.utf8), c.gbk);
    EXPECT_EQ(gbk_to_utf8(c.gbk), c.utf8);
  }
}

TEST(Win32Encoding, WhatGbkLacksIsOneQuestionMarkACharacter) {
  EXPECT_EQ(utf8_to_gbk("a한b"), "a?b");
  EXPECT_EQ(utf8_to_gbk("\xF0\x9F\x98\x80!"), "?!");  // beyond the BMP: one character
  EXPECT_EQ(utf8_to_gbk("\xEE\x80\x80"), "?");        // private use: no GBK reader knows it
  // Malformed UTF-8: one "?" for the bytes its lead byte claims.
  EXPECT_EQ(utf8_to_gbk("\xE4\xB8\xAD\xC0\xAF"), "\xD6\xD0?");
  EXPECT_EQ(utf8_to_gbk("a\xE4\xB8"), "a?");  // cut off at the end
}

TEST(Win32Encoding, EachBadGbkSequenceIsOneReplacementAndTheRestConverts) {
  const std::string r = kReplacement;
  struct Case {
    std::string gbk, utf8;
  } cases[] = {
      {"\xFF", r},
      {"\xC4\xE3\x81", "你" + r},      // a lead byte cut off by the end
      {"\x81 \xC4\xE3", r + " 你"},    // ... or by a blank, which still shows
      {"\xB0\n\xBA\xC3", r + "\n好"},  // ... or by a line end
      {"\xAA\xA1\xBA\xC3", r + "好"},  // a user-defined pair, no character
      {"\xFF\xFF", r + r},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(gbk_to_utf8(c.gbk), c.utf8);
  }
}

TEST(Win32Encoding, Utf16OfTheGameTexts) {
  EXPECT_EQ(utf8_to_utf16("新·啾啾迷阵记"), L"新·啾啾迷阵记");
  EXPECT_EQ(utf16_to_utf8(L"存档码 1"), "存档码 1");
  EXPECT_EQ(utf16_to_utf8(std::wstring(1, wchar_t(0xD800))), kReplacement);  // lone surrogate
  EXPECT_EQ(utf8_to_utf16("a\xFF"), L"a\xFFFD");
  EXPECT_EQ(utf8_to_utf16(""), L"");
}

}  // namespace
}  // namespace vqz
