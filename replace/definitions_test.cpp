// The search-text compiler and the definition store on a fresh context.

#include "replace/definitions.h"

#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "system/error.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

struct Fresh : TestRun {
  Fresh() { processing(); }  // errors return to the recovery point
};

// `dump` is the compiled text as `dump_search` prints it, with wildcards in angle brackets, and
// `flags` is what the compiler adds to a starting value of 0.
struct CompileCase {
  const char* raw;
  int level;
  const char* dump;
  uint16_t flags;
};

TEST(CompileSearch, AnchorsWildcardsAndEscapes) {
  const CompileCase cases[] = {
      {"^ab$", 2, "ab", 0x00C0},
      {"^ab$", 0, "^ab$", 0},
      {"^ab$", 1, "ab", 0x00C0},
      {"a*b", 2, "a<*>b", 0x1000},
      {"a*b", 1, "a*b", 0},
      {"a\\*b", 2, "a*b", 0},
      {"a**b", 2, "a<**>b", 0x1000},
      {"a***b", 2, "a<**>b", 0x1000},
      {"a?b", 2, "a<?>b", 0x1000},
      {"a b", 2, "a<_>b", 0x1000},
      {"a  b", 2, "a<__>b", 0x1000},
      {"a    b", 2, "a<__>b", 0x1000},
      {"a\\sb", 2, "a b", 0},
      {"\"a*\"", 2, "a<*>", 0x1000},
      {"\"a/b\"", 2, "a/b", 0},
      {"^^ab", 2, "ab", 0x0020},
      {"^{ab", 2, "ab", 0x0020},
      {"{ab", 2, "ab", 0x0002},
      {"{{ab", 2, "ab", 0x0008},
      {"ab$$", 2, "ab", 0x0010},
      {"ab}$", 2, "ab", 0x0010},
      {"ab}}", 2, "ab", 0x0004},
      {"ab}", 2, "ab", 0x0001},
      {"ab$\"", 2, "ab", 0x0040},
      // A trailing anchor written as an escape is an ordinary character.
      {"~\\}", 2, "~}", 0},
      {"~\\{", 2, "~{", 0},
      {"\\$", 2, "$", 0},
      {"a\\$$", 2, "a$", 0x0040},
      {"a\\}}", 2, "a}", 0x0001},
      {"^.", 2, ".", 0x0080},
      {"\x82\xa0*", 2, "\\x82\\xA0<*>", 0x1000},
      {"a\\n", 2, "a\\x0A", 0},
  };
  for (const auto& c : cases) {
    Fresh f;
    // Has to start at 0 because the compiler only sets bits and does not clear any.
    uint16_t flags = 0;
    size_t end = 0;
    std::string out = compile_search(f.cx, c.raw, c.level, flags, &end);
    EXPECT_EQ(dump_search(out), c.dump) << c.raw << " level " << c.level;
    EXPECT_EQ(flags, c.flags) << c.raw << " level " << c.level;
  }
}

// The end index counts the characters of the raw text, quotes included. `"a/b"` is five characters
// long, so the slash that ends it is at 5 although the compiled text has three bytes.
TEST(CompileSearch, StopsAtTheFirstUnquotedSlash) {
  Fresh f;
  uint16_t flags = 0;
  size_t end = 0;
  std::string out = compile_search(f.cx, "ab/cd/", 2, flags, &end);
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(end, 2u);
  out = compile_search(f.cx, "\"a/b\"/x", 2, flags, &end);
  EXPECT_EQ(out, "a/b");
  EXPECT_EQ(end, 5u);
}

// Text and anchors are the same, so the second definition takes over the place of the first and
// the bucket still has one entry.
TEST(DefinitionStore, SameSearchTextReplacesTheDefinition) {
  Fresh f;
  parse_definitions(f.cx, "abc/x/");
  parse_definitions(f.cx, "abc/y/");
  EXPECT_EQ(dump_definitions(f.cx, false),
            "bucket 41 flags=0 ahead=3\n"
            "  'abc' -> 'y' flags=0000 type=0 number=0\n");
}

// "ab" precedes "Ab" because 'a' (0x61) is greater than 'A' (0x41), though both fold to key 41.
// Bucket 42 precedes bucket 41, as keys descend as well.
TEST(DefinitionStore, LongerTextsComeBeforeTheirPrefixes) {
  Fresh f;
  parse_definitions(f.cx, "ab/1/");
  parse_definitions(f.cx, "abc/2/");
  parse_definitions(f.cx, "b/3/");
  parse_definitions(f.cx, "Ab/4/");
  EXPECT_EQ(dump_definitions(f.cx, false),
            "bucket 42 flags=0 ahead=1\n"
            "  'b' -> '3' flags=0000 type=0 number=0\n"
            "bucket 41 flags=0 ahead=3\n"
            "  'abc' -> '2' flags=0000 type=0 number=0\n"
            "  'ab' -> '1' flags=0000 type=0 number=0\n"
            "  'Ab' -> '4' flags=0000 type=0 number=0\n");
}

TEST(DefinitionStore, NoSecondSlashDeletes) {
  Fresh f;
  parse_definitions(f.cx, "abc/x/");
  parse_definitions(f.cx, "abd/y/");
  parse_definitions(f.cx, "abc");
  EXPECT_EQ(dump_definitions(f.cx, false),
            "bucket 41 flags=0 ahead=3\n"
            "  'abd' -> 'y' flags=0000 type=0 number=0\n");
  parse_definitions(f.cx, "zzz");  // not there: nothing happens
  parse_definitions(f.cx, "abd//-");
  EXPECT_EQ(dump_definitions(f.cx, false), "");
  EXPECT_TRUE(f.cx.repl.main.buckets.empty());
}

// The deletion "ab" carries no anchor, so it removes the definition with flags 0 and leaves the
// one with 0x80, although the two texts are equal.
TEST(DefinitionStore, AnchorsTellDefinitionsApart) {
  Fresh f;
  parse_definitions(f.cx, "^ab/1//ab/2/");
  parse_definitions(f.cx, "ab");
  EXPECT_EQ(dump_definitions(f.cx, false),
            "bucket 41 flags=0 ahead=2\n"
            "  'ab' -> '1' flags=0080 type=0 number=0\n");
}

// Bucket 41 gets bit 1 from the line feed and bit 2 from the wildcard, hence 3. Its look-ahead is
// the greatest of "ab$" with 2 + 2, "a*b" with 4 because a wildcard takes two bytes, and the
// line-feed text with 3. The second bytes 0x62, 0x0A and 0x00 give the order.
TEST(DefinitionStore, LookAheadAndBucketFlags) {
  Fresh f;
  parse_definitions(f.cx, "ab$/1/");
  parse_definitions(f.cx, "a*b/2/");
  parse_definitions(f.cx, "a\\nb/3/");
  parse_definitions(f.cx, "xy/4/Z");
  EXPECT_EQ(dump_definitions(f.cx, false),
            "bucket 41 flags=3 ahead=4\n"
            "  'ab' -> '1' flags=0040 type=0 number=0\n"
            "  'a\\x0Ab' -> '3' flags=0000 type=0 number=0\n"
            "  'a<*>b' -> '2' flags=1000 type=0 number=0\n"
            "bucket 00 flags=0 ahead=4\n"
            "  'xy' -> '4' flags=4000 type=0 number=0\n");
}

// Two bytes doubled for Z give a look-ahead of 4 in both buckets. In bucket 00 the first bytes
// 0x82, 0x61 and 0x00 descend, and flag 2 comes from the wildcard definition, which has key 0
// without Z because its compiled text begins with a zero byte.
TEST(DefinitionStore, WidthFreeDefinitionsGoToTheKeyZeroBucket) {
  Fresh f;
  parse_definitions(f.cx, "a/1/Z");
  parse_definitions(f.cx, "\x82\x60/2/Z");  // full-width A
  parse_definitions(f.cx, "\x88\x9f/3/Z");  // a kanji keeps its lead byte
  parse_definitions(f.cx, "*x/4/");         // a wildcard first: key 0 as well
  EXPECT_EQ(dump_definitions(f.cx, false),
            "bucket 88 flags=0 ahead=4\n"
            "  '\\x88\\x9F' -> '3' flags=4000 type=0 number=0\n"
            "bucket 00 flags=2 ahead=4\n"
            "  '\\x82`' -> '2' flags=4000 type=0 number=0\n"
            "  'a' -> '1' flags=4000 type=0 number=0\n"
            "  '<*>x' -> '4' flags=1000 type=0 number=0\n");
}

// `dump` leaves out the bucket line. Each row has the search text "x" without Z, so that line is
// the same for the whole table and is added in the loop; a row with Z or another text would need
// its own.
struct ModeCase {
  const char* param;
  const char* dump;
};

TEST(DefinitionStore, ModeLettersTypesAndNumbers) {
  // Flags are sums of the mode bits: "sEmi" is 0x2000 + 0x0800 + 0x0400 + 0x0200 = 0x2E00, and "M"
  // is m and E together, 0x0C00. The quotes around "|" in the type row are removed when the modes
  // are read.
  const ModeCase cases[] = {
      {"x/y/3a", "  'x' -> 'y' flags=0000 type=2 number=3\n"},
      {"x/y/300a", "  'x' -> 'y' flags=0000 type=2 number=44\n"},
      {"x/y/aW", "  'x' -> 'y' flags=0000 type=5 number=0\n"},
      {"x/y/M", "  'x' -> 'y' flags=0C00 type=0 number=0\n"},
      {"x/y/n", "  'x' -> '%0' flags=0800 type=0 number=0\n"},
      {"x/y/sEmi", "  'x' -> 'y' flags=2E00 type=0 number=0\n"},
      {"x/y/\"|\"", "  'x' -> 'y' flags=0000 type=29 number=0\n"},
      {"x/\"a/b\"/", "  'x' -> 'a/b' flags=0000 type=0 number=0\n"},
      {"x/\\e[1m/", "  'x' -> '\\x1B[1m' flags=0000 type=0 number=0\n"},
  };
  for (const auto& c : cases) {
    Fresh f;
    parse_definitions(f.cx, c.param);
    EXPECT_EQ(dump_definitions(f.cx, false), std::string("bucket 58 flags=0 ahead=1\n") + c.dump)
        << c.param;
  }
}

// "I" is short for i and Z, 0x0200 + 0x4000. The Z part sends "x" to key 0 and doubles its
// look-ahead to 2.
TEST(DefinitionStore, CaseAndWidthTogether) {
  Fresh f;
  parse_definitions(f.cx, "x/y/I");
  EXPECT_EQ(dump_definitions(f.cx, false),
            "bucket 00 flags=0 ahead=2\n"
            "  'x' -> 'y' flags=4200 type=0 number=0\n");
}

TEST(DefinitionStore, UnknownModeIsReported) {
  Fresh f;
  // "q" is a valid type letter, so only "?" is reported. The exception leaves the parser before
  // `add_definition` is called, so nothing is stored.
  EXPECT_THROW(parse_definitions(f.cx, "x/y/q?"), ReportedError);
  EXPECT_EQ(f.cx.err.error, 1);
  EXPECT_EQ(f.sys.err(), "(input)    1 \a*** Unknown replace mode: ? ***\n");
}

TEST(DefinitionStore, WorkBufferOverIsFatal) {
  Fresh f;
  // 600 and 500 bytes with a closing byte each make 1102, over the limit of 1024, though each text
  // would fit alone.
  std::string param = std::string(600, 'a') + "/" + std::string(500, 'b') + "/";
  EXPECT_THROW(parse_definitions(f.cx, param), EndRun);
}

// Of the two slashes in the middle, the first ends the replacement and the second ends the empty
// modes.
TEST(DefinitionStore, SeveralDefinitionsInOneParameter) {
  Fresh f;
  parse_definitions(f.cx, "a/1//b/2/");
  EXPECT_EQ(dump_definitions(f.cx, false),
            "bucket 42 flags=0 ahead=1\n"
            "  'b' -> '2' flags=0000 type=0 number=0\n"
            "bucket 41 flags=0 ahead=1\n"
            "  'a' -> '1' flags=0000 type=0 number=0\n");
}

// Mode S stores the definition in the symbol list alone. The deletion below gives no S, so it
// looks in the main list first and goes on to the symbols only because nothing was found there.
TEST(DefinitionStore, SymbolDefinitionsGoToTheSymbolList) {
  Fresh f;
  parse_definitions(f.cx, "bold/\\e[1m/S");
  EXPECT_EQ(dump_definitions(f.cx, false), "");
  EXPECT_EQ(dump_definitions(f.cx, true),
            "bucket 42 flags=0 ahead=4\n"
            "  'bold' -> '\\x1B[1m' flags=0100 type=0 number=0\n");
  // A deletion of the main list also finds the symbol.
  parse_definitions(f.cx, "bold//-");
  EXPECT_EQ(dump_definitions(f.cx, true), "");
}

TEST(TypeLists, EachTypeLetterHasItsList) {
  Fresh f;
  parse_definitions(f.cx, "//Q/");
  EXPECT_EQ(dump_codes(type_list(f.cx, kListQ)), "[Q#0 '']");
  parse_definitions(f.cx, "/x/q/");
  // "q" is a type of its own, not another spelling of "Q", so the list of end codes stays as it
  // was.
  EXPECT_EQ(dump_codes(type_list(f.cx, kListQ)), "[Q#0 '']");
  EXPECT_EQ(dump_definitions(f.cx, false), "");  // no search text: not in the index
  parse_definitions(f.cx, "/AB/T");
  EXPECT_EQ(dump_codes(type_list(f.cx, kListT)), "[T#0 'AB']");
}

// The k type holds a single code, so the second definition replaces the first instead of being put
// in front of it.
TEST(TypeLists, KanjiCodesKeepOnlyTheLatest) {
  Fresh f;
  parse_definitions(f.cx, "/\\e$B/k/");
  parse_definitions(f.cx, "/\\e$@/k/");
  EXPECT_EQ(dump_codes(type_list(f.cx, kListk)), "[k#0 '\\x1B$@']");
}

// The numbers differ, so equal bytes are kept twice. The third call repeats the entry at the head
// of the list and adds nothing.
TEST(TypeLists, EndCodesSharedByTwoNumberedDecorationsAreBothKept) {
  Fresh f;
  parse_definitions(f.cx, "/Y/1A/");
  parse_definitions(f.cx, "/Y/2A/");
  parse_definitions(f.cx, "/Y/2A/");
  EXPECT_EQ(dump_codes(type_list(f.cx, kListA)), "[A#2 'Y'] [A#1 'Y']");
}

// The search text works as a handle: "[b]" finds the definition, and its stored replacement, type
// and number then identify the copy in the type list. The entry of "[i]" has other bytes and
// stays.
TEST(TypeLists, DeletingADefinitionDropsItsCopy) {
  Fresh f;
  parse_definitions(f.cx, "[b]/\\e[0m/A/");
  parse_definitions(f.cx, "[i]/Z/A/");
  EXPECT_EQ(dump_codes(type_list(f.cx, kListA)), "[A#0 'Z'] [A#0 '\\x1B[0m']");
  parse_definitions(f.cx, "[b]");
  EXPECT_EQ(dump_codes(type_list(f.cx, kListA)), "[A#0 'Z']");
}

TEST(CommandCharacter, PeriodDefinitionSetsAndDeletionResetsCmddot) {
  Fresh f;
  parse_definitions(f.cx, "^.//./");
  EXPECT_EQ(f.cx.fmt.cmddot, '.');
  // The replacement and mode do not matter for finding the definition, just the text "." and its
  // line-start anchor. The stored definition has the period type, so the command character is
  // reset with it.
  parse_definitions(f.cx, "^.//-/");
  EXPECT_EQ(f.cx.fmt.cmddot, 0);
  parse_definitions(f.cx, "^,//./");
  EXPECT_EQ(f.cx.fmt.cmddot, ',');
  parse_definitions(f.cx, "^.//./");
  EXPECT_EQ(f.cx.fmt.cmddot, ',');  // the first one stays
  // Emptying the main list resets the command character whichever definition set it.
  clear_list(f.cx, false);
  EXPECT_EQ(f.cx.fmt.cmddot, 0);
}

TEST(EmbeddedStrings, DefaultsAreByteForByte) {
  EXPECT_EQ(std::string(kDefaultEmbeddedOn),
            "r/^.//./~.//./~%//%/~>//>/~<//</~\\///\\//~\\\\//\\\\/~|//|/~\\{//{/~\\}//}");
  EXPECT_EQ(std::string(kDefaultEmbeddedOn).size(), 67u);
  EXPECT_EQ(std::string(kDefaultEmbeddedOff).size(), 65u);
  Fresh f;
  EXPECT_EQ(f.cx.fmt.eson, kDefaultEmbeddedOn);
  EXPECT_EQ(f.cx.fmt.ecoff, kDefaultEmbeddedOff);
}

TEST(EmbeddedStrings, TheOnStringDefinesEverySymbolAndTheOffStringRemovesThem) {
  Fresh f;
  // Drops the command letter and its slash, as the parser expects only the definitions.
  parse_definitions(f.cx, std::string(kDefaultEmbeddedOn).substr(2));
  EXPECT_EQ(dump_definitions(f.cx, false),
            "bucket 7E flags=0 ahead=2\n"
            "  '~}' -> '' flags=0000 type=31 number=0\n"
            "  '~|' -> '' flags=0000 type=29 number=0\n"
            "  '~{' -> '' flags=0000 type=30 number=0\n"
            "  '~\\x5C' -> '' flags=0000 type=27 number=0\n"
            "  '~>' -> '' flags=0000 type=25 number=0\n"
            "  '~<' -> '' flags=0000 type=26 number=0\n"
            "  '~/' -> '' flags=0000 type=24 number=0\n"
            "  '~.' -> '' flags=0000 type=23 number=0\n"
            "  '~%' -> '' flags=0000 type=28 number=0\n"
            "bucket 2E flags=0 ahead=1\n"
            "  '.' -> '' flags=0080 type=23 number=0\n");
  EXPECT_EQ(f.cx.fmt.cmddot, '.');
  // The off string has to match each definition exactly, anchor included, for the list to end up
  // empty; removing the anchored period also clears `cmddot`.
  parse_definitions(f.cx, std::string(kDefaultEmbeddedOff).substr(2));
  EXPECT_EQ(dump_definitions(f.cx, false), "");
  EXPECT_EQ(f.cx.fmt.cmddot, 0);
}

}  // namespace
