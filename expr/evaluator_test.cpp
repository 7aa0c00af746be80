// The expression language evaluated whole: tables of expressions and the
// texts they give, and of expressions and the messages they report.
#include "expr/evaluator.h"

#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "expr/text_conv.h"
#include "expr/value.h"
#include "expr/variables.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

// Runs expression text through the evaluator on an in-memory platform and compares the result
// text, the error output or the end index. Rows handed to check get a new platform and Context
// each, so a row that needs a variable sets it in its own comma list. Other tests use the
// fixture's cx, where variables and changed settings stay in force until that test ends. With
// processing set, a reported error arrives as ReportedError, while a fatal one arrives as EndRun.
struct Case {
  const char* expr;
  const char* text;
};

struct EvalFixture : ::testing::Test, TestRun {
  void SetUp() override {
    processing("t");  // errors return to the recovery point
    sys.env["PATH"] = "/bin";
  }
  std::string eval(std::string_view s) { return eval_comma_list(cx, s); }
  // The message of the error the expression reports, "" when none.
  std::string error_of(std::string_view s) {
    try {
      eval(s);
    } catch (const ReportedError&) {
      std::string err = sys.err();
      size_t from = err.find("*** ");
      size_t to = err.rfind(" ***");
      return err.substr(from + 4, to - from - 4);
    }
    return "";
  }
  void check(const Case* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      MemoryPlatform p;
      p.env["PATH"] = "/bin";
      Context fresh{p};
      fresh.drv.processing = true;
      try {
        EXPECT_EQ(eval_comma_list(fresh, cases[i].expr), cases[i].text) << cases[i].expr;
      } catch (...) {
        ADD_FAILURE() << cases[i].expr << ": " << p.err();
      }
    }
  }
};

// Results carry 15 significant digits and an exponent of at least three digits. The plain form
// ends where the exponent reaches 15 or falls below -4: 100000000000000 stays plain but 1e15 does
// not, and 0.0001 stays plain but 0.000015 does not. Hexadecimal input wraps to a signed 32-bit
// value, so 0xffffffff is -1.
TEST_F(EvalFixture, NumbersAndTheirTexts) {
  static const Case cases[] = {
      {"1e400", "1.79769313486232e+308"}, {"-1e400", "-1.79769313486232e+308"},
      {"1e-400", "0"}, {"2**60", "1.15292150460685e+018"}, {"1/3", "0.333333333333333"},
      {"1e20", "1e+020"}, {"0.000015", "1.5e-005"}, {"0xffffffff", "-1"}, {"0x1F", "31"},
      {"0XFF", "255"}, {"0b101", "5"}, {"0o17", "15"}, {"0d99", "99"}, {"0x10", "16"},
      {"1.50", "1.5"}, {".5", "0.5"}, {"0", "0"}, {"100000000000000", "100000000000000"},
      {"1e15", "1e+015"}, {"0.0001", "0.0001"},
  };
  check(cases, std::size(cases));
}

// A text without a leading number counts as its first two bytes, high byte first: "abc" is
// 97*256+98 = 24930. A one-byte text still fills the high byte, so "A" is 65*256 = 16640, while
// the character code 'A' is 65. An operand that || passes through keeps its text.
TEST_F(EvalFixture, TextsAndCharacterCodes) {
  static const Case cases[] = {
      {"\"abc\"+0", "24930"}, {"\"A\"+0", "16640"}, {"\"12abc\"+0", "12"}, {"\"  \"+0", "8224"},
      {"'AB'", "16706"}, {"'A'", "65"}, {"''", "0"}, {"\"\"", ""},
      {"\"ab\"\"cd\"", "abcd"}, {"\"ab\" \"cd\"", "abcd"}, {"\"a\\tb\"", "a\tb"},
      {"\"\\65\"", "A"}, {"'\\x82\\xa0'", "33440"}, {"\"abc\" || 0", "abc"},
      {"`(a + b)", "(a + b)"}, {"` (x+1) 2", "(x+1)2"},
  };
  check(cases, std::size(cases));
}

TEST_F(EvalFixture, GroupsAndLists) {
  static const Case cases[] = {
      {"(1,2,3)", "3"}, {"[4]", "4"}, {"()", ""}, {"(\"ab\")", "ab"}, {"1;", "1"}, {"", ""},
  };
  check(cases, std::size(cases));
}

// Powers group from the left, (2**3)**2 = 64, and bind tighter than unary minus. Equality looks at
// the texts, so "1.0" differs from 1, but < uses numbers: "abc" and "abd" both count as 24930 and
// neither is less. Right shifts fill with zeros. Adjacent values join before + applies, so 1 2 + 3
// is 12 + 3.
TEST_F(EvalFixture, Operators) {
  static const Case cases[] = {
      {"1+2*3", "7"}, {"(1+2)*3", "9"}, {"2**3**2", "64"}, {"-2**2", "-4"}, {"7 % 3", "1"},
      {"-7 % 3", "-1"}, {"7 / 2", "3.5"}, {"5.5 % 2", "1.5"}, {"- -3", "3"}, {"0**0", "1"},
      {"1 == 1.0", "1"}, {"\"1.0\" == 1", "0"}, {"\"\" == 0", "0"}, {"\"abc\" == \"abd\"", "0"},
      {"\"abc\" < \"abd\"", "0"}, {"0.1+0.2 == 0.3", "1"}, {"0.1+0.2-0.3", "0"},
      {"2 >= 2", "1"}, {"1 != 2", "1"}, {"3 > 2 > 0", "1"},
      {"0 || 5", "5"}, {"3 || 5", "3"}, {"0 && 5", "0"}, {"2 && 5", "5"},
      {"1 ? 2 : 3", "2"}, {"0 ? 2 : 0 ? 3 : 4", "4"}, {"1 ? 2, 3 : 4", "3"},
      {"1 << 31", "-2147483648"}, {"1 << 35", "0"}, {"1 << -1", "0"}, {"-1 >> 28", "15"},
      {"-2 >> 1", "2147483647"}, {"1 << 256", "1"}, {"5 & 3", "1"}, {"5 | 3", "7"},
      {"5 ^ 3", "6"}, {"~0", "-1"}, {"!5", "0"}, {"!0", "1"}, {"4294967297 & 3", "1"},
      {"1 2 3", "123"}, {"1 2 + 3", "15"}, {"(1 2) + 3", "15"},
  };
  check(cases, std::size(cases));
}

// A variable keeps the 15-digit text of a number, not the double: 1/3 is stored as
// 0.333333333333333, and three times that is 0.999999999999999. Assigning 70000 to .lineno leaves
// 70000 - 65536 = 4464. An assignment in a skipped operand leaves the variable unset.
TEST_F(EvalFixture, Variables) {
  static const Case cases[] = {
      {"x = 1/3, x*3", "0.999999999999999"}, {"x = 1/3, x += 1, x", "1.33333333333333"},
      {"x = 5, x++", "5"}, {"x = 5, x++, x", "6"}, {"x = 5, x++, ++x", "7"},
      {"x = 5, x--, x", "4"}, {"x = \"abc\"", "abc"}, {"x = 1, x = \"\", x", ""},
      {"x = 3, \"ab\" x", "ab3"}, {"x = 1, X = 2, x X", "12"}, {"3 || (x = 1), x", ""},
      {"0 && (x = 1), x", ""}, {"x = 7, x %= 4", "3"}, {"x = 2, x **= 10", "1024"},
      {"x = 1, x <<= 4", "16"}, {"x = 6, x &= 3", "2"}, {"x = 6, x -= 6", "0"},
      {"a = b = 4, a b", "44"}, {"unset", ""},
      {".width = -1, .width", "-1"}, {".lineno = 70000, .lineno", "4464"}, {".width", "72"},
      {".width = 300, .width", "300"}, {".pageno", "1"}, {".mcmddot", "255"},
      {".ilineno", "1"}, {".lineno", "1"}, {"$a = 1, $a", "1"}, {". 5", "5"},
  };
  check(cases, std::size(cases));
}

// A call needs its opener directly after the name. With a blank between, len gives an empty text
// that is joined to the "abc" that follows.
TEST_F(EvalFixture, Calls) {
  static const Case cases[] = {
      {"len(\"abc\")", "3"}, {"len\"abc\"", "3"}, {"len()", "0"}, {"len (\"abc\")", "abc"},
      {"s = \"abc\", len@s", "3"}, {"s = \"abc\", @@s", "abc"}, {"sqrt(16)", "4"},
      {"sqrt(0)", "0"}, {"sqrt(16) + 1", "5"}, {"eval(\"1+2\")", "3"},
      {"evalf(\"a%p-b\")", "a1-b"}, {"env(\"path\")", "/bin"}, {"env(\"nosuch\")", ""},
      {"p()", "1"}, {"kobver()", "KOB 1.50d/F"}, {"atan2(0, 1)", "0"},
  };
  check(cases, std::size(cases));
}

// In the "014.2e" row the number takes 9 bytes and the sign 1, so 4 zeros go between them to reach
// 14. In the "12e" row the three-digit exponent already makes 13 bytes, so nothing is padded.
TEST_F(EvalFixture, FormatConversions) {
  static const Case cases[] = {
      {"cvt(\"5.2f\", 3.14159)", " 3.14"}, {"cvt(\"08X\", 48879)", "0000BEEF"},
      {"cvt(\"C\", 1234567)", "1,234,567"}, {"cvt(\"C\", \"x12345\")", "x12,345"},
      {"cvt(\"C\", -1234.5)", "-1,234.5"}, {"cvt(\"C\", 123)", "123"},
      {"cvt(\"O\", 111)", "111th"}, {"cvt(\"O\", 22)", "22nd"}, {"cvt(\"r\", 1994)", "mcmxciv"},
      {"cvt(\"R\", 4000)", "4000"}, {"cvt(\"e\", 12345)", "1.234500e+004"},
      {"cvt(\"G\", 1e-10)", "1E-010"}, {"cvt(\"12e\", 12345)", "1.234500e+004"},
      {"cvt(\"014.2e\", -12345)", "-00001.23e+004"}, {"cvt(\"5\", \"ab\")", "   ab"},
      {"cvt(\"-5\", \"ab\")", "ab   "}, {"cvt(\"05\", \"ab\")", "000ab"},
      {"cvt(\"3S\", \"abcdef\")", "abc"}, {"cvt(\"3s\", \"abcdef\")", "abcdef"},
      {"cvt(\".2s\", \"abcdef\")", "ab"}, {"cvt(\"d\", 3.9)", "3"}, {"cvt(\"x\", 255)", "ff"},
      {"cvt(\"+d\", 5)", "+5"}, {"cvt(\"#x\", 255)", "0xff"}, {"cvt(\".3d\", 7)", "007"},
      {"cvt(\"c\", 65)", "A"}, {"cvt(\"c\", 33440)", "\x82\xa0"}, {"cvt(\"a\", 1)", "a"},
      {"cvt(\"A\", 26)", "Z"}, {"cvt(\"a\", 27)", "27"}, {"cvt(\"0\", \"abc\")", ""},
      {"cvt(\"\", \"abc\")", "abc"}, {"cvt(\"u\", -1)", "4294967295"},
      {"cvt(\"x\", -1)", "ffffffff"}, {"cvt(\"2S\", \"a\\x82\\xa0\")", " a"}, {"cvt(\"-2S\", \"a\\x82\\xa0\")", "a "},
      {"cvt(\"k\", \"2024,5\")", "\x93\xf1\x81\x5a\x93\xf1\x8e\x6c\x81\x41\x8c\xdc"},
  };
  check(cases, std::size(cases));
}

// A width of zero cuts the item to nothing, so %0p is empty while %05p pads to five. Argument
// items such as %1 are empty here because no function is running.
TEST_F(EvalFixture, ConversionsInTemplates) {
  static const Case cases[] = {
      {"{a%%b}", "a%b"}, {"{%<%>}", "{}"}, {"{a{b}c}", "a{b}c"}, {"{% x}", "% x"},
      {"{x%}", "x%"}, {"{%p}", "1"}, {"{%05p}", "00001"}, {"{%0p}", ""},
      {"{%8p|}", "       1|"}, {"{%-8p|}", "1       |"}, {"{%:5.2f(3.14159)}", " 3.14"},
      {"{%:x}", ""}, {"{%path%}", "/bin"}, {"{%nosuch%}", ""}, {"{%kobver}", "KOB 1.50d/F"},
      {"{%coreleft}", ""}, {"{%(1+2)}", "3"}, {"{%\"q\"}", "q"}, {"{%\\x41}", "A"},
      {"{%1}", ""}, {"{%-1}", ""}, {"{%0}", ""}, {"{%len(\"ab\")}", "2"},
      {"x = 5, {%@x}", "5"}, {"{%f}", "(output)"}, {"{%F}", "(input)"}, {"{%N}", "1"},
      {"{%ret}", ""},
  };
  check(cases, std::size(cases));
}

TEST_F(EvalFixture, FunctionArgumentItems) {
  cx.eval.in_function = true;
  // Element 0 is the whole argument text and the split arguments start at 1. A negative item
  // counts back from the last argument, so %-1 is c, and %4 lies past argc and gives nothing.
  cx.eval.args = {"a, b, c", "a", "b", "c"};
  cx.eval.argc = 3;
  EXPECT_EQ(eval("{%1|%-1|%0|%4}"), "a|c|a, b, c|");
}

TEST_F(EvalFixture, TimeItemsUseTheFixedClock) {
  // 2005-01-02 13:05:09 UTC, a Sunday.
  sys.clock = 1104671109;
  const char* tz = getenv("TZ");
  // The value is copied because a later setenv may change the storage that getenv returned. After
  // this, tz only tells whether the variable was set at all.
  std::string saved_tz = tz ? tz : "";
  setenv("TZ", "UTC", 1);
  // The C library takes up the new TZ value here; without a fixed zone the expected hour would
  // depend on the machine.
  tzset();
  EXPECT_EQ(eval("{%y|%year|%m|%mon|%month|%d|%day|%w|%wday}"),
            "5|2005|1|Jan|January|2|2nd|Sun|Sunday");
  EXPECT_EQ(eval("{%t|%hh|%h|%ampm|%mm|%ss}"), "13:05|13|1|PM|5|9");
  EXPECT_EQ(eval("{%youbi}"), "\x93\xfa");
  // A second reading of the clock would now give 1970.
  sys.clock = 0;
  EXPECT_EQ(eval("{%year}"), "2005");  // fixed at the first use
  if (tz)
    setenv("TZ", saved_tz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

struct ErrorCase {
  const char* expr;
  const char* message;
};

TEST_F(EvalFixture, ReportedErrors) {
  static const ErrorCase cases[] = {
      {"0xg", "Illegal number: 0xg"},
      {"1.5.2", "Illegal number: 1.5.2"},
      {"12ab", "Illegal number: 12ab"},
      {"(1]", "')' expected: (1"},
      {"[1)", "']' expected: [1"},
      {"3 || x = 1", "Illegal assignment: 3 || x ="},
      {"3 = 4", "Illegal assignment: 3 ="},
      {"3++", "Illegal assignment: 3++"},
      {"1/0", "Can't divide by 0: 1/0"},
      {"x = 1, x /= 0", "Can't divide by 0: x /= 0"},
      {".nosuch", "Unknown system variable: .nosuch"},
      {".nosuch = 1", "Unknown system variable: .nosuch"},
      {"1)", "Invalid expression: 1)"},
      {"1 ? 2", "Invalid expression: 1 ? 2"},
      {"1 + )", "Invalid expression: 1 + )"},
      {"\"abc", "'\"' expected: \"abc"},
      {"'ab", "\"'\" expected: 'ab"},
      {"{abc", "'}' expected: {abc"},
      {"len(1,2,3)", "Too many arguments: len(1,2,3)"},
      {"len(\"a\";)", "Invalid argument: len(\"a\";)"},
      {"sqrt(1,2)", "Too many arguments: sqrt(1,2)"},
      {"p(1)", "Too many arguments: p(1)"},
      {"nosuch(1)", "Unknown function: nosuch"},
      {"if(1)", "Illegal function: if(1)"},
      {"cvt(\"z\", 1)", "Unknown format type: z"},
      {"cvt(\"5q9d\", 1)", "Invalid Format: 5q9d"},
  };
  for (const ErrorCase& c : cases) {
    MemoryPlatform p;
    Context fresh{p};
    fresh.drv.processing = true;
    fresh.files.input_name = "t";
    try {
      eval_comma_list(fresh, c.expr);
      ADD_FAILURE() << c.expr << ": no error";
    } catch (const ReportedError&) {
      EXPECT_EQ(p.err(), std::string("t    1 \a*** ") + c.message + " ***\n") << c.expr;
    }
  }
}

// Each error has a fixed fallback. Division by zero keeps the left operand, a bad format is
// replaced by an empty one with its type letter kept, and an unknown type letter produces no text.
TEST_F(EvalFixture, NowarnRecoveries) {
  cx.fmt.nowarn = 1;
  static const Case cases[] = {
      {"1/0", "1"}, {"\"abc", "abc"}, {"(1]", "1"}, {"3 = 4", "3"}, {"0xg", ""},
      {".nosuch", "0"}, {"nosuch(1)", "1"}, {"1)", "1"}, {"cvt(\"z\", 1)", ""},
      {"cvt(\"5q9d\", 1)", "1"}, {"len(1,2,3)", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.expr), c.text) << c.expr;
  EXPECT_EQ(sys.err(), "");
}

// Warnings are on in this test, so evaluating a skipped operand would throw ReportedError instead
// of giving a result.
TEST_F(EvalFixture, SkippedOperandsCallNothing) {
  EXPECT_EQ(eval("0 && nosuch(1)"), "0");
  EXPECT_EQ(eval("1 || 1/0"), "1");
  EXPECT_EQ(eval("1 ? 2 : nosuch(1)"), "2");
  EXPECT_EQ(sys.err(), "");
}

TEST_F(EvalFixture, IllegalFunctionIsReportedEvenWithNowarn) {
  cx.fmt.nowarn = 1;
  EXPECT_THROW(eval("while(1)"), ReportedError);
}

// The nesting limit must stop the recursion before the program's stack runs out.
TEST_F(EvalFixture, DeepNestingEndsTheRun) {
  std::string deep(100000, '(');
  try {
    eval(deep);
    FAIL() << "returned";
  } catch (const EndRun& end) {
    EXPECT_EQ(end.status, 3);
  }
  EXPECT_EQ(sys.err(), "t    1 \a*** Eval buffer over *** !!\n");
  // The depth count has to return to zero while the exception unwinds, or later evaluations on
  // this Context would start part way to the limit.
  EXPECT_EQ(cx.eval.depth, 0);
}

// With besize 8 a result may hold 7 bytes, one less than the size.
TEST_F(EvalFixture, ResultAtTheBufferSizeEndsTheRun) {
  cx.fmt.besize = 8;
  EXPECT_EQ(eval("\"1234567\""), "1234567");
  // Texts on the way to a result may pass the size; the result may not.
  EXPECT_EQ(eval("\"123456\" == \"123456\""), "1");
  EXPECT_EQ(eval("len(\"123\" \"4567\")"), "7");
  // The limit also covers an argument text: the joined 8 bytes are too long, although the result
  // itself would be a single digit.
  EXPECT_THROW(eval("len(\"1234\" \"5678\")"), EndRun);
  EXPECT_THROW(eval("\"12345678\""), EndRun);
  EXPECT_THROW(eval("{1234%%5678}"), EndRun);
}

TEST_F(EvalFixture, EndPlaceAndScanner) {
  size_t end = 0;
  std::string out;
  EXPECT_EQ(eval_expression(cx, EvalMode::kAssignment, "  1 + 2 , 3", out, &end), 1u);
  EXPECT_EQ(out, "3");
  EXPECT_EQ(end, 7u);
  EXPECT_EQ(eval_number(cx, EvalMode::kPrimary, "(2*3) rest", &end), 6);
  EXPECT_EQ(end, 5u);
  EXPECT_EQ(scan_expression(cx, "x = f(1) + 2; y", EvalMode::kCommaList, ScanErrors::kSilent), 12u);
  EXPECT_EQ(scan_expression(cx, "  \"abc", EvalMode::kPrimary, ScanErrors::kSilentNone), 0u);
  EXPECT_EQ(scan_expression(cx, "  \"abc", EvalMode::kPrimary, ScanErrors::kSilentOneChar), 3u);
  EXPECT_EQ(sys.err(), "");
  EXPECT_EQ(get_user_var(cx, "x"), "");
}

TEST_F(EvalFixture, ExpandAllocAndPercentItems) {
  EXPECT_EQ(expand_alloc(cx, false, "- %p -"), "- 1 -");
  size_t end = 0;
  EXPECT_EQ(expand_percent_alloc(cx, "p rest", &end), "1");
  EXPECT_EQ(end, 1u);
  EXPECT_EQ(expand_percent_alloc(cx, "(1+1)x", &end), "2");
  EXPECT_EQ(end, 5u);
  EXPECT_EQ(evalf_alloc(cx, std::string_view("a%p.%p", 4)), "a1.");
  EXPECT_EQ(evalf_alloc(cx, "a%p.%p", 4), "a1.");
  EXPECT_EQ(evalf_alloc(cx, "a%(1+2)b", 4), "");
  // The last argument counts source bytes. Seven bytes end just after the closing parenthesis, so
  // the b is dropped, whereas four bytes cut the group open and the whole result is empty.
  EXPECT_EQ(evalf_alloc(cx, "a%(1+2)b", 7), "a3");
  EXPECT_EQ(unquote_alloc(cx, "\"a b\"\\tc d", 0, &end), "a b\tc");
  // The blank inside the quotes is kept and the first one outside ends the text, after 8 source
  // bytes.
  EXPECT_EQ(end, 8u);
}

TEST(ValueTest, AddSnappedCancels) {
  EXPECT_EQ(add_snapped(0.1 + 0.2, -0.3), 0);
  EXPECT_EQ(add_snapped(1, 2), 3);
  // Snapping is relative to the operands: a tiny sum survives when the operands are just as tiny,
  // unlike the rounding residue of 0.1 + 0.2 - 0.3.
  EXPECT_NE(add_snapped(1e-20, -2e-20), 0);
}

// With an end pointer, text that holds no number gives 0 and end 0; without one, the same text
// falls back to its character codes. A prefix or exponent lacking valid digits is not consumed, so
// 0b9 and 1e+ both stop after one byte.
TEST(ValueTest, ParseNumberModes) {
  size_t end = 9;
  EXPECT_EQ(parse_number("abc", &end), 0);
  EXPECT_EQ(end, 0u);
  EXPECT_EQ(parse_number("abc"), 24930);
  EXPECT_EQ(parse_number(" -0x10z", &end), -16);
  EXPECT_EQ(end, 6u);
  EXPECT_EQ(parse_number("0b9", &end), 0);
  EXPECT_EQ(end, 1u);
  EXPECT_EQ(parse_number("\x82\xa0"), 0x82a0);
  EXPECT_EQ(parse_number("0x.8p1", &end), 0);
  EXPECT_EQ(end, 1u);
  EXPECT_EQ(parse_number("1e+", &end), 1);
  EXPECT_EQ(end, 1u);
}

}  // namespace
