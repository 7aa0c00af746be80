// The progress line on standard error.
#include "system/progress.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "core/context.h"
#include "sjis/sjis.h"
#include "platform/platform.h"

namespace {

constexpr const char* kSpinner[6] = {"-kob->", "ko-b>-", "kob>--", "-->kob", "->k-ob", ">-kob>"};
constexpr size_t kNamesCols = 38;
constexpr long long kRedrawMs = 100;  // ten times a second at most

// The file-name part: after a drive and colon, and after the last "\" or
// "/" (a 0x5C trail byte is no separator).
std::string file_part(std::string_view name) {
  size_t start = 0;
  if (name.size() >= 2 && name[1] == ':') start = 2;
  for (size_t i = start; i < name.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(name[i]);
    // The byte after a lead byte is stepped over unread, so the pair 0x95 0x5C does not start a
    // new part.
    if (is_lead(b) && i + 1 < name.size()) {
      ++i;
    } else if (b == '\\' || b == '/') {
      start = i + 1;
    }
  }
  return std::string(name.substr(start));
}

// A space for one keeps the width the same: "1 Line " is as long as "2 Lines".
char plural(long long n) { return n == 1 ? ' ' : 's'; }

// printf into a string of any length (names can be long).
__attribute__((format(printf, 1, 2))) std::string format(const char* fmt, ...) {
  va_list args, copy;
  va_start(args, fmt);
  // A va_list can be walked once only; the copy serves the measuring pass and args the writing
  // pass.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  // vsnprintf also writes a terminating zero, which needs the extra byte and is cut off again
  // below. A format error gives an empty string.
  std::string r(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
  if (n > 0) std::vsnprintf(r.data(), r.size(), fmt, args);
  va_end(args);
  r.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return r;
}

// Takes the names when they changed; false when nothing can be shown.
bool take_names(Context& cx) {
  ProgressState& p = cx.err.progress;
  if (p.names_taken && p.from_input == cx.files.input_name &&
      p.from_output == cx.files.output_name)
    return true;
  p.shown_input = cx.files.input_name;
  p.shown_output = cx.files.output_name;
  if (p.shown_input.size() + p.shown_output.size() > kNamesCols) {
    p.shown_input = file_part(p.shown_input);
    if (p.shown_input.size() + p.shown_output.size() > kNamesCols)
      p.shown_output = file_part(p.shown_output);
  }
  p.spinner = 0;
  p.input_size = cx.files.input ? cx.files.input->size() : -1;
  if (p.input_size < 0) return false;
  p.from_input = cx.files.input_name;
  p.from_output = cx.files.output_name;
  p.names_taken = true;
  return true;
}

// Whether the line has a screen to go to: standard error is a terminal and
// the output a file or a device (a pipe has a reader that shares the
// screen).
bool has_screen(Context& cx) {
  if (!cx.sys.std_err().is_terminal()) return false;
  Stream* out = cx.files.output;
  return out != nullptr && (out->is_char_device() || out->size() >= 0);
}

void draw_progress(Context& cx, bool final, bool update);

}  // namespace

void show_progress(Context& cx, bool final) { draw_progress(cx, final, false); }

namespace {

// With `update` the line is brought up to date whatever the pace.
void draw_progress(Context& cx, bool final, bool update) {
  ProgressState& p = cx.err.progress;
  if (cx.files.output_console || cx.files.input_terminal || cx.fmt.noprogress || p.capture) return;
  const long long now = cx.sys.steady_ms();
  const bool paced = !final && !update;
  auto within_pace = [&](long long since) {
    return since >= 0 && now - since < kRedrawMs && now >= since;
  };
  // Whether there is a screen costs a system call or three: it is asked at
  // the pace of the line (after a no as after a line drawn), not before
  // every 2048th byte.
  if (paced && (within_pace(p.no_screen_ms) || within_pace(p.drawn_ms))) return;
  if (!has_screen(cx)) {
    p.no_screen_ms = now;
    return;
  }
  p.no_screen_ms = -1;
  if (!take_names(cx) || p.input_size == 0) return;
  long long pos;
  int percent;
  long ilines = cx.in.ilineno;
  long olines = cx.page.lineno;
  if (final) {
    pos = p.input_size;
    percent = 100;
    p.spinner = 0;
    --ilines;
    --olines;
  } else {
    pos = cx.files.input->position();
    if (pos < 0) return;
    percent = static_cast<int>(pos * 100 / p.input_size);
  }
  const char* frame = kSpinner[p.spinner];
  const char* in = p.shown_input.c_str();
  const char* out = p.shown_output.c_str();
  std::string line;
  if (cx.fmt.bflag) {
    long long opos = cx.files.output && !cx.files.output_device ? cx.files.output->position() : -1;
    if (opos >= 0) {
      line = format("\r%s %5lld Byte%c (%3d%%) %s %s %5lld Byte%c\x1b[K\r", in,
                    pos, plural(pos), percent, frame, out, opos, plural(opos));
    } else {
      line = format("\r%s %5lld Byte%c (%3d%%) %s %s\x1b[K\r", in, pos,
                    plural(pos), percent, frame, out);
    }
  } else if ((cx.fmt.pgflag && !cx.fmt.pxflag) || cx.page.apageno > 1) {
    line = format("\r%s %4u Line%c (%3d%%) %s %s %2d Page%c\x1b[K\r", in,
                  static_cast<unsigned>(ilines), plural(ilines), percent, frame, out,
                  cx.page.apageno, plural(cx.page.apageno));
  } else {
    line = format("\r%s %4u Line%c (%3d%%) %s %s %4u Line%c\x1b[K\r", in,
                  static_cast<unsigned>(ilines), plural(ilines), percent, frame, out,
                  static_cast<unsigned>(olines), plural(olines));
  }
  Stream& err = cx.sys.std_err();
  err.write(line);
  if (final) {
    err.write("\n");
    p.shown = false;
  } else {
    p.shown = true;
  }
  err.flush();
  p.drawn_ms = now;
  p.spinner = p.spinner == 0 ? 5 : p.spinner - 1;
}

}  // namespace

void finish_progress(Context& cx) {
  ProgressState& p = cx.err.progress;
  if (!p.shown) return;
  draw_progress(cx, false, true);
  cx.sys.std_err().write("\n");
  cx.sys.std_err().flush();
  p.shown = false;
}
