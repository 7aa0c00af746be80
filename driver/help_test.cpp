// The help screen and the command table it is built from.
#include "driver/help.h"

#include <gtest/gtest.h>

#include <set>

#include "command/commands.h"
#include "core/context.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

TEST(Help, HasItsLinesInFiveSections) {
  std::vector<std::string> lines = help_lines();
  ASSERT_EQ(lines.size(), 115u);
  const struct {
    size_t index;
    const char* text;
  } cases[] = {
      {0, "\x81\x9e\x81\x9f\x81\x9e Text Processor KOB Ver.1.50d/F \x81\x9e\x81\x9f\x81\x9e"},  // ◇◆◇ Text Processor KOB Ver.1.50d/F ◇◆◇
      {1, ""},
      {2, "                    \x81s\x81s\x81s\x83" "e\x83L\x83X\x83g\x90\xae\x8c`\x83" "c\x81[\x83\x8b\x81" "E\x82j\x82n\x82" "a\x81t\x81t\x81t"},  // 《《《テキスト整形ツール・ＫＯＢ》》》
      {4, "\x81\x98\x8eg\x82\xa2\x95\xfb"},  // §使い方
      {5, "        kob \x81y-\x83R\x83}\x83\x93\x83h \x81" "c\x81z \x81y\x93\xfc\x97\xcd\x83t\x83@\x83" "C\x83\x8b \x81" "c\x81z \x81y>\x8fo\x97\xcd\x83t\x83@\x83" "C\x83\x8b\x81z"},  // kob 【-コマンド …】 【入力ファイル …】 【>出力ファイル】
      {7, "\x81\x98\x83R\x83}\x83\x93\x83h"},  // §コマンド
      {8, "  e                         \x81\x9a\x96\x84\x82\xdf\x8d\x9e\x82\xdd\x83R\x83}\x83\x93\x83h\x82\xf0\x97L\x8c\xf8\x82\xc9\x82\xb7\x82\xe9."},  // e ★埋め込みコマンドを有効にする.
      {9, "  w\x81y\x82P\x8ds\x82\xcc\x8c\x85\x90\x94(72)\x81z       \x81\x9a\x8ew\x92\xe8\x8c\x85\x90\x94\x82\xc5\x8ds\x82\xf0\x90\xdc\x82\xe8\x82\xbd\x82\xbd\x82\xde."},  // w【１行の桁数(72)】 ★指定桁数で行を折りたたむ.
      {45, "  pp\x81y/\x81z\x88\xf3\x8d\xfc\x8aJ\x8en\x83y\x81[\x83W/\x88\xf3\x8d\xfc\x8fI\x97\xb9\x83y\x81[\x83W\x81y/\x83y\x81[\x83W\x8a\xd4\x8au\x81z \x81\x9a\x83y\x81[\x83W\x8ew\x92\xe8\x95\x94\x95\xaa\x8fo\x97\xcd."},  // pp【/】印刷開始ページ/印刷終了ページ【/ページ間隔】 ★ページ指定部分出力.
      {82, "  b                         \x81\x9f\x83o\x83" "C\x83i\x83\x8a\x83\x82\x81[\x83h."},  // b ◆バイナリモード.
      {83, "  -                         \x81\x9a\x83p\x83\x89\x83\x81\x81[\x83^\x83N\x83\x8a\x83" "A."},  // - ★パラメータクリア.
      {87, "  $\x81y\x8ds\x90\x94\x81z                 \x81\x9f\x8ew\x92\xe8\x8ds\x90\x94\x82\xf0\x8fo\x97\xcd\x8c\xe3\x82\xe0\x82\xc6\x82\xcc\x90\xae\x8c`\x83\x82\x81[\x83h\x82\xc9\x96\xdf\x82\xb7."},  // $【行数】 ◆指定行数を出力後もとの整形モードに戻す.
      {88, ""},
      {89, "\x81\x98\x96\x84\x82\xdf\x8d\x9e\x82\xdd\x83R\x83}\x83\x93\x83h\x8bL\x8d\x86"},  // §埋め込みコマンド記号
      {100, "  KOB                       \x81\x9a\x82\xa2\x82\xc2\x82\xe0\x8eg\x82\xa4\x90\xae\x8c`\x83R\x83}\x83\x93\x83h\x82\xf0\x83Z\x83" "b\x83g\x82\xb5\x82\xc4\x82\xa8\x82\xad."},  // KOB ★いつも使う整形コマンドをセットしておく.
      {103, ""},
      {104, "\x81\x98\x82\xbb\x82\xcc\x91\xbc"},  // §その他
  };
  for (const auto& c : cases) EXPECT_EQ(lines[c.index], c.text) << c.index;
}

TEST(Help, LinesFitTheScreen) {
  // The size is in bytes, which matches screen columns here because a double-byte Shift_JIS
  // character is two columns wide. The limit leaves at most 79 columns, one short of a full
  // 80-column row.
  for (const std::string& line : help_lines()) EXPECT_LT(line.size(), 80u) << line;
}

TEST(Help, IsWrittenWithLineEndsToStandardOutput) {
  TestRun run;
  show_help(run.cx);
  std::string out = run.sys.out();
  size_t line_ends = 0;
  for (size_t p = out.find("\r\n"); p != std::string::npos; p = out.find("\r\n", p + 2)) ++line_ends;
  EXPECT_EQ(line_ends, 115u);
  EXPECT_EQ(run.cx.fmt.mflag, 1);
}

TEST(CommandTable, HasEveryWordOnceWithDocumentedOnesFirst) {
  std::set<uint16_t> keys;
  size_t documented = 0;
  bool hidden_seen = false;
  for (const CommandEntry& e : command_table()) {
    EXPECT_TRUE(keys.insert(command_key(e.name)).second) << e.name;
    if (e.help != nullptr) {
      EXPECT_FALSE(hidden_seen) << e.name;
      ++documented;
    } else {
      hidden_seen = true;
    }
  }
  EXPECT_EQ(keys.size(), 91u);
  EXPECT_EQ(documented, 75u);
}

// For aj the key is 97 * 256 + 106 = 24938. One-letter keys stay below 256 and two-letter keys of
// lower-case letters lie far above, so the two kinds cannot collide.
TEST(CommandTable, KeyOfTheLetters) {
  EXPECT_EQ(command_key("w"), 'w');
  EXPECT_EQ(command_key("aj"), 'a' * 256 + 'j');
}

}  // namespace
