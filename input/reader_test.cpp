// The input reader on an in-memory standard input.

#include "input/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context.h"
#include "system/error.h"
#include "system/interrupt.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

struct Reader : TestRun {
  explicit Reader(std::string bytes) : TestRun(std::move(bytes)) {}
  // Reads n characters (end of input included, as -1).
  std::vector<int> read(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(read_char(cx));
    return v;
  }
};

using Codes = std::vector<int>;

// input is a std::string because some rows hold NUL bytes; those rows pass an explicit length,
// since a plain literal would be cut at the first NUL.
struct ReadCase {
  const char* name;
  std::string input;
  bool nkflag;
  bool bflag;
  Codes expect;  // read until the first -1, and one more read
};

// The doubled -1 in the rows checks that the end sticks: ended_stream is set at the first one, so
// the "cd" behind a control-Z is not read by a later call either.
TEST(Reader, ReadsCharactersByThePairRule) {
  const ReadCase cases[] = {
      {"ascii", "ab", false, false, {'a', 'b', -1, -1}},
      {"pair", "a\x82\xa0z", false, false, {'a', 0x82A0, 'z', -1, -1}},
      {"lead before blank", "\x81 A", false, false, {0x81, ' ', 'A', -1, -1}},
      {"lone lead at end", "a\x81", false, false, {'a', 0x81, -1, -1}},
      {"lead before NUL", std::string("\x81\0x", 3), false, false, {0x81, 0, 'x', -1, -1}},
      {"NUL bytes", std::string("\0\0", 2), false, false, {0, 0, -1, -1}},
      {"FD-FF are single", "\xfd\xfe\xff", false, false, {0xFD, 0xFE, 0xFF, -1, -1}},
      {"lead before FD", "\x81\xfd", false, false, {0x81, 0xFD, -1, -1}},
      {"FD is no lead", "\xfd\x40", false, false, {0xFD, 0x40, -1, -1}},
      {"stray trail", "\x40\xa0\x80", false, false, {0x40, 0xA0, 0x80, -1, -1}},
      {"half-width kana", "\xb1\xde", false, false, {0xB1, 0xDE, -1, -1}},
      {"lead E0-FC", "\xea\xa4\xfc\xfc", false, false, {0xEAA4, 0xFCFC, -1, -1}},
      {"non-kanji mode", "\x82\xa0\x9f\x40", true, false, {0x82, 0xA0, 0x9F, 0x40, -1, -1}},
      {"control-Z ends", "ab\x1a" "cd", false, false, {'a', 'b', -1, -1}},
      {"control-Z first", "\x1a" "cd", false, false, {-1, -1}},
      {"control-Z after lead", "\x81\x1a" "cd", false, false, {0x81, -1, -1}},
      {"control-Z binary", "a\x1a" "b", false, true, {'a', 0x1A, 'b', -1, -1}},
      {"CR LF is LF", "a\r\nb\r\n", false, false, {'a', '\n', 'b', '\n', -1, -1}},
      {"lead before LF", "\x81\nx", false, false, {0x81, '\n', 'x', -1, -1}},
  };
  // A fresh Reader per row is needed, because ended_stream stays set once a row has been read to
  // its end.
  for (const ReadCase& c : cases) {
    Reader r(c.input);
    r.cx.fmt.nkflag = c.nkflag;
    r.cx.fmt.bflag = c.bflag;
    EXPECT_EQ(r.read(static_cast<int>(c.expect.size())), c.expect) << c.name;
  }
}

TEST(Reader, CountsLineFeedsOfTheStreamOnce) {
  Reader r("a\n\x81\nb\n");
  // The line feed after the lead byte is counted when it is read from the
  // stream, not again when it comes back from the pushback area.
  r.read(6);
  EXPECT_EQ(r.cx.in.lfcount, 3);
  // Pushing back by hand goes through the same area as the byte after a lone lead byte, and
  // read_char does not touch lfcount when it reads from there.
  unread_char(r.cx, '\n');
  EXPECT_EQ(read_char(r.cx), '\n');
  EXPECT_EQ(r.cx.in.lfcount, 3);
}

// Each push goes in front of the last, so the area ends up as 82 A0 x y a b, with the stream's
// "st" behind it. The eighth read is the end of input, as pushing back -1 stores nothing.
TEST(Reader, PushedTextIsReadBeforeOlderPendingText) {
  Reader r("st");
  unread_text(r.cx, "ab");
  unread_text(r.cx, "xy");
  unread_char(r.cx, 0x82A0);
  unread_char(r.cx, -1);
  EXPECT_EQ(r.read(8), (Codes{0x82A0, 'x', 'y', 'a', 'b', 's', 't', -1}));
}

TEST(Reader, PairsBytesInsideThePushbackAreaOnly) {
  Reader r("\xa0");
  unread_text(r.cx, "\x81 \x82");
  // The last pending lead byte does not take the stream's byte along.
  EXPECT_EQ(r.read(5), (Codes{0x81, ' ', 0x82, 0xA0, -1}));
  Reader nk("");
  // unread_char splits a code of 0x100 or more into two bytes whatever nkflag says; it is
  // read_char that then returns them one at a time.
  nk.cx.fmt.nkflag = 1;
  unread_char(nk.cx, 0x82A0);
  EXPECT_EQ(nk.read(3), (Codes{0x82, 0xA0, -1}));
}

// With limited set, read_char returns -1 before it reaches the stream, so ended_stream stays unset
// and the stream can go on at 's' once the flag is cleared.
TEST(Reader, LimitedInputEndsWithThePushbackArea) {
  Reader r("stream");
  unread_text(r.cx, "t");
  r.cx.in.limited = true;
  EXPECT_EQ(r.read(3), (Codes{'t', -1, -1}));
  r.cx.in.limited = false;
  EXPECT_EQ(read_char(r.cx), 's');
}

TEST(Reader, AFullPushbackAreaIsFatal) {
  {
    Reader r("");
    unread_text(r.cx, std::string(kPushbackSize, 'a'));
    EXPECT_FALSE(pushback_empty(r.cx.in));
    EXPECT_THROW(unread_char(r.cx, 'b'), EndRun);
    EXPECT_NE(r.sys.err().find("Source buffer over"), std::string::npos);
  }
  {
    // With 4095 bytes pending, the trail byte 0xA0 takes the last free place and the lead byte
    // 0x82 then finds pbpos at 0.
    Reader r("");
    unread_text(r.cx, std::string(kPushbackSize - 1, 'a'));
    // A double-byte character needs two bytes of room.
    EXPECT_THROW(unread_char(r.cx, 0x82A0), EndRun);
  }
  {
    // One pending byte leaves pbpos at 4095, so 4096 bytes do not fit even though they would fill
    // an empty area exactly.
    Reader r("");
    unread_text(r.cx, "a");
    EXPECT_THROW(unread_text(r.cx, std::string(kPushbackSize, 'b')), EndRun);
  }
}

// unread_text polls after it has copied the bytes. The flag must be back at 0 afterwards, or the
// next test that polls would be aborted too.
TEST(Reader, PushingTextBackNoticesTheInterruptKey) {
  Reader r("");
  request_break();
  EXPECT_THROW(unread_text(r.cx, "a"), EndRun);
  EXPECT_NE(r.sys.err().find("USER ABORT"), std::string::npos);
  EXPECT_EQ(g_break_flag, 0);
}

TEST(Reader, RecordsAndGivesBackLookAhead) {
  Reader r(" \x81\x40x\nrest");
  EXPECT_EQ(record_char(r.cx), ' ');
  EXPECT_EQ(record_char(r.cx), 0x8140);
  EXPECT_EQ(record_char(r.cx), 'x');
  EXPECT_EQ(input_line(r.cx.in), " \x81\x40x");
  // The three characters are four bytes in linebuf; all four go back, and the line feed after them
  // comes from the stream.
  unread_record(r.cx);
  EXPECT_FALSE(r.cx.in.recording);
  EXPECT_EQ(r.read(5), (Codes{' ', 0x8140, 'x', '\n', 'r'}));
}

// record_char stops when recpos + 2 reaches 2050, so 2048 blanks are stored and the 2049th is
// fatal; 3000 is well past that.
TEST(Reader, RecordingIsBoundedByTheLineBuffer) {
  Reader r(std::string(3000, ' '));
  EXPECT_THROW(
      {
        for (int i = 0; i < 3000; ++i) record_char(r.cx);
      },
      EndRun);
  EXPECT_NE(r.sys.err().find("Input buffer over"), std::string::npos);
}

TEST(Reader, ReadsWholeLines) {
  Reader r("abc\n\x82\xa0\ndef");
  EXPECT_EQ(read_line(r.cx), 4u);
  EXPECT_EQ(input_line(r.cx.in), "abc\n");
  EXPECT_EQ(read_line(r.cx), 3u);
  EXPECT_EQ(input_line(r.cx.in), "\x82\xa0\n");
  EXPECT_EQ(read_line(r.cx), 3u);
  EXPECT_EQ(input_line(r.cx.in), "def");
  EXPECT_EQ(r.cx.in.linebuf[3], 0);
  // At the end of input a line has no bytes at all, so a count of 0 tells the end apart from an
  // empty line, which returns 1 for its line feed.
  EXPECT_EQ(read_line(r.cx), 0u);
}

// The limit is tested before a character is stored and after the end of input is recognised. So
// 2045 bytes plus a line feed fit, 2046 bytes ended by the end of input fit, but a line feed
// arriving when 2046 are stored is fatal.
TEST(Reader, ALineLongerThan2046BytesIsFatal) {
  {
    Reader r(std::string(kReadLineMax - 1, 'a') + "\n");
    EXPECT_EQ(read_line(r.cx), kReadLineMax);
  }
  {
    Reader r(std::string(kReadLineMax, 'a'));
    EXPECT_EQ(read_line(r.cx), kReadLineMax);
  }
  {
    Reader r(std::string(kReadLineMax, 'a') + "\n");
    EXPECT_THROW(read_line(r.cx), EndRun);
    EXPECT_NE(r.sys.err().find("Input buffer over"), std::string::npos);
  }
}

struct AheadCase {
  const char* name;
  std::string input;
  size_t limit;
  unsigned options;
  std::string expect;
  int next;  // the character read after the look-ahead
};

// The limit is tested between characters, which is why a pair can overrun it. In the row with both
// bits and limit 4, the first line feed brings the count to 3 and reading goes on; the second
// brings it to 6, past the limit, and ends it.
TEST(Reader, ReadsAheadByTheOptionBits) {
  const unsigned both = kAheadPastLineEnds | kAheadToLineEnd;
  const AheadCase cases[] = {
      {"limit", "abcdef", 3, 0, "abc", 'd'},
      {"end of input", "ab", 5, 0, "ab", -1},
      {"stops at a line feed", "a\nbcd", 3, 0, "a\n", 'b'},
      {"past line ends", "a\nbcd", 3, kAheadPastLineEnds, "a\nb", 'c'},
      {"to the line end", "abcdef\nxy", 2, kAheadToLineEnd, "abcdef\n", 'x'},
      {"to a line end past the limit", "ab\ncd\nef", 4, both, "ab\ncd\n", 'e'},
      {"a pair may pass the limit", "a\x82\xa0z", 2, 0, "a\x82\xa0", 'z'},
      {"blanks after the last", "ab  cd", 3, 0, "ab  c", 'd'},
      {"blank kinds", "a\t\x81\x40\x86\x40 b.", 2, 0, "a\t\x81\x40\x86\x40 b", '.'},
      {"blanks to the end", "ab  ", 3, 0, "ab  ", -1},
  };
  for (const AheadCase& c : cases) {
    Reader r(c.input);
    EXPECT_EQ(read_ahead(r.cx, c.limit, c.options), c.expect.size()) << c.name;
    EXPECT_EQ(input_line(r.cx.in), c.expect) << c.name;
    EXPECT_EQ(r.cx.in.linebuf[c.expect.size()], 0) << c.name;
    // The next character shows that nothing beyond the expected bytes was taken from the input,
    // which matters most for the rows that read on over blanks.
    EXPECT_EQ(read_char(r.cx), c.next) << c.name;
  }
}

TEST(Reader, GivesBackReadAheadFromAPosition) {
  Reader r("abcdef");
  EXPECT_EQ(read_ahead(r.cx, 6, 0), 6u);
  unread_from(r.cx, 2);
  EXPECT_EQ(r.read(5), (Codes{'c', 'd', 'e', 'f', -1}));
  // Neither unread_from nor read_char changes recpos, so it is still 6 here and position 6 is the
  // end of the stored bytes.
  unread_from(r.cx, 6);  // nothing beyond the end
  EXPECT_TRUE(pushback_empty(r.cx.in));
}

// Here the test comes after storing, unlike in read_line: 2046 bytes plus a line feed make 2047
// and pass, one more makes 2048 and is fatal. The last block shows that the run of blanks is not
// held by the limit of 2 but only by this bound.
TEST(Reader, ReadAheadOf2048BytesIsFatal) {
  {
    Reader r(std::string(kReadAheadMax - 2, 'a') + "\n");
    EXPECT_EQ(read_ahead(r.cx, 10, kAheadToLineEnd), kReadAheadMax - 1);
  }
  {
    Reader r(std::string(kReadAheadMax - 1, 'a') + "\n");
    EXPECT_THROW(read_ahead(r.cx, 10, kAheadToLineEnd), EndRun);
  }
  {
    Reader r("a" + std::string(3000, ' '));
    EXPECT_THROW(read_ahead(r.cx, 2, 0), EndRun);
  }
}

TEST(Reader, SkipsInputBlanks) {
  Reader r(" \t\x81\x40\x86\x40x ");
  skip_input_blanks(r.cx);
  EXPECT_EQ(read_char(r.cx), 'x');
  // The run of blanks ends with -1, which is not a blank and is not pushed back, so the end of
  // input is seen again by the next read.
  skip_input_blanks(r.cx);
  EXPECT_EQ(read_char(r.cx), -1);
}

TEST(Reader, UpdatesTheInputLine) {
  Reader r("a\nb\nc\n");
  r.read(4);
  update_input_line(r.cx);
  EXPECT_EQ(r.cx.in.ilineno, 3);  // two line feeds read from the stream
  unread_text(r.cx, "x\n");
  update_input_line(r.cx);
  EXPECT_EQ(r.cx.in.ilineno, 4);  // pending text: one more
  r.cx.in.limited = true;
  update_input_line(r.cx);
  EXPECT_EQ(r.cx.in.ilineno, 4);  // a text run as input counts no lines
}

// The inner scopes make the destructor run before the final reads. In the first, it moves pbpos to
// 4096 - 3 and copies "xyz" over the unread 'b'; in the second, saved_ is empty and it returns
// without moving pbpos.
TEST(Reader, SetsPendingTextAsideAndRestoresIt) {
  Reader r("s");
  unread_text(r.cx, "xyz");
  {
    PendingAside aside(r.cx.in);
    EXPECT_TRUE(pushback_empty(r.cx.in));
    unread_text(r.cx, "ab");
    EXPECT_EQ(read_char(r.cx), 'a');
  }
  // What the nested text left unread is dropped.
  EXPECT_EQ(r.read(5), (Codes{'x', 'y', 'z', 's', -1}));
  Reader e("s");
  {
    PendingAside aside(e.cx.in);
    unread_text(e.cx, "ab");
    EXPECT_EQ(read_char(e.cx), 'a');
  }
  // Nothing was set aside: the rest of the nested text stays pending.
  EXPECT_EQ(e.read(3), (Codes{'b', 's', -1}));
}

TEST(Reader, TakesWhatWasUsedOfTheReadAheadAndGivesBackTheRest) {
  Reader r("abcdef");
  EXPECT_EQ(read_ahead(r.cx, 6, 0), 6u);
  EXPECT_EQ(take_ahead(r.cx, 2), "ab");
  // Pushed now, it comes before the rest of the read-ahead.
  unread_text(r.cx, "X");
  EXPECT_EQ(r.read(6), (Codes{'X', 'c', 'd', 'e', 'f', -1}));
  EXPECT_EQ(read_ahead(r.cx, 3, 0), 0u);
  EXPECT_EQ(take_ahead(r.cx, 5), "");  // never beyond what was read
}

TEST(Reader, FileInputReadsTheFilesSetAsideTextFirst) {
  Reader r("ef");
  unread_text(r.cx, "cd");  // the rest of the file's line after a match
  {
    PendingAside text(r.cx.in);  // a replacement text runs from the file
    r.cx.in.limited = true;
    unread_text(r.cx, "xy");
    {
      PendingAside inner(r.cx.in);  // a text run from inside that one
      unread_text(r.cx, "pq");
      {
        FileInput file(r.cx.in);
        EXPECT_FALSE(r.cx.in.limited);
        EXPECT_EQ(r.read(3), (Codes{'c', 'd', 'e'}));
      }
      EXPECT_TRUE(r.cx.in.limited);
      EXPECT_EQ(r.read(3), (Codes{'p', 'q', -1}));
    }
    EXPECT_EQ(r.read(3), (Codes{'x', 'y', -1}));
    r.cx.in.limited = false;
  }
  // The file's text was read up; the stream goes on where it stopped.
  EXPECT_EQ(r.read(2), (Codes{'f', -1}));
}

TEST(Reader, FileInputKeepsTheFilesUnreadText) {
  Reader r("s");
  unread_text(r.cx, "abc");
  {
    PendingAside text(r.cx.in);
    r.cx.in.limited = true;
    {
      FileInput file(r.cx.in);
      EXPECT_EQ(read_char(r.cx), 'a');
    }
    EXPECT_EQ(read_char(r.cx), -1);
    r.cx.in.limited = false;
  }
  EXPECT_EQ(r.read(4), (Codes{'b', 'c', 's', -1}));
}

TEST(Reader, FileInputStopsAtAnIncludedFile) {
  Reader r("s");
  unread_text(r.cx, "outer");
  PendingAside include(r.cx.in, PendingAside::Kind::kInclude);
  r.cx.in.limited = true;
  unread_text(r.cx, "t");
  {
    FileInput file(r.cx.in);
    EXPECT_EQ(read_char(r.cx), 's');  // not the including file's text
  }
  EXPECT_EQ(read_char(r.cx), 't');
}

}  // namespace
