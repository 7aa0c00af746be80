// The matcher on compiled definitions, and the symbol look-up.

#include "replace/matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context.h"
#include "replace/definitions.h"
#include "system/error.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

struct Fresh : TestRun {};

// The first definition of the main list.
const ReplaceDef& first_def(const Context& cx) { return *cx.repl.main.buckets.front()->defs.front(); }

struct MatchCase {
  const char* def;   // an `r` parameter defining one definition
  std::string text;  // the read-ahead
  int len;           // expected match length, -1 for no match
  std::vector<std::string> captures;  // bottom of the stack first
};

void run_cases(const MatchCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const MatchCase& c = cases[i];
    Fresh f;
    f.cx.loop.solflag = f.cx.loop.sol2flag = true;
    f.cx.loop.prevc = '\n';
    parse_definitions(f.cx, c.def);
    size_t len = 0;
    bool hit = match_definition(f.cx, c.text, first_def(f.cx), &len);
    EXPECT_EQ(hit ? static_cast<int>(len) : -1, c.len) << c.def << " on '" << c.text << "'";
    if (hit) {
      EXPECT_EQ(f.cx.repl.captures, c.captures) << c.def << " on '" << c.text << "'";
    }
  }
}

TEST(Matcher, LiteralTextsAndTrailingAnchors) {
  const MatchCase cases[] = {
      {"abc/x/", "abcd", 3, {}},
      {"abc/x/", "abd", -1, {}},
      {"ab$/x/", "ab\ncd", 2, {}},
      {"ab$/x/", "ab", 2, {}},  // the end of the text satisfies every anchor
      {"ab$/x/", "abc", -1, {}},
      {"ab$$/x/", "ab  \x81\x40\n", 2, {}},
      {"ab$$/x/", "ab  c\n", -1, {}},
      {"ab}}/x/", "ab c", 2, {}},
      {"ab}}/x/", "abc", -1, {}},
      {"ab}/x/", "ab.", 2, {}},
      {"ab}/x/", "abc", -1, {}},
      {"ab}/x/", "ab\x82\x60", -1, {}},  // a full-width letter is a word character
  };
  run_cases(cases, std::size(cases));
}

TEST(Matcher, Wildcards) {
  const MatchCase cases[] = {
      {"a*c/%1/E", "abbcd", 4, {"bb"}},
      {"a*c/%1/E", "ac", 2, {""}},
      {"a*c/%1/E", "ab\nc", -1, {}},  // a star never crosses a line end
      {"a*c*e/x/", "abcde", 5, {"d", "b"}},  // the first wildcard ends on top
      {"a*/x/", "abc", 1, {""}},   // a trailing star is empty
      {"*/x/", "abc", 1, {"a"}},   // unless it is alone
      {"*$/x/", "abc\n", 3, {"abc"}},
      {"a*}}/x/", "abc d", 3, {"bc"}},
      {"a*}/x/", "abc.d", 3, {"bc"}},
      {"a?c/x/", "abc", 3, {"b"}},
      {"a?c/x/", "a\x82\xa0" "c", 4, {"\x82\xa0"}},
      {"a?c/x/", "a\nc", -1, {}},
      {"a b/x/", "ab", 2, {}},
      {"a b/x/", "a   b", 5, {}},
      {"a b/x/", "a\t\x81\x40" "b", 5, {}},
      {"a  b/x/", "ab", -1, {}},
      {"a  b/x/", "a   b", 5, {}},
  };
  run_cases(cases, std::size(cases));
}

TEST(Matcher, CaseAndWidthFolding) {
  const MatchCase cases[] = {
      {"abc/x/i", "ABC", 3, {}},
      {"abc/x/", "ABC", -1, {}},
      {"\x82\x81/x/i", "\x82\x60", 2, {}},   // full-width a and A
      {"a/x/i", "\x82\x60", -1, {}},         // half-width a against full-width A
      {"a/x/I", "\x82\x60", 2, {}},          // ... unless with Z
      {"\x82\x60/x/Z", "A", 1, {}},          // full-width A matches A
      {"A/x/Z", "\x82\x60", 2, {}},
      {"\x83\x4b/x/Z", "\xb6\xde", 2, {}},   // ガ against ｶﾞ
      {"\xb6\xde/x/Z", "\x83\x4b", 2, {}},   // ｶﾞ against ガ
      {"\x83\x4b/x/Z", "\xb6", -1, {}},      // the voiced mark is needed
      {"\x83\x4a/x/Z", "\xb6", 1, {}},       // カ against ｶ
  };
  run_cases(cases, std::size(cases));
}

TEST(Matcher, LeadingAnchorsLookAtTheLineLoop) {
  Fresh f;
  parse_definitions(f.cx, "^ab/x/");
  size_t len = 0;
  f.cx.loop.solflag = false;
  EXPECT_FALSE(match_definition(f.cx, "ab", first_def(f.cx), &len));
  f.cx.loop.solflag = true;
  EXPECT_TRUE(match_definition(f.cx, "ab", first_def(f.cx), &len));

  Fresh g;
  parse_definitions(g.cx, "{ab/x/");
  g.cx.loop.prevc = 'z';
  EXPECT_FALSE(match_definition(g.cx, "ab", first_def(g.cx), &len));
  g.cx.loop.prevc = ' ';
  EXPECT_TRUE(match_definition(g.cx, "ab", first_def(g.cx), &len));
}

TEST(Matcher, TheCurrentDefinitionNeverMatches) {
  Fresh f;
  parse_definitions(f.cx, "ab/abab/m");
  size_t len = 0;
  f.cx.repl.current = &first_def(f.cx);
  EXPECT_FALSE(match_definition(f.cx, "ab", first_def(f.cx), &len));
}

TEST(Matcher, SymbolDefinitionsNeverMatchInput) {
  Fresh f;
  parse_definitions(f.cx, "ab/x/");
  f.cx.repl.main.buckets.front()->defs.front()->flags |= kModeSymbol;
  size_t len = 0;
  EXPECT_FALSE(match_definition(f.cx, "ab", first_def(f.cx), &len));
}

TEST(Matcher, PathologicalPatternsEndQuickly) {
  Fresh f;
  std::string pat;
  for (int i = 0; i < 40; ++i) pat += "a*";
  parse_definitions(f.cx, pat + "b/x/");
  std::string text(2000, 'a');
  size_t len = 0;
  EXPECT_FALSE(match_definition(f.cx, text, first_def(f.cx), &len));
}

TEST(LookupSymbol, FindsTheWholeTextAndFillsTheCodeBuffer) {
  Fresh f;
  parse_definitions(f.cx, "bold/\\e[1m/S");
  parse_definitions(f.cx, "bo/short/S");
  EXPECT_TRUE(lookup_symbol(f.cx, "bold", SymbolUse::kCode));
  EXPECT_EQ(f.cx.decor.code, "\x1b[1m");
  EXPECT_TRUE(lookup_symbol(f.cx, "bo", SymbolUse::kCode));
  EXPECT_EQ(f.cx.decor.code, "short");
  EXPECT_FALSE(lookup_symbol(f.cx, "bol", SymbolUse::kCode));
  EXPECT_FALSE(lookup_symbol(f.cx, "bolder", SymbolUse::kCode));
  EXPECT_TRUE(f.cx.repl.anchor_switch);
}

TEST(LookupSymbol, MainListDefinitionsAndAnchorsIgnored) {
  Fresh f;
  parse_definitions(f.cx, "^ul$/U/");
  EXPECT_TRUE(lookup_symbol(f.cx, "ul", SymbolUse::kCode));
  EXPECT_EQ(f.cx.decor.code, "U");
}

TEST(LookupSymbol, DecorationTypesTakeEffectInModesOneAndTwo) {
  Fresh f;
  parse_definitions(f.cx, "b/X/aS");
  EXPECT_TRUE(lookup_symbol(f.cx, "b", SymbolUse::kDecorate));
  EXPECT_EQ(f.cx.decor.code, "X");
  EXPECT_TRUE(decoration_in_force(f.cx, kDecorA));
  clear_decorations(f.cx, true);
  EXPECT_TRUE(lookup_symbol(f.cx, "b", SymbolUse::kDecorateAndRun));
  EXPECT_EQ(f.cx.decor.code, "");  // a start code waits for the line
  EXPECT_TRUE(decoration_in_force(f.cx, kDecorA));
  clear_decorations(f.cx, true);
  EXPECT_TRUE(lookup_symbol(f.cx, "b", SymbolUse::kCode));
  EXPECT_FALSE(decoration_in_force(f.cx, kDecorA));
}

}  // namespace
