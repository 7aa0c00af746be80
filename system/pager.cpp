// The screen pager and the slow output of `d`.
#include "system/pager.h"

#include "core/context.h"
#include "sjis/sjis.h"
#include "system/interrupt.h"
#include "platform/platform.h"
#include "system/error.h"

bool screen_pager_active(Context& cx) {
  return cx.fmt.mflag && cx.files.output_console && !cx.files.input_terminal;
}

int screen_lines(Context& cx) {
  if (!cx.err.pager.length_set) {
    int rows = cx.sys.screen_rows();
    if (rows >= 2) return rows - 1;
  }
  return cx.fmt.mvalue;
}

namespace {

// Shows "-- More --" and takes the answer.
void wait_for_key(Context& cx) {
  for (;;) {
    // The lines written so far go to the screen before the prompt, and the
    // keyboard is in key-at-a-time mode by the time the prompt shows.
    flush_output_streams(cx);
    cx.sys.key_available();
    cx.sys.console_write("\x1b[;7m-- More --\x1b[m");
    int key = cx.sys.read_key();
    poll_break(cx);
    if (key < 0) {
      // No keyboard: the pager does not stop.
      cx.sys.console_write("\r\x1b[K\r");
      cx.err.pager.remaining = screen_lines(cx);
      return;
    }
    if (key < 0x100 && is_lead(static_cast<unsigned char>(key))) {
      int trail = cx.sys.read_key();
      if (trail >= 0) key = key * 256 + trail;
    }
    cx.sys.console_write("\r\x1b[K\r");
    if (key == '\r' || key == '\n') {
      cx.err.pager.remaining = 1;
      return;
    }
    // q ends the run as escape does, as in the pagers of this system.
    if (key == 0x1B || key == 'q' || key == 'Q') end_run(cx, 0);
    if (key == ' ' || key == 0x8140) {
      // The terminal may have changed its size since the last screenful.
      cx.err.pager.remaining = screen_lines(cx);
      return;
    }
    cx.sys.console_write(
        "            \x1b[35m<Return> Next line, <Space> Next screen, <ESC> Exit\x1b[m\r");
  }
}

}  // namespace

void pager_step(Context& cx) {
  bool screen = cx.files.output_console && !cx.files.input_terminal;
  if (cx.fmt.dflag && screen) {
    // Slow output: the line goes to the screen now, then each keyboard
    // status poll takes a moment, as it does on the console; keys stay
    // waiting.
    flush_output_streams(cx);
    for (int i = 0; i < 16 * cx.fmt.dvalue; ++i) cx.sys.key_wait(1);
  }
  if (!cx.fmt.mflag || !screen || cx.err.pager.remaining <= 0) return;
  if (--cx.err.pager.remaining == 0) wait_for_key(cx);
}
