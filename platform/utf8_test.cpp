// UTF-8 at the edges of the run: locale names, the codec, the private
// markers, the output converter and whole runs through the UTF-8 platform.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "driver/text_code_link.h"
#include "platform/platform.h"

namespace {

TEST(LocaleIsUtf8, TakesTheFirstSetVariable) {
  struct Case {
    const char *all, *ctype, *lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", true},
      {nullptr, nullptr, "en_US.utf8", true},
      {nullptr, "C.UTF-8", "ja_JP.eucJP", true},
      {"C", "C.UTF-8", "ja_JP.UTF-8", false},
      {"", "", "ja_JP.UTF-8@cjk", true},
      {nullptr, nullptr, "ja_JP.SJIS", false},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "UTF-8", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(locale_is_utf8(c.all, c.ctype, c.lang), c.utf8)
        << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(Utf8Sequence, JudgesWellFormedBytes) {
  struct Case {
    const char* bytes;
    size_t n;
  } cases[] = {
      {"a", 1},
      {"\xC3\xA9", 2},
      {"\xE3\x81\x82", 3},
      {"\xF0\x9F\x98\x80", 4},
      {"\xC0\xAF", 0},          // an overlong form
      {"\xE0\x80\xAF", 0},      // overlong too
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0},  // beyond U+10FFFF
      {"\xE3\x81", 0},          // cut short
      {"\x82\xA0", 0},          // Shift_JIS
      {"\xFF", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_sequence_bytes(c.bytes), c.n) << c.bytes;
  EXPECT_TRUE(is_valid_utf8("plain \xE6\x97\xA5\xE6\x9C\xAC"));
  EXPECT_FALSE(is_valid_utf8("\x93\xfa\x96\x7b"));  // 日本 in Shift_JIS
}

TEST(Utf8Codec, ConvertsBothWays) {
  Utf8Codec codec;
  struct Case {
    std::string utf8, sjis;
  } cases[] = {
      {"abc\r\n", "abc\r\n"},
      {"\xE3\x81\x82", "\x82\xA0"},                   // あ
      {"\xEF\xBD\xB1", "\xB1"},                       // ｱ, half width
      {"\xE3\x80\x80", "\x81\x40"},                   // the full-width blank
      {"\xE2\x91\xA0", "\x87\x40"},                   // ①, a row-13 character
      {"\xE7\xBA\x8A", "\xFA\x5C"},                   // 纊, an IBM extension
      {"\xEF\xBD\x9E", "\x81\x60"},                   // ～
      {std::string("\0x", 2), std::string("\0x", 2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codec.to_cp932(c.utf8), c.sjis) << c.utf8;
    EXPECT_EQ(codec.to_utf8(c.sjis), c.utf8) << c.utf8;
  }
}

TEST(Utf8Codec, BytesWithoutUtf8FormBecomeTheReplacementCharacter) {
  Utf8Codec codec;
  EXPECT_EQ(codec.to_utf8("\x85\x40"), "\xEF\xBF\xBD");       // an unassigned pair
  EXPECT_EQ(codec.to_utf8("\x82"), "\xEF\xBF\xBD");           // a lead byte alone
  EXPECT_EQ(codec.to_utf8("\x82 a"), "\xEF\xBF\xBD a");   // a lead byte before no trail
}

TEST(Utf8Codec, CharactersOutsideCp932TravelAsMarkers) {
  Utf8Codec codec;
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600
  const std::string e_acute = "\xC3\xA9";         // é
  const std::string pua = "\xEE\x80\x80";         // U+E000, whose code markers use
  std::string sjis = codec.to_cp932("a" + smile + "b" + e_acute + smile + pua);
  // Two bytes a marker, from the top of the user-defined area down; a
  // character seen again gets its marker again.
  EXPECT_EQ(sjis, "a\xF9\xFC" "b\xF9\xFB\xF9\xFC\xF9\xFA");
  EXPECT_EQ(codec.to_utf8(sjis), "a" + smile + "b" + e_acute + smile + pua);
  // A user-defined code that is no marker stays the character iconv gives.
  EXPECT_EQ(codec.to_utf8("\xF0\x40"), pua);
}

TEST(Utf8Codec, LookAlikesTravelAsMarkersToComeBackAsThemselves) {
  Utf8Codec codec;
  // The yen sign and the wave dash have no form of their own in CP932
  // (iconv writes a backslash and the full-width tilde); the full-width
  // tilde has one.
  const std::string text = "\xC2\xA5" "1 \xE3\x80\x9C \xEF\xBD\x9E";
  std::string sjis = codec.to_cp932(text);
  EXPECT_EQ(sjis, "\xF9\xFC" "1 \xF9\xFB \x81\x60");
  EXPECT_EQ(codec.to_utf8(sjis), text);
}

TEST(Utf8Codec, ReportsBytesThatAreNoUtf8) {
  Utf8Codec codec;
  std::string out;
  Utf8Codec::Problem problem;
  codec.to_cp932("x\x82\xA0y\xFFz", out, problem);
  EXPECT_TRUE(problem.any);
  EXPECT_EQ(problem.message, "Invalid UTF-8 byte: 0x82");
  // Each bad byte reads as the marker of U+FFFD.
  EXPECT_EQ(codec.to_utf8(out), "x\xEF\xBF\xBD\xEF\xBF\xBDy\xEF\xBF\xBDz");
}

TEST(Utf8Codec, ReportsCharactersWhenTheMarkersAreUsedUp) {
  Utf8Codec codec;
  std::string text;
  for (unsigned cp = 0x20000; cp < 0x20000 + 1880; ++cp) {
    text += static_cast<char>(0xF0);
    text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  }
  std::string out;
  Utf8Codec::Problem problem;
  codec.to_cp932(text, out, problem);
  EXPECT_FALSE(problem.any);
  out.clear();
  codec.to_cp932("\xF0\x9F\x98\x80", out, problem);
  EXPECT_TRUE(problem.any);
  EXPECT_EQ(problem.message, "Character not in CP932: U+1F600");
  EXPECT_EQ(out, "\x81\xAC");  // 〓
}

// Texts at the edges of the loop over plain characters: the first byte it
// leaves (each kind of it in the middle of a run of Japanese), and the run
// cut short at every byte.
const std::vector<std::string>& plain_loop_edges() {
  static const std::vector<std::string> texts = {
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n",                  // 日本語
      "ab\xE3\x81\x82" "cd\xEF\xBD\xB1\xEF\xBC\xA1\xCE\xB1\n",  // ASCII, ｱ, Ａ, α
      "\xE3\x81\x82\xFF\xE3\x81\x84",                            // a byte that is no UTF-8
      "\xE3\x81\x82\x82\xA0\xE3\x81\x84",                        // Shift_JIS inside
      "\xE3\x81\x82\xF0\x9F\x98\x80\xE3\x81\x84",                // four bytes (U+1F600)
      "\xE3\x81\x82\xE2\x98\x83\xE3\x81\x84",                    // ☃, not in CP932
      "\xE3\x81\x82\xC3\xA9\xE3\x81\x84",                        // é, not in CP932
      "\xE3\x81\x82\xE3\x80\x9C\xC2\xA5\xE3\x81\x84",            // the wave dash, the yen sign
      "\xE3\x81\x82\xEE\x80\x80\xEE\x9D\x97\xEE\x9D\x98",        // U+E000, U+E757, U+E758
      "\xE3\x81\x82\xE0\xA4\x85\xE0\x80\xAF",                    // U+0905, an overlong form
      "\xE3\x81\x82\xED\x95\x9C\xED\xA0\x80",                    // 한, a surrogate
      "\xE3\x81\x82\xEF\xBB\xBF\xEF\xBF\xBD",                    // U+FEFF, U+FFFD inside
      "\xE3\x81\x82\xE3\x81\xE3\x81\x84\xE3\x41",                // cut sequences
      "\xE3\x81\x82\xF4\x90\x80\x80\xC0\xAF\x80",                // beyond U+10FFFF, lone bytes
      std::string("\xE3\x81\x82\0\r\n\xE3\x81\x84", 9),
  };
  return texts;
}

TEST(Utf8Codec, ThePlainLoopConvertsAsCharacterByCharacter) {
  for (const std::string& text : plain_loop_edges()) {
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      const std::string head = text.substr(0, cut);
      Utf8Codec fast, one_by_one;
      one_by_one.use_fast_layers(false);
      Utf8Codec::Problem fast_problem, one_problem;
      std::string fast_out, one_out;
      fast.to_cp932(head, fast_out, fast_problem);
      one_by_one.to_cp932(head, one_out, one_problem);
      ASSERT_EQ(fast_out, one_out) << testing::PrintToString(head);
      EXPECT_EQ(fast_problem.message, one_problem.message) << testing::PrintToString(head);
      EXPECT_EQ(fast.to_utf8(fast_out), one_by_one.to_utf8(one_out));
    }
  }
}

TEST(Utf8Codec, ThePlainLoopStopsAtTheFirstByteItDoesNotCover) {
  struct Case {
    std::string utf8;
    size_t taken;
    std::string sjis;
  } cases[] = {
      {"\xE6\x97\xA5\xE6\x9C\xAC\n", 7, "\x93\xFA\x96\x7B\n"},
      {"a\xEF\xBD\xB1\xCE\xB1", 6, "a\xB1\x83\xBF"},              // ｱ is one byte, α two
      {"\xE3\x81\x82\xFF\xE3\x81\x84", 3, "\x82\xA0"},            // a byte that is no UTF-8
      {"\xE3\x81\x82\xF0\x9F\x98\x80", 3, "\x82\xA0"},            // four bytes
      {"\xE3\x81\x82\xE2\x98\x83", 3, "\x82\xA0"},                // not in CP932
      {"\xE3\x81\x82\xE3\x80\x9C", 3, "\x82\xA0"},                // a look-alike
      {"\xE3\x81\x82\xEE\x80\x80", 3, "\x82\xA0"},                // the markers' area
      {"\xE3\x81\x82\xED\x95\x9C", 3, "\x82\xA0"},                // a first byte 0xED
      {"\xE3\x81\x82\xE3\x81", 3, "\x82\xA0"},                    // cut at the end
      {"\xE3\x81\x82", 3, "\x82\xA0"},                            // no fourth byte to load
  };
  for (const Case& c : cases) {
    Utf8Codec codec;
    std::string out(c.utf8.size(), '\0');
    size_t written = 0;
    EXPECT_EQ(codec.take_plain(c.utf8, out.data(), written), c.taken)
        << testing::PrintToString(c.utf8);
    out.resize(written);
    EXPECT_EQ(out, c.sjis) << testing::PrintToString(c.utf8);
  }
}

TEST(JudgeSample, FindsTheCodeOfTheText) {
  const struct {
    const char* what;
    std::string bytes;
    bool cut;
    TextCode code;
  } cases[] = {
      {"ASCII only", "plain text\n", false, TextCode::kUndecided},
      {"nothing", "", false, TextCode::kUndecided},
      {"Japanese in UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC\n", false, TextCode::kUtf8},
      {"an emoji", "x \xF0\x9F\x98\x80\n", false, TextCode::kUtf8},
      {"a mark and ASCII", "\xEF\xBB\xBF" "abc", false, TextCode::kUtf8},
      {"a mark before bad bytes", "\xEF\xBB\xBF\x82\xA0", false, TextCode::kUtf8},
      {"Japanese in Shift_JIS", "\x93\xfa\x96\x7b\n", false, TextCode::kShiftJis},
      // ﾊﾟ in half-width katakana: 0xCA 0xDF reads as the two-byte U+029F.
      {"half-width katakana alone", "\xCA\xDF\n", false, TextCode::kShiftJis},
      {"only two-byte UTF-8", "\xC3\xA9t\xC3\xA9\n", false, TextCode::kShiftJis},
      {"UTF-8, then one bad byte", "\xE6\x97\xA5 \x82\n", false, TextCode::kShiftJis},
      {"a sequence cut by the limit", "\xE6\x97\xA5\xE6\x97", true, TextCode::kUtf8},
      {"the same at the end of the text", "\xE6\x97\xA5\xE6\x97", false, TextCode::kShiftJis},
      {"a cut that can be no sequence", "\xE6\x97\xA5\xE0\x80", true, TextCode::kShiftJis},
      {"a surrogate", "\xE6\x97\xA5\xED\xA0\x80", false, TextCode::kShiftJis},
  };
  for (const auto& c : cases) EXPECT_EQ(judge_sample(c.bytes, c.cut), c.code) << c.what;
}

TEST(JudgeSample, SettledEarlyOnlyByAMarkOrAFault) {
  EXPECT_TRUE(sample_is_settled("\xEF\xBB\xBF"));
  EXPECT_TRUE(sample_is_settled("abc \x93\xfa\x96\x7b"));
  EXPECT_FALSE(sample_is_settled("abc"));                 // a high byte may follow
  EXPECT_FALSE(sample_is_settled("\xC3\xA9"));            // a long sequence may follow
  EXPECT_FALSE(sample_is_settled("\xE6\x97\xA5\xE6"));   // the rest may follow
}

// The code found by the text: the platform starts undecided.
struct Utf8FoundFixture : ::testing::Test {
  std::string run(std::vector<std::string> args) {
    Utf8Platform platform(sys, TextCode::kUndecided, false);
    find_text_code(platform, args);
    Context cx(platform);
    TextCodeLink link(cx, platform);
    status = run_program(cx, "kob", args);
    utf8 = platform.text();
    return sys.out();
  }
  MemoryPlatform sys;
  bool utf8 = false;
  int status = -1;
};

TEST_F(Utf8FoundFixture, AFileInUtf8TurnsTheModeOn) {
  sys.files["a.txt"] = std::make_shared<std::string>("plain\n");
  sys.files["b.txt"] = std::make_shared<std::string>("\xE3\x81\x82\n");
  // The answer is written before any text is read, in the mode found.
  EXPECT_EQ(run({"-/", "?1+2", "a.txt", "b.txt"}), "3\nplain\n\xE3\x81\x82\n");
  EXPECT_TRUE(utf8);
}

TEST_F(Utf8FoundFixture, AFileInShiftJisStaysShiftJis) {
  sys.files["a.txt"] = std::make_shared<std::string>("\x82\xA0\n");
  EXPECT_EQ(run({"-/", "a.txt"}), "\x82\xA0\r\n\x1A");
  EXPECT_FALSE(utf8);
}

TEST_F(Utf8FoundFixture, FilesBeforeTheLastLoneMinusSayNothing) {
  sys.files["a.txt"] = std::make_shared<std::string>("\xE3\x81\x82\n");
  sys.files["b.txt"] = std::make_shared<std::string>("\x82\xA0\n");
  EXPECT_EQ(run({"a.txt", "-", "-/", "b.txt"}), "\x82\xA0\r\n\x1A");
  EXPECT_FALSE(utf8);
}

TEST(Utf8Found, StandardInputKeepsEveryByteOfItsSample) {
  // Past the sample the text goes on: both ends come through whole.
  std::string text = "\xE3\x81\x82\n";
  while (text.size() < kSampleBytes + 100) text += "abcdefghij\n";
  text += "\xE3\x81\x84\n";
  MemoryPlatform sys(text);
  Utf8Platform platform(sys, TextCode::kUndecided, false);
  find_text_code(platform, {"-/"});
  EXPECT_TRUE(platform.text());
  Context cx(platform);
  TextCodeLink link(cx, platform);
  EXPECT_EQ(run_program(cx, "kob", {"-/"}), 0);
  EXPECT_EQ(sys.out(), text);
}

TEST_F(Utf8FoundFixture, AnIncludeFileDecidesWhenNoInputHasYet) {
  sys.files["s.KOB"] = std::make_shared<std::string>(".kt\xE3\x83\xBC\n");  // kt ー
  sys.files["a.txt"] = std::make_shared<std::string>("plain\n");
  EXPECT_EQ(run({"-/", "-e", "-@s", "-nr-", "a.txt"}), "plain\r\n");
  EXPECT_TRUE(utf8);  // found at the include; the nr- given after it holds
}

TEST(Utf8Writer, PairsLeadAndTrailBytes) {
  Utf8Codec codec;
  MemoryPlatform sys;
  Utf8Writer w(codec);
  for (char c : std::string("A\x82\xA0\xB1\x82\n")) w.put(sys.std_out(), static_cast<unsigned char>(c));
  w.settle(sys.std_out());
  EXPECT_EQ(sys.out(), "A\xE3\x81\x82\xEF\xBD\xB1\xEF\xBF\xBD\n");
}

TEST(Utf8Writer, ARunGivesWhatItsBytesGiveOneByOne) {
  Utf8Codec codec;
  // 😀 takes a marker; the runs below split pairs and hold a lead byte
  // before a byte that is no trail, a lone trail-range byte and the
  // marker's own code.
  const std::string marker = codec.to_cp932("\xF0\x9F\x98\x80");
  const std::string text = "A\x82\xA0\xB1\x82\n\x93\xFA" + marker + "\x81\x7F\xA0\x80\xFC\xFC\xF0";
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    MemoryPlatform one, runs;
    Utf8Writer a(codec), b(codec);
    for (char c : text) a.put(one.std_out(), static_cast<unsigned char>(c));
    a.settle(one.std_out());
    b.put_run(runs.std_out(), std::string_view(text).substr(0, cut));
    b.put_run(runs.std_out(), std::string_view(text).substr(cut));
    b.settle(runs.std_out());
    one.std_out().flush();
    runs.std_out().flush();
    ASSERT_EQ(runs.out(), one.out()) << "cut at " << cut;
  }
  // A run longer than the writer's buffer.
  std::string kanji;
  for (int i = 0; i < 3000; ++i) kanji += "\x93\xFA";
  MemoryPlatform sys;
  Utf8Writer w(codec);
  w.put_run(sys.std_out(), kanji);
  sys.std_out().flush();
  std::string want;
  for (int i = 0; i < 3000; ++i) want += "\xE6\x97\xA5";
  EXPECT_EQ(sys.out(), want);
}

TEST(Utf8Writer, ALongRunFillsTheBufferAsByteByByte) {
  Utf8Codec codec;
  const std::string marker = codec.to_cp932("\xF0\x9F\x98\x80");
  // Bytes that give three bytes of UTF-8 each (ｱ, a byte without a
  // character), pairs, markers and ASCII, beyond the writer's buffer at
  // every phase.
  const std::string pieces[] = {"\xB1", "\x80", "\x93\xFA", marker, "a", "\x82"};
  std::string text;
  for (int i = 0; i < 2000; ++i) text += pieces[(i * 7 + i / 5) % 6];
  MemoryPlatform one, runs;
  Utf8Writer a(codec), b(codec);
  for (char c : text) a.put(one.std_out(), static_cast<unsigned char>(c));
  a.settle(one.std_out());
  b.put_run(runs.std_out(), text);
  b.settle(runs.std_out());
  one.std_out().flush();
  runs.std_out().flush();
  EXPECT_EQ(runs.out(), one.out());
}

TEST(Utf8Writer, EveryTwoBytesAmongPairsGiveWhatTheyGiveOneByOne) {
  // The pairs are taken two at a time: every two bytes after a pair and
  // before pairs, so that each stands first and second of the two.
  Utf8Codec codec;
  codec.to_cp932("\xF0\x9F\x98\x80");  // a marker in use: 0xF9FC
  MemoryPlatform one, runs;
  Utf8Writer a(codec), b(codec);
  for (unsigned first = 0; first <= 0xFF; ++first) {
    for (unsigned second = 0; second <= 0xFF; ++second) {
      std::string text = "\x93\xFA";
      text += static_cast<char>(first);
      text += static_cast<char>(second);
      text += "\x93\xFA\x88\x9F\x82\xA0";
      for (char c : text) a.put(one.std_out(), static_cast<unsigned char>(c));
      b.put_run(runs.std_out(), text);
    }
  }
  a.settle(one.std_out());
  b.settle(runs.std_out());
  one.std_out().flush();
  runs.std_out().flush();
  EXPECT_EQ(runs.out(), one.out());
}

struct Utf8RunFixture : ::testing::Test {
  std::string run(const std::vector<std::string>& args) {
    Utf8Platform platform(sys, TextCode::kUtf8, false);
    Context cx(platform);
    TextCodeLink link(cx, platform);
    std::vector<std::string> words;
    for (const std::string& a : args) words.push_back(platform.codec().to_cp932(a));
    status = run_program(cx, "kob", words);
    return sys.out();
  }
  MemoryPlatform sys;
  int status = -1;
};

TEST_F(Utf8RunFixture, FormatsUtf8FilesAndWritesUtf8) {
  sys.files["in.txt"] = std::make_shared<std::string>(
      "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\n\xE3\x81\x88\xE3\x81\x8A\xF0\x9F\x98\x80\n");
  EXPECT_EQ(run({"-f", "-w6", "-nz", "in.txt"}),
            "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\n\xE3\x81\x88\xE3\x81\x8A\xF0\x9F\x98\x80\n");
  EXPECT_EQ(status, 0);
}

TEST_F(Utf8RunFixture, ReportsBadBytesWithTheLineOfTheSource) {
  sys.files["in.txt"] = std::make_shared<std::string>("ok\nbad \x82\xA0\nok\n");
  EXPECT_EQ(run({"-/", "-nz", "in.txt"}), "ok\nbad \xEF\xBF\xBD\xEF\xBF\xBD\nok\n");
  EXPECT_EQ(sys.err(), "in.txt    2 \a*** Invalid UTF-8 byte: 0x82 ***\n");
  EXPECT_EQ(status, 1);
}

TEST_F(Utf8RunFixture, CommandWordsAreUtf8Too) {
  sys.files["in.txt"] = std::make_shared<std::string>("\xE3\x81\x82\n");
  // A replacement of あ by い given on the command line.
  EXPECT_EQ(run({"-nz", "-r/\xE3\x81\x82/\xE3\x81\x84/", "in.txt"}), "\xE3\x81\x84\n");
}

TEST_F(Utf8RunFixture, WritesUnixTextUnlessTheCommandsSayOtherwise) {
  sys.files["in.txt"] = std::make_shared<std::string>("a\nb\n");
  EXPECT_EQ(run({"-/", "in.txt"}), "a\nb\n");
}

TEST_F(Utf8RunFixture, TheDesignsLineEndsAndEndByteOnRequest) {
  sys.files["in.txt"] = std::make_shared<std::string>("a\nb\n");
  EXPECT_EQ(run({"-/", "-nr-", "-nz-", "in.txt"}), "a\r\nb\r\n\x1A");
}

TEST_F(Utf8RunFixture, RefusesJisOutput) {
  sys.files["in.txt"] = std::make_shared<std::string>("\xE3\x81\x82\n");
  run({"-/", "-r/@@/\\e$B/k", "-r/@@/\\e(B/K", "in.txt"});
  EXPECT_EQ(sys.err(), "in.txt    2 \a*** Can't write JIS (k codes) with --utf8 *** !!\n");
  EXPECT_EQ(status, 3);
}

}  // namespace

namespace {

TEST(Utf8Platform, KeysTypedInUtf8ComeAsShiftJis) {
  MemoryPlatform sys;
  sys.keys = {0xE3, 0x80, 0x80, 'a', 0x1B};  // the full-width blank, a, escape
  Utf8Platform platform(sys, TextCode::kShiftJis, true);
  std::vector<int> got;
  while (platform.key_available()) got.push_back(platform.read_key());
  EXPECT_EQ(got, (std::vector<int>{0x81, 0x40, 'a', 0x1B}));
}

TEST(Utf8Platform, KeysPassUnchangedWithoutUtf8) {
  MemoryPlatform sys;
  sys.keys = {0x81, 0x40};
  Utf8Platform platform(sys, TextCode::kShiftJis, false);
  EXPECT_EQ(platform.read_key(), 0x81);
  EXPECT_EQ(platform.read_key(), 0x40);
}

TEST(Utf8Platform, NamesAndEnvironmentAreConverted) {
  MemoryPlatform sys;
  sys.files["\xE6\x97\xA5.txt"] = std::make_shared<std::string>("x\n");  // 日.txt
  sys.env["TITLE"] = "\xE6\x97\xA5";
  Utf8Platform platform(sys, TextCode::kUtf8, false);
  EXPECT_TRUE(platform.exists("\x93\xfa.txt"));
  EXPECT_EQ(platform.get_env("TITLE").value_or(""), "\x93\xfa");
  platform.set_env("OTHER", "\x93\xfa");
  EXPECT_EQ(sys.env["OTHER"], "\xE6\x97\xA5");
}

TEST(TerminalColumns, FollowTheEastAsianWidth) {
  struct Case {
    uint32_t cp;
    int columns;
    bool letter;
  } cases[] = {
      {0x00E9, 1, true},    // é
      {0x00D7, 1, false},   // × (a sign between the letters of Latin-1)
      {0x0153, 1, true},    // œ
      {0x03AD, 1, true},    // έ
      {0x0387, 1, false},   // the Greek ano teleia
      {0x044F, 1, true},    // я
      {0x0301, 0, true},    // the combining acute accent goes with its letter
      {0x200B, 0, false},   // zero-width space
      {0x20AC, 1, false},   // €
      {0x2603, 1, false},   // ☃ (narrow)
      {0x2614, 2, false},   // ☔ (wide)
      {0x1F600, 2, false},  // 😀
      {0x1F9FF, 2, false},  // the last of its range
      {0x1FA00, 1, false},  // chess symbols: narrow
      {0xAC00, 2, false},   // 가
      {0xE000, 2, false},   // the CP932 user-defined area: full-width
      {0xE758, 1, false},   // beyond it: private use, narrow
      {0xFFFD, 1, false},   // the replacement character
      {0x20000, 2, false},  // CJK Extension B
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminal_columns(c.cp), c.columns) << std::hex << c.cp;
    EXPECT_EQ(is_western_letter(c.cp), c.letter) << std::hex << c.cp;
  }
}

TEST(Utf8Codec, MarkersKnowTheShapeOfTheirCharacter) {
  Utf8Codec codec;
  std::string s = codec.to_cp932("\xC3\xB6\xF0\x9F\x98\x80");  // ö and 😀
  ASSERT_EQ(s.size(), 4u);
  auto code = [&](size_t i) {
    return static_cast<uint16_t>(static_cast<unsigned char>(s[i]) << 8 | static_cast<unsigned char>(s[i + 1]));
  };
  Platform::PrivateShape o = codec.marker_shape(code(0)), e = codec.marker_shape(code(2));
  EXPECT_TRUE(o.known);
  EXPECT_EQ(o.columns, 1);
  EXPECT_TRUE(o.letter);
  EXPECT_TRUE(e.known);
  EXPECT_EQ(e.columns, 2);
  EXPECT_FALSE(e.letter);
  EXPECT_FALSE(codec.marker_shape(0xF040).known);  // a marker not handed out
  EXPECT_FALSE(codec.marker_shape(0x82A0).known);  // a character of CP932
}

}  // namespace

// The platform knows nothing of the run: a problem of converted input comes
// to its listener as a value, with the name and the line of the source.
struct RecordingListener final : Utf8Listener {
  void utf8_decided(Utf8Writer&) override { ++decided; }
  void input_problem(std::string_view name, long line, const std::string& message) override {
    problems.push_back(std::string(name) + ":" + std::to_string(line) + ": " + message);
  }
  int decided = 0;
  std::vector<std::string> problems;
};

TEST(Utf8Listener, ToldOfTheModeAndOfEachProblem) {
  MemoryPlatform sys;
  sys.files["a.txt"] = std::make_shared<std::string>("ok\nb\x82z\n");
  Utf8Platform platform(sys, TextCode::kUtf8, false);
  RecordingListener listener;
  platform.listen(&listener);
  EXPECT_EQ(listener.decided, 1);  // the mode is UTF-8 already
  std::unique_ptr<Stream> in = platform.open("a.txt", OpenMode::kRead, false);
  ASSERT_NE(in, nullptr);
  std::string text;
  for (int c; (c = in->get_byte()) >= 0;) text.push_back(static_cast<char>(c));
  EXPECT_EQ(listener.problems, std::vector<std::string>{"a.txt:2: Invalid UTF-8 byte: 0x82"});
  platform.listen(nullptr);
}

TEST(Utf8Listener, ToldWhenTheFirstInputDecides) {
  MemoryPlatform sys;
  sys.files["a.txt"] = std::make_shared<std::string>("\xE3\x81\x82\n");
  Utf8Platform platform(sys, TextCode::kUndecided, false);
  RecordingListener listener;
  platform.listen(&listener);
  EXPECT_EQ(listener.decided, 0);
  EXPECT_TRUE(platform.look_at_file("a.txt"));
  EXPECT_EQ(listener.decided, 1);
  EXPECT_TRUE(platform.text());
  platform.listen(nullptr);
}

// Lines around the size that the reader converts straight into the
// stream's buffer (half of it), and a line longer than a piece, each with a
// bad byte at its end: the same bytes and problems as line by line.
TEST(Utf8Listener, LinesOfEveryLengthReadAsConvertedOneByOne) {
  std::string text, want;
  std::vector<std::string> want_problems;
  Utf8Codec codec;
  const std::string kanji = "\xE6\x97\xA5";  // 日, two bytes of CP932
  long line = 0;
  for (size_t bytes : {4094, 4095, 4096, 4097, 8192, 70000}) {
    std::string l;
    while (l.size() + kanji.size() <= bytes - 2) l += kanji;
    l.resize(bytes - 2, 'a');
    l += "\xFF\n";
    text += l;
    want += codec.to_cp932(l);
    want_problems.push_back("a.txt:" + std::to_string(++line) + ": Invalid UTF-8 byte: 0xFF");
  }
  MemoryPlatform sys;
  sys.files["a.txt"] = std::make_shared<std::string>(text);
  Utf8Platform platform(sys, TextCode::kUtf8, false);
  RecordingListener listener;
  platform.listen(&listener);
  std::unique_ptr<Stream> in = platform.open("a.txt", OpenMode::kRead, true);
  ASSERT_NE(in, nullptr);
  std::string got;
  for (int c; (c = in->get_byte()) >= 0;) got.push_back(static_cast<char>(c));
  EXPECT_EQ(got, want);
  EXPECT_EQ(listener.problems, want_problems);
  platform.listen(nullptr);
}
