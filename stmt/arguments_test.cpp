// Splitting of argument texts by mode and style, and function definitions.
#include "stmt/arguments.h"

#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "expr/evaluator.h"
#include "stmt/stmt.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

struct SplitCase {
  const char* text;
  SplitMode mode;
  int maximum;
  SplitStyle style;
  const char* entries;  // entries 1.. as "kind:text" joined by "|"
};

std::string show(const ArgList& list) {
  std::string s;
  for (size_t i = 1; i < list.size(); ++i) {
    if (i > 1) s += '|';
    s += std::to_string(static_cast<int>(list[i].kind)) + ':' + list[i].text;
  }
  return s;
}

struct StmtFixture : ::testing::Test, TestRun {
  void SetUp() override { processing("t"); }
  std::string message_of(void (*run)(Context&)) {
    try {
      run(cx);
    } catch (const ReportedError&) {
      std::string err = sys.err();
      size_t from = err.rfind("\a*** ") + 5;
      return err.substr(from, err.rfind(" ***") - from);
    }
    return "";
  }
};

TEST_F(StmtFixture, SplitByModeAndStyle) {
  static const SplitCase cases[] = {
      {"  a b  c", SplitMode::kRaw, 100, SplitStyle::kCommandWords, "1:a|1:b|1:c"},
      {"a  b c", SplitMode::kRaw, 100, SplitStyle::kStatementWords, "1:a  |1:b |1:c"},
      {"1+1, \"x\" \"y\"", SplitMode::kMixed, 100, SplitStyle::kCallArguments, "4:2|4:xy"},
      {"(1+2) \"a b\" c\\td", SplitMode::kMixed, 100, SplitStyle::kCommandWords,
       "4:3|3:a b|3:c\td"},
      {"%p rest", SplitMode::kExpanded, 100, SplitStyle::kCommandWords, "2:1 rest"},
      {"1+1, 2", SplitMode::kExpression, 100, SplitStyle::kCommandWords, "4:2|4:2"},
      {"\"q r\" s", SplitMode::kString, 100, SplitStyle::kCommandWords, "3:q r|3:s"},
      {"f(a, b) c", SplitMode::kRaw, 100, SplitStyle::kCommandWords, "1:f(a, b)|1:c"},
      {"", SplitMode::kMixed, 100, SplitStyle::kCallArguments, ""},
      {"a b", SplitMode::kRaw, -1, SplitStyle::kCommandWords, ""},
  };
  for (const SplitCase& c : cases) {
    ArgList list = split_arguments(cx, c.text, c.mode, c.maximum, c.style);
    EXPECT_EQ(show(list), c.entries) << c.text;
    EXPECT_EQ(list[0].kind, ArgKind::kAsWritten);
  }
  EXPECT_EQ(split_arguments(cx, "  a b", SplitMode::kRaw, 100, SplitStyle::kCommandWords)[0].text,
            "a b");
}

TEST_F(StmtFixture, TooManyArguments) {
  EXPECT_EQ(message_of([](Context& c) {
              c.stmt.callee_name = "f";
              split_arguments(c, "1, 2", SplitMode::kMixed, 1, SplitStyle::kCallArguments);
            }),
            "Too many arguments: f(1, 2)");
  EXPECT_EQ(message_of([](Context& c) {
              c.stmt.callee_name = "g";
              split_arguments(c, "x y", SplitMode::kMixed, 1, SplitStyle::kCommandWords);
            }),
            "Too many arguments: g x y");
}

TEST_F(StmtFixture, DefinitionsAndSpecifications) {
  define_function(cx, "f(@all, a) {x}");
  EXPECT_EQ(message_of([](Context& c) { define_function(c, "g(!, a) {x}"); }),
            "Invalid definition: ##g(!, a) {x}");
  const FunctionDef* f = find_function(cx, "f");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->locals, "@all a");
  define_function(cx, "h(@all b c : 5) {y}");
  const FunctionDef* h = find_function(cx, "h");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->locals, "@all b c");
  EXPECT_EQ(h->mode, SplitMode::kRaw);
  EXPECT_EQ(h->maximum, 5);
  EXPECT_EQ(h->body, "{y}");
  define_function(cx, "only(@all) {z}");
  EXPECT_EQ(find_function(cx, "only")->maximum, -1);
  define_function(cx, "h");
  EXPECT_EQ(find_function(cx, "h"), nullptr);
}

TEST_F(StmtFixture, CallsBindParametersAndRestoreTheCaller) {
  define_function(cx, "f(a, B) {%@a%@B%(.argc)}");
  // The call gives x, y and argc 2. Afterwards a is the caller's 1 again, B still holds the y set
  // by the call, and .argc is back to 0.
  EXPECT_EQ(eval_comma_list(cx, "a = 1, f(\"x\", \"y\") a B .argc"), "xy21y0");
  // With "!" the function shares the caller's variables: the call yields 9, and a is 9 afterwards.
  define_function(cx, "s(!) #a=9");
  EXPECT_EQ(eval_comma_list(cx, "s() a"), "99");
}

}  // namespace

namespace {

TEST_F(StmtFixture, LocalNamesAreHiddenInsideAFunction) {
  eval_comma_list(cx, "x = 1, $y = 2, X = 3, _z = 4, \x8a\xbf = 5");
  define_function(cx, "f() {%(x $y X _z \x8a\xbf)}");
  // x and $y contribute nothing inside the function, while X, _z and the name made of high bytes
  // are still seen. The next check shows that the hidden values return after the call.
  EXPECT_EQ(eval_comma_list(cx, "f()"), "345");
  EXPECT_EQ(eval_comma_list(cx, "x $y"), "12");
}

}  // namespace
