// Line breaking by the kinsoku rules, through the whole pipeline.

#include "format/kinsoku.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "command/format_state.h"
#include "format/composer.h"
#include "format/fill.h"
#include "format/format_test_util.h"
#include "sjis/sjis.h"
#include "tests/unit/test_run.h"

namespace {

using format_test::run_u8;
using format_test::sj;

TEST(KinsokuLists, DefaultsHoldTheirCharactersInOrder) {
  FormatState f;
  // sj_count counts characters, not bytes: 16 one-byte and 21 two-byte ones.
  EXPECT_EQ(sj_count(f.ktlist), 37u);
  EXPECT_EQ(f.ktlist.substr(0, 16), "\xA4\xA1,.;:\xA5)]}>\xA3\xDF\xDE!?");
  EXPECT_EQ(f.ktlist.substr(16), sj("、。，．；：・！？’”）〕］｝〉》＞」』】"));
  EXPECT_EQ(f.kmlist, "([{<\xA2" + sj("‘“（〔［｛〈《＜「『【"));
  EXPECT_EQ(sj_count(f.kilist), 56u);
  EXPECT_EQ(f.kilist.substr(0, 3), "-*\xA5");
  // The last two codes of the appended range, 0x875C and 0x875D.
  EXPECT_EQ(f.kilist.substr(f.kilist.size() - 4), "\x87\x5C\x87\x5D");
  EXPECT_EQ(f.kslist, sj("、。，．”）〕］｝〉》」』】"));
  EXPECT_EQ(f.kplist, sj("“（〔［｛〈《「『【"));
  EXPECT_TRUE(f.kdlist.empty());
  EXPECT_TRUE(f.kalist.empty());
}

TEST(KinsokuLists, MembershipNeverMatchesHalfAPair) {
  FormatState f;
  EXPECT_TRUE(in_list(f.ktlist, 0x8142));
  EXPECT_TRUE(in_list(f.ktlist, '!'));
  EXPECT_FALSE(in_list(f.ktlist, 0x42));  // trail byte of 0x8142
  EXPECT_FALSE(in_list(f.ktlist, 0));
}

TEST(KinsokuWordChars, FollowTheSwitches) {
  FormatState f;
  struct Case {
    unsigned code;
    // The expected results with both switches off, with only kc set and with only kn set.
    bool word, without_kc, without_kn;
  } cases[] = {
      {'a', true, false, true},      {'Z', true, false, true},      {'5', true, false, true},
      {'-', false, false, false},    {0xB1, false, false, false},   {0x8260, true, true, false},
      {0x824F, true, true, false},   {0x839F, true, true, false},   {0x8440, true, true, false},
      {0x88A0, false, false, false}, {0x82A0, false, false, false},
  };
  for (const Case& c : cases) {
    // Both are cleared because the previous round leaves knflag set.
    f.kcflag = f.knflag = 0;
    EXPECT_EQ(is_word_char(f, c.code), c.word) << std::hex << c.code;
    f.kcflag = 255;
    EXPECT_EQ(is_word_char(f, c.code), c.without_kc) << std::hex << c.code;
    f.kcflag = 0;
    f.knflag = 255;
    EXPECT_EQ(is_word_char(f, c.code), c.without_kn) << std::hex << c.code;
  }
  f.knflag = 0;
  f.kalist = "-";
  EXPECT_TRUE(is_word_char(f, '-'));
}

struct BreakCase {
  const char* name;
  std::function<void(FormatState&)> setup;
  const char* input;
  const char* output;
};

// Five full-width characters fill such a line exactly, so the sixth one starts at column 10 and
// overflows.
void wrap10(FormatState& f) {
  f.wflag = 255;
  f.width = 10;
}

// In the first case the full stop starts at column 10 and hangs. The next character, at column 12,
// finds the hanging place taken, and the search accepts column 12 at once because it is still
// within width + 2.
const BreakCase kBreakCases[] = {
    {"full stop one column past the width hangs", wrap10, "あいうえお。かきく\n",
     "あいうえお。\nかきく\n"},
    {"no hanging takes the previous character down",
     [](FormatState& f) {
       wrap10(f);
       f.koflag = 255;
     },
     "あいうえお。かきく\n", "あいうえ\nお。かきく\n"},
    {"no hanging goes further left past closing marks",
     [](FormatState& f) {
       wrap10(f);
       f.koflag = 255;
     },
     "あいうえ」。かきく\n", "あいう\nえ」。かき\nく\n"},
    {"only the first of two closing marks hangs", wrap10, "あいうえお」。か\n",
     "あいうえ\nお」。か\n"},
    {"a mark in kdlist never hangs",
     [](FormatState& f) {
       wrap10(f);
       // These bytes are the full stop, 0x8142. It is still in ktlist, but kdlist takes away its
       // right to hang while also keeping it from beginning a line.
       f.kdlist = "\x81\x42";
     },
     "あいうえお。かきく\n", "あいうえ\nお。かきく\n"},
    {"kx cuts at the overflowing character",
     [](FormatState& f) {
       wrap10(f);
       // find_break returns the overflowing column without any search, so even a full stop may
       // begin a line.
       f.kxflag = 255;
     },
     "あいうえお。かきく\n", "あいうえお\n。かきく\n"},
    {"a Western word longer than the line is cut where it fills the line", wrap10,
     "abcdefghijklmno\n", "abcdefghij\nklmno\n"},
    {"a split falls before a blank, which is dropped", wrap10, "abcd efgh ijkl\n",
     "abcd efgh\nijkl\n"},
    {"Western words are kept whole", wrap10, "ab cdefghijk\n", "ab\ncdefghijk\n"},
    {"kh does not cut between letters",
     [](FormatState& f) {
       wrap10(f);
       f.khflag = 255;
     },
     "ab cdefghijk\n", "ab\ncdefghijk\n"},
    {"half-width katakana are split by the kh relaxation", wrap10, "ｱｲｳｴｵｶｷｸｹｺｻｼ\n",
     "ｱｲｳｴｵｶｷｸｹｺ\nｻｼ\n"},
    {"kh cuts a hyphenated word after the hyphen",
     [](FormatState& f) {
       wrap10(f);
       f.khflag = 255;
     },
     "aaaa bbb-ccc\n", "aaaa bbb-\nccc\n"},
    {"ka keeps hyphenated words together",
     [](FormatState& f) {
       wrap10(f);
       f.khflag = 255;
       // As a word character the hyphen ties both halves together, and the search goes on to the
       // blank at column 4.
       f.kalist = "-";
     },
     "aaaa bbb-ccc\n", "aaaa\nbbb-ccc\n"},
    {"an opening bracket never ends a line", wrap10, "あいうえ「かき」\n", "あいうえ\n「かき」\n"},
    {"indentation leaving two columns is kept",
     [](FormatState& f) {
       wrap10(f);
       f.indent = 8;
     },
     "ab\n", "        ab\n"},
    {"indentation leaving less than two columns is dropped",
     [](FormatState& f) {
       wrap10(f);
       // Only one column would be left for text, so the whole indentation goes, not just a part of
       // it.
       f.indent = 9;
     },
     "ab\n", "ab\n"},
    {"without kj a half-width character may end a line before a full-width one", wrap10,
     "あいうえaか\n", "あいうえa\nか\n"},
    {"kk splits only at punctuation",
     [](FormatState& f) {
       wrap10(f);
       f.kkflag = 255;
     },
     "あい、うえおかき\n", "あい、\nうえおかき\n"},
    {"kk without punctuation relaxes to the ordinary rules",
     [](FormatState& f) {
       wrap10(f);
       f.kkflag = 255;
     },
     "あいうえおかき\n", "あいうえお\nかき\n"},
    {"kz splits only before a blank",
     [](FormatState& f) {
       wrap10(f);
       // Only column 4 has a blank after it. That blank is then dropped from the start of the
       // second line.
       f.kzflag = 255;
     },
     "あい　うえおかき\n", "あい\nうえおかき\n"},
    {"kj keeps a half-width character with the full-width one after it",
     [](FormatState& f) {
       wrap10(f);
       // The letter is at column 8 and the full-width character after it overflows from column 9.
       // kj refuses the split between them, so both move down.
       f.kjflag = 255;
     },
     "あいうえaか\n", "あいうえ\naか\n"},
};

TEST(KinsokuBreak, FollowsTheRules) {
  for (const BreakCase& c : kBreakCases) {
    EXPECT_EQ(run_u8(c.input, c.setup), c.output) << c.name;
  }
}

}  // namespace

namespace {

TEST(KinsokuBreak, BreakLimitReplacesTheRightLimit) {
  TestRun run;
  Context& cx = run.cx;
  cx.fmt.wflag = 255;
  cx.fmt.width = 10;
  paragraph_start(cx);
  cx.line.breaklimit = 6;
  put_text(cx, "abc def ghij");
  EXPECT_EQ(run.sys.out(), "abc\r\n");
  EXPECT_EQ(cx.line.xpos, 8);
  // A new line has no break limit.
  EXPECT_EQ(cx.line.breaklimit, 0);
}

}  // namespace

namespace {

// The break search of the fast layers against the general one: lines made
// of characters of each class the rules tell apart (kana and kanji, closing
// and opening marks, letters and digits of both widths, blanks of every
// kind, half-width katakana, a hyphen, a repeated mark), under each
// kinsoku switch and with lists of their own, split at every column.
TEST(KinsokuBreak, FastSearchAgreesWithTheGeneralOne) {
  const std::string pieces[] = {sj("あ"), sj("漢"), sj("カ"), sj("。"), sj("、"), sj("「"),
                                sj("」"), sj("ー"), sj("…"), sj("Ａ"), sj("１"), sj("α"),
                                sj("　"), sj("ｱ"),  sj("･"),  "\x86\x40", "a", "Z", "7",
                                " ",      "\t",     "(",      ")",      "-",       ".", "\x81"};
  const size_t n_pieces = sizeof pieces / sizeof pieces[0];
  struct Switches {
    const char* name;
    std::function<void(FormatState&)> set;
  };
  const Switches switches[] = {
      {"defaults", [](FormatState&) {}},
      {"kz", [](FormatState& f) { f.kzflag = 255; }},
      {"kh", [](FormatState& f) { f.khflag = 255; }},
      {"kj", [](FormatState& f) { f.kjflag = 255; }},
      {"kk", [](FormatState& f) { f.kkflag = 255; }},
      {"kb", [](FormatState& f) { f.kbflag = 255; }},
      {"kc kn", [](FormatState& f) { f.kcflag = f.knflag = 255; }},
      {"ko", [](FormatState& f) { f.koflag = 255; }},
      {"nk", [](FormatState& f) { f.nkflag = 255; }},
      {"lists",
       [](FormatState& f) {
         f.kulist = sj("ー…");
         f.kalist = "-";
         f.kmlist += sj("漢");
         f.ktlist += sj("カ");
         f.kdlist = sj("。");
         ++f.lists_generation;
       }},
  };
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return seed >> 16;
  };
  for (int line = 0; line < 300; ++line) {
    std::string text;
    const unsigned count = 6 + next() % 10;
    for (unsigned i = 0; i < count; ++i) text += pieces[next() % n_pieces];
    for (const Switches& s : switches) {
      TestRun run;
      Context& cx = run.cx;
      s.set(cx.fmt);
      paragraph_start(cx);
      put_text_bytes(cx, text);
      cx.fmt.wflag = 255;
      cx.fmt.width = static_cast<int16_t>(4 + line % 12);
      for (int col = 0; col <= cx.line.xpos; col = next_column(cx, col)) {
        cx.drv.fast = true;
        const int fast = find_break(cx, col);
        cx.drv.fast = false;
        const int general = find_break(cx, col);
        EXPECT_EQ(fast, general) << s.name << " width " << cx.fmt.width << " column " << col
                                 << ": " << dump_line(cx);
        if (col == cx.line.xpos) break;
      }
    }
  }
}

}  // namespace
