// Paragraph filling: joining input lines, the blank rules, auto-indentation
// and paragraph ends, through the whole pipeline.

#include "format/fill.h"

#include <gtest/gtest.h>

#include "command/format_state.h"
#include "format/format_test_util.h"
#include "tests/unit/test_run.h"

namespace {

using format_test::run_u8;

// One run of the whole pipeline. The texts are UTF-8 and go through Shift_JIS and back in run_u8,
// which also drops the CR before each LF, so expected output is written with plain "\n".
struct FillCase {
  const char* name;
  // Called once on a fresh format state before any input is read. It must hold a function, since
  // run calls it without a check and an empty std::function throws.
  std::function<void(FormatState&)> setup;
  const char* input;
  const char* output;
};

// Base settings of the tables. At 40 columns the texts of the join, paragraph and blank tables fit
// on one line, so a newline in their output marks a paragraph end or an empty line and not a
// wrapped word.
void fill40(FormatState& f) {
  f.fflag = 255;
  f.wflag = 255;
  f.width = 40;
}

// Builds a setup that layers three steps: the base settings, the width, then the case's own
// changes. Because `extra` runs last it can replace what fill40 set, as the cases with fflag 1 or
// 3 do.
template <typename F>
std::function<void(FormatState&)> with(F extra, int width = 40) {
  // Captures by copy, because the returned function sits in a table and runs long after this call
  // has ended.
  return [extra, width](FormatState& f) {
    fill40(f);
    // Has to follow fill40, which would put the width back to 40.
    f.width = static_cast<int16_t>(width);
    extra(f);
  };
}

// The separator depends on the characters on both sides of the line end. With kjflag, for
// instance, "abc" then "漢字" gets a blank, but the reverse order gets none. With keflag the word
// before the full stop decides: "Mr." keeps one blank, while "Smith.", with five letters, gets
// two. The last case has no line end inside its text and shows the single blank of the input
// growing to two.
const FillCase kJoinCases[] = {
    {"Western lines are joined with one blank", fill40, "aaa bbb\nccc ddd\n", "aaa bbb ccc ddd\n"},
    {"kf joins without a blank", with([](FormatState& f) { f.kfflag = 255; }), "aaa bbb\nccc ddd\n",
     "aaa bbbccc ddd\n"},
    {"kanji to kanji without a blank", fill40, "漢字\n漢字\n", "漢字漢字\n"},
    {"kanji to a Latin letter with a blank", fill40, "漢字\nabc\n", "漢字 abc\n"},
    {"ss: kanji to a Latin letter without a blank", with([](FormatState& f) { f.ssflag = 255; }),
     "漢字\nabc\n", "漢字abc\n"},
    {"kj: a blank after a Latin letter", with([](FormatState& f) { f.kjflag = 255; }),
     "abc\n漢字\n", "abc 漢字\n"},
    {"kj: none after a kanji", with([](FormatState& f) { f.kjflag = 255; }), "漢字\nabc\n",
     "漢字abc\n"},
    {"full-width letters are joined with a full-width blank", fill40, "ＡＢ\nＣＤ\n",
     "ＡＢ　ＣＤ\n"},
    {"a line ending in a blank keeps it as the only separator", fill40, "abc \ndef\n", "abc def\n"},
    {"sj makes a run of blanks at the line end one", with([](FormatState& f) { f.sjflag = 255; }),
     "abc   \ndef\n", "abc def\n"},
    {"ke: two blanks after a sentence end", with([](FormatState& f) { f.keflag = 255; }),
     "It ends here.\nThen more.\n", "It ends here.  Then more.\n"},
    {"ke: one blank after a title abbreviation", with([](FormatState& f) { f.keflag = 255; }),
     "Ask Mr.\nSmith now.\n", "Ask Mr. Smith now.\n"},
    {"ke: a word of five letters ends a sentence", with([](FormatState& f) { f.keflag = 255; }),
     "Hello Smith.\nNext.\n", "Hello Smith.  Next.\n"},
    {"ke: an acronym ends a sentence", with([](FormatState& f) { f.keflag = 255; }),
     "Ask the USA.\nNow.\n", "Ask the USA.  Now.\n"},
    {"ke: after a closing parenthesis", with([](FormatState& f) { f.keflag = 255; }),
     "(it is so.)\nNow.\n", "(it is so.)  Now.\n"},
    {"ke with sj inside a line", with([](FormatState& f) { f.keflag = f.sjflag = 255; }),
     "It ends here. Then more.\n", "It ends here.  Then more.\n"},
};

// Several cases come in pairs that differ in one setting. By default indentation begins a
// paragraph; with hflag the unindented line does, so "aaa", "bbb", "  ccc" gives "aaa" and "bbb
// ccc". On lines parted by blank ones, ilflag 1 gives "aaa" and "bbb" on two lines, and ilflag 2
// gives "aaa bbb".
const FillCase kParagraphCases[] = {
    {"an indented line begins a new paragraph", fill40, "aaa\n  bbb\n", "aaa\n  bbb\n"},
    {"with h a line without indentation begins one", with([](FormatState& f) { f.hflag = 255; }),
     "aaa\nbbb\n  ccc\n", "aaa\nbbb ccc\n"},
    {"a blank line ends a paragraph", fill40, "aaa\n\nbbb\n", "aaa\n\nbbb\n"},
    {"af: the same indentation continues the paragraph",
     with([](FormatState& f) { f.afflag = f.aiflag = 255; }), "    aaa\n    bbb\n      ccc\n",
     "    aaa bbb\n      ccc\n"},
    {"f 3: less indentation continues, more begins a new paragraph",
     with([](FormatState& f) { f.fflag = 3; }), "    aaa\n  bbb\n      ccc\n",
     "    aaa bbb\n      ccc\n"},
    {"f 1 joins whatever the indentation", with([](FormatState& f) { f.fflag = 1; }),
     "aaa\n      bbb\n", "aaa bbb\n"},
    {"f 3: a full-width bullet begins a new item", with([](FormatState& f) { f.fflag = 3; }),
     "・aaa\n・bbb\n", "・aaa\n・bbb\n"},
    {"il: blank lines vanish but end paragraphs", with([](FormatState& f) { f.ilflag = 1; }),
     "aaa\n\nbbb\n", "aaa\nbbb\n"},
    {"il 2: blank lines do not even separate paragraphs",
     with([](FormatState& f) { f.ilflag = 2; }), "aaa\n\n\nbbb\n", "aaa bbb\n"},
    {"al: an empty line after a paragraph ended by indentation",
     with([](FormatState& f) { f.alflag = 255; }), "aaa\n  bbb\n", "aaa\n\n  bbb\n"},
    {"al: one empty line where the input has a blank line",
     with([](FormatState& f) { f.alflag = 255; }), "aaa\n\nbbb\n", "aaa\n\nbbb\n"},
    {"al with il: the empty line also before a blank input line", with([](FormatState& f) {
       f.alflag = 255;
       // With alflag alone this input gives "aaa\n\nbbb\n"; ilflag 1 on top of it leaves an empty
       // line after "bbb" too.
       f.ilflag = 1;
     }),
     "aaa\n\nbbb\n", "aaa\n\nbbb\n\n"},
    {"the paragraph end trims blanks", fill40, "abc  \n", "abc\n"},
    {"sn keeps blanks at a paragraph end", with([](FormatState& f) { f.snflag = 255; }), "abc  \n",
     "abc  \n"},
    {"sn still trims a line of indentation only", with([](FormatState& f) {
       f.snflag = 255;
       // The empty first line must come out without these four blanks, although snflag keeps the
       // two blanks after "abc" in the case above.
       f.indent = 4;
     }),
     "\nabc\n", "\n    abc\n"},
    {"sn keeps leading blanks of the input on a line of its own",
     with([](FormatState& f) { f.snflag = 255; }), "   \nabc\n", "   \nabc\n"},
    {"a command character at a line start ends the paragraph",
     with([](FormatState& f) { f.cmddot = '.'; }), "aaa\n.x\n", "aaa\n.x\n"},
};

// Each input is a single line, so the results come from the rules for blanks inside a line and not
// from joining. asflag and ssflag are tested as opposites on the same words: one puts the blanks
// around "abc", the other takes them out.
const FillCase kBlankCases[] = {
    {"sj: a run of blanks becomes one", with([](FormatState& f) { f.sjflag = 255; }), "a   b\n",
     "a b\n"},
    {"sj: a blank after a full-width comma is dropped",
     with([](FormatState& f) { f.sjflag = 255; }), "あ、 い\n", "あ、い\n"},
    {"sj: a blank before an opening bracket is removed",
     with([](FormatState& f) { f.sjflag = 255; }), "あ 「い」\n", "あ「い」\n"},
    {"as: a blank between kanji and a Latin letter", with([](FormatState& f) { f.asflag = 255; }),
     "漢字abc漢字\n", "漢字 abc 漢字\n"},
    {"as: none after an opening or before a closing parenthesis",
     with([](FormatState& f) { f.asflag = 255; }), "(漢字)\n", "(漢字)\n"},
    {"ss: the blank between kanji and a Latin letter is removed",
     with([](FormatState& f) { f.ssflag = 255; }), "漢字 abc 漢字\n", "漢字abc漢字\n"},
    {"sh: a full-width blank as two half-width ones", with([](FormatState& f) { f.shflag = 255; }),
     "あ　い\n", "あ  い\n"},
};

// Learned indentation shows only on a second line, so those cases use width 20 and a last word
// that just fails to fit: "ab  cdef ghij" takes 13 columns, and a blank plus "klmnopq" would make
// 21. The two acflag cases use width 10. "ab" without its leading blanks gets (10 - 2) / 2 = 4
// blanks; with snflag the text is 4 columns wide, so 3 blanks are added to the 2 kept, giving 5.
const FillCase kIndentCases[] = {
    {"ai: two blanks after a number set the following lines' indentation",
     with([](FormatState& f) { f.aiflag = 255; }, 20), "1.  aaaa bbbb cccc dddd eeee\n",
     "1.  aaaa bbbb cccc\n    dddd eeee\n"},
    {"ai: a bullet and its blanks", with([](FormatState& f) { f.aiflag = 255; }, 20),
     "・ あいうえおかきくけこさしす\n", "・ あいうえおかきく\n   けこさしす\n"},
    {"ai: a full-width bullet alone", with([](FormatState& f) { f.aiflag = 255; }, 20),
     "・あいうえおかきくけこさしす\n", "・あいうえおかきくけ\n  こさしす\n"},
    {"a leading full-width blank indents only the first line", with([](FormatState&) {}, 20),
     "　あいうえおかきくけこさしす\n", "　あいうえおかきくけ\nこさしす\n"},
    {"h indents the following lines",
     with(
         [](FormatState& f) {
           f.hflag = 255;
           // Added to indent: the first line starts after 2 blanks, the following ones after 2 + 4
           // = 6.
           f.hvalue = 4;
           f.indent = 2;
         },
         20),
     "aaaa bbbb cccc dddd eeee\n", "  aaaa bbbb cccc\n      dddd eeee\n"},
    {"ip indents the first line of each paragraph",
     with(
         [](FormatState& f) {
           f.ipflag = 255;
           // Applies to the first line only, so "dddd" on the second line starts at the left edge.
           f.ipvalue = 3;
         },
         20),
     "aaaa bbbb cccc dddd eeee\n", "   aaaa bbbb cccc\ndddd eeee\n"},
    {"ai 2: a tab inside the line sets the indentation, written as a tab",
     with([](FormatState& f) { f.aiflag = 2; }, 20), "ab\tcdef ghij klmn\n",
     "ab\tcdef ghij\n\tklmn\n"},
    {"ai 3: a run of three blanks sets it", with([](FormatState& f) { f.aiflag = 3; }, 20),
     "ab   cdef ghij klmnop\n", "ab   cdef ghij\n     klmnop\n"},
    {"ai 3: two blanks do not", with([](FormatState& f) { f.aiflag = 3; }, 20),
     "ab  cdef ghij klmnopq\n", "ab  cdef ghij\nklmnopq\n"},
    {"ai 4: two blanks do", with([](FormatState& f) { f.aiflag = 4; }, 20),
     "ab  cdef ghij klmnopq\n", "ab  cdef ghij\n    klmnopq\n"},
    {"ai 3: a blank after a full-width blank", with([](FormatState& f) { f.aiflag = 3; }, 20),
     "ab　 cdef ghij klmnop\n", "ab　 cdef ghij\n     klmnop\n"},
    {"ai 1: blanks inside the line do not", with([](FormatState& f) { f.aiflag = 1; }, 20),
     "ab    cdef ghij klmnop\n", "ab    cdef ghij\nklmnop\n"},
    {"sn keeps leading blanks with ac", with([](FormatState& f) { f.snflag = f.acflag = 255; }, 10),
     "  ab\n", "     ab\n"},
    {"ip drops the leading blanks of the input",
     with(
         [](FormatState& f) {
           f.ipflag = 255;
           // Replaces the two leading blanks of the input and is not added to them: the result has
           // 3 blanks, not 5.
           f.ipvalue = 3;
         },
         10),
     "  ab\n", "   ab\n"},
    {"b keeps blanks at a paragraph end", with([](FormatState& f) { f.bflag = 255; }), "abc  \n",
     "abc  \n"},
    {"ii 1: an indented line still begins a paragraph, without its indentation",
     with([](FormatState& f) { f.iiflag = 1; }), "aaa\n   bbb\n", "aaa\nbbb\n"},
    {"ii 2: indentation never ends a paragraph", with([](FormatState& f) { f.iiflag = 2; }),
     "aaa\n   bbb\n", "aaa bbb\n"},
    {"ii ignores the input's indentation", with([](FormatState& f) { f.iiflag = 255; }), "   aaa\n",
     "aaa\n"},
    {"ac drops the leading blanks", with([](FormatState& f) { f.acflag = 255; }, 10), "  ab\n",
     "    ab\n"},
};

// Runs the half-open range [begin, end). Each case gets its own platform and context inside run,
// so no state passes from one to the next, and their order does not matter.
void run_cases(const FillCase* begin, const FillCase* end) {
  // EXPECT_EQ lets the loop go on after a failure, so one run reports every failing case by name.
  for (const FillCase* c = begin; c != end; ++c)
    EXPECT_EQ(run_u8(c->input, c->setup), c->output) << c->name;
}

TEST(FillJoin, PutsTheRightSeparator) { run_cases(std::begin(kJoinCases), std::end(kJoinCases)); }

TEST(FillParagraphs, EndWhereTheRulesSay) {
  run_cases(std::begin(kParagraphCases), std::end(kParagraphCases));
}

TEST(FillBlanks, FollowTheSpacingRules) {
  run_cases(std::begin(kBlankCases), std::end(kBlankCases));
}

TEST(FillIndent, LearnsTheFollowingLinesIndentation) {
  run_cases(std::begin(kIndentCases), std::end(kIndentCases));
}

TEST(FillClasses, Table) {
  EXPECT_TRUE(is_space_code('\t'));
  EXPECT_TRUE(is_space_code(0x8140));
  EXPECT_TRUE(is_space_code(0x8640));
  EXPECT_FALSE(is_space_code(0xA0));
  EXPECT_TRUE(is_japanese(0x82A0));
  EXPECT_TRUE(is_japanese(0x815B));
  EXPECT_TRUE(is_japanese(0x889F));
  EXPECT_FALSE(is_japanese(0x8141));
  EXPECT_FALSE(is_japanese(0x8260));
  EXPECT_TRUE(is_full_width_mark(0x8141));
  EXPECT_TRUE(is_full_width_mark(0xEB40));
  EXPECT_FALSE(is_full_width_mark(0x82A0));
}

}  // namespace

namespace {

struct SentenceCase {
  const char* line;
  // The character about to follow; it is passed separately and is not part of `line`.
  unsigned next;
  bool end;
};

// True needs a mark, one blank and then a capital: "It ends. " fails before 't', with two blanks
// or with none. Short capitalized words such as "Mr" and "Prof" count as titles, but "Hello",
// "USA" and "McDonald" do not. A full stop with no word before it ends nothing.
const SentenceCase kSentenceCases[] = {
    {"It ends. ", 'T', true},  {"Ask Mr. ", 'S', false},   {"the USA. ", 'N', true},
    {"Hello. ", 'N', true},    {"see Prof. ", 'X', false}, {"e.g. ", 'T', true},
    {"why? ", 'N', true},      {"A! ", 'N', true},         {"step 3. ", 'N', true},
    {"It ends.) ", 'T', true}, {"It ends. ", 't', false},  {"It ends.  ", 'T', false},
    {"It ends.", 'T', false},  {". ", 'T', false},         {"McDonald. ", 'T', true},
};

TEST(FillSentenceEnd, FollowsTheWordBeforeTheMark) {
  for (const SentenceCase& c : kSentenceCases) {
    TestRun run;
    Context& cx = run.cx;
    paragraph_start(cx);
    put_text(cx, c.line);
    EXPECT_EQ(is_sentence_end(cx, c.next), c.end) << c.line << " + " << static_cast<char>(c.next);
  }
}

}  // namespace
