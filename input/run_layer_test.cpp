// The run layer against the character path: the same text through the line
// loop with the fast layers on and off leaves the same line (bytes, column
// table, run count, hang flag, stretch marks), the same loop variables and
// the same output.  The cases are the edges of a run: characters it hands
// back, the line's limit, the buffer's end and the end of the text.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/context.h"
#include "format/composer.h"
#include "format/fill.h"
#include "format/format_test_util.h"
#include "input/line_loop.h"
#include "input/reader.h"
#include "tests/unit/test_run.h"

namespace {

using format_test::sj;

// Everything the run layer may touch, as text.
std::string state_of(TestRun& r) {
  const Context& cx = r.cx;
  const OutputLine& L = cx.line;
  std::string s = dump_line(cx);
  s += " | runs " + std::to_string(L.run_count) + (L.double_run ? " dbl" : " sgl");
  s += L.hangflag ? " hang" : "";
  s += " | marks";
  for (int i = 0; i < L.mark_count; ++i)
    s += " " + std::to_string(L.marks[i].column) + "/" + std::to_string(L.marks[i].kind);
  s += " | columns";
  for (int c = 0; c <= L.xpos; ++c) s += " " + std::to_string(L.colpos[c]);
  const LoopState& lp = cx.loop;
  s += " | curc " + std::to_string(lp.curc) + " prevc " + std::to_string(lp.prevc) + " prev2c " +
       std::to_string(lp.prev2c) + (lp.solflag ? " sol" : "") + (lp.sol2flag ? " sol2" : "");
  s += cx.fill.justify_before ? " jb" : "";
  s += " | out " + r.sys.out();
  return s;
}

struct Case {
  const char* name;
  std::string text;
  std::function<void(FormatState&)> setup;
  // Code bytes put on the line after its first character (to bring the
  // buffer's end near).
  int codes = 0;
};

// The text as input on the stream (runs from the stream's buffer) and, in
// pieces, as pushed-back text (runs from the pending text, which ends in
// the middle of the stream's view of things).
std::string through_loop(const Case& c, bool fast, bool pushed_back) {
  TestRun r{pushed_back ? std::string() : c.text.substr(1)};
  r.cx.drv.fast = fast;
  c.setup(r.cx.fmt);
  reset_line(r.cx);
  paragraph_start(r.cx);
  r.cx.loop.prevc = r.cx.loop.curc = 12;
  begin_input_line(r.cx.loop);
  // The first character through the loop, then the codes, then the rest.
  run_text(r.cx, c.text.substr(0, 1));
  if (c.codes > 0) put_codes(r.cx, std::string(static_cast<size_t>(c.codes), 'C'));
  if (pushed_back) {
    const std::string rest = c.text.substr(1);
    const size_t half = rest.size() / 2;
    run_text(r.cx, rest.substr(0, half));
    run_text(r.cx, rest.substr(half));
  } else {
    line_loop(r.cx);
  }
  return state_of(r);
}

TEST(RunLayer, LeavesWhatTheCharacterPathLeaves) {
  const auto plain = [](FormatState&) {};
  const auto fill = [](int w) {
    return [w](FormatState& f) {
      f.fflag = 255;
      f.wflag = 255;
      f.width = static_cast<int16_t>(w);
    };
  };
  const auto justified = [](FormatState& f) {
    f.fflag = 255;
    f.wflag = 255;
    f.width = 20;
    f.aflag = 255;
    f.avalue = 9;
  };
  const Case cases[] = {
      {"full-width and one-byte stretches", "x" + sj("あいう") + "ab" + sj("え") + "c" + sj("おか"),
       plain},
      {"punctuation of lead 0x81 and the full-width blank",
       "x" + sj("あ、い。「う」　え　") + "\x81\x40" + sj("お"), plain},
      {"half-width pairs and the blank of lead 0x85/0x86",
       "x" + sj("あ") + "\x85\x40\x85\x9e" + sj("い") + "\x86\x40" + "\x86\x9f\x86\x9e" + sj("う"),
       plain},
      {"lead bytes without a trail byte", "x" + sj("あ") + "\x82\x20" + sj("い") + "\x82\x7f" + "b",
       plain},
      {"a lead byte at the end of the text", "x" + sj("あい") + "\x82", plain},
      {"one-byte kana and bytes 0x80, 0xA0, 0xFD-0xFF", "x\xb1\xb2\x80\xa0" + sj("あ") + "\xfd\xfe\xff",
       plain},
      {"user-defined area", "x" + sj("あ") + "\xf0\x40" + sj("い"), plain},
      {"the limit after a one-byte character", "x" + sj("あいうえお") + "a" + sj("かきくけこさしす"),
       fill(10)},
      {"the limit at a full-width character", "xa" + sj("あいうえおかきくけこさし") + "bc", fill(11)},
      {"the limit of unwrapped lines",
       "x" + [] {
         std::string t;
         for (int i = 0; i < 140; ++i) t += sj(i % 7 == 0 ? "ア" : "あ") + (i % 11 == 0 ? "z" : "");
         return t;
       }(),
       plain},
      {"justification gaps", "x" + sj("あい、うえ。お") + "ab" + sj("「か」き") + sj("くけこさしすせそ"),
       justified},
      {"the buffer's end, one-byte", "x" + std::string(40, 'a'), plain, 990},
      {"the buffer's end, full-width", "x" + sj("あいうえおかきくけこさしすせそたちつてと"), plain,
       990},
      {"the buffer's end at an odd position", "x" + sj("あいうえおかきくけこさしすせそたちつてと"),
       plain, 991},
  };
  for (const Case& c : cases) {
    for (const bool pushed_back : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (pushed_back ? " (pushed back)" : " (stream)"));
      EXPECT_EQ(through_loop(c, true, pushed_back), through_loop(c, false, pushed_back));
    }
  }
}

}  // namespace
