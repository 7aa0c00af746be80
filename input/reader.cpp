// The input reader: pushback area, stream reading, look-ahead and lines.

#include "input/reader.h"

#include <algorithm>
#include <cstring>

#include "core/context.h"
#include "core/scoped.h"
#include "input/line_loop.h"
#include "sjis/sjis.h"
#include "system/interrupt.h"
#include "platform/platform.h"
#include "system/error.h"

namespace {

// The stream the text is read from: the current input of the run, standard
// input before the driver has chosen one.
inline Stream& input_stream(Context& cx) {
  return cx.files.input != nullptr ? *cx.files.input : cx.sys.std_in();
}

inline bool is_blank_code(int c) { return c == 0x20 || c == 0x8640 || c == 0x09 || c == 0x8140; }

// Stores the bytes of c at the record position (lead byte first).  The
// caller has checked the room.
inline void store_code(InputState& in, int c) {
  if (c >= 0x100) in.linebuf[in.recpos++] = static_cast<unsigned char>(c >> 8);
  in.linebuf[in.recpos++] = static_cast<unsigned char>(c);
}

inline void push_byte(Context& cx, unsigned char b) {
  InputState& in = cx.in;
  if (in.pbpos == 0) fatal_error(cx, "Source buffer over");
  in.pushback[--in.pbpos] = b;
}

// A character from the stream: a lead byte takes the next byte along when
// it is a trail byte, and gives any other byte back to be read next.
int read_stream_char(Context& cx) {
  InputState& in = cx.in;
  Stream& st = input_stream(cx);
  if (in.ended_stream == &st) return -1;
  poll_break(cx);
  // A person typing the text sees each finished line before typing on.
  if (cx.files.input_terminal) flush_output_streams(cx);
  int b = st.get_byte();
  if (b < 0 || (b == 0x1A && !cx.fmt.bflag)) {
    in.ended_stream = &st;
    return -1;
  }
  if (b == '\n') ++in.lfcount;
  if (cx.fmt.nkflag || !is_lead(static_cast<unsigned char>(b))) return b;
  int t = st.get_byte();
  // The end of the stream, or a control-Z, right after a lead byte: the
  // lead byte alone, and the text ends there.
  if (t < 0 || (t == 0x1A && !cx.fmt.bflag)) {
    in.ended_stream = &st;
    return b;
  }
  if (is_trail(static_cast<unsigned char>(t))) return b * 256 + t;
  if (t == '\n') ++in.lfcount;
  push_byte(cx, static_cast<unsigned char>(t));
  return b;
}

}  // namespace

int read_char(Context& cx) {
  InputState& in = cx.in;
  if (in.pbpos < kPushbackSize) {
    unsigned char b = in.pushback[in.pbpos++];
    if (!cx.fmt.nkflag && is_lead(b) && in.pbpos < kPushbackSize) {
      unsigned char t = in.pushback[in.pbpos];
      if (is_trail(t)) {
        ++in.pbpos;
        return b * 256 + t;
      }
    }
    return b;
  }
  if (in.limited) return -1;
  return read_stream_char(cx);
}

std::string_view buffered_input(Context& cx) {
  InputState& in = cx.in;
  if (!pushback_empty(in)) return pending_text(in);
  return buffered_stream_input(cx);
}

std::string_view buffered_stream_input(Context& cx) {
  InputState& in = cx.in;
  if (in.limited) return {};
  Stream& st = input_stream(cx);
  if (in.ended_stream == &st) return {};
  return st.buffered();
}

void take_buffered_input(Context& cx, size_t n) {
  InputState& in = cx.in;
  if (!pushback_empty(in)) {
    in.pbpos += n;
    return;
  }
  input_stream(cx).skip(n);
}

void unread_char(Context& cx, int c) {
  if (c < 0) return;
  if (c >= 0x100) push_byte(cx, static_cast<unsigned char>(c));
  push_byte(cx, static_cast<unsigned char>(c >= 0x100 ? c >> 8 : c));
}

void unread_text(Context& cx, std::string_view text) {
  InputState& in = cx.in;
  if (text.size() > in.pbpos) fatal_error(cx, "Source buffer over");
  in.pbpos -= text.size();
  if (!text.empty()) std::memcpy(in.pushback.data() + in.pbpos, text.data(), text.size());
  poll_break(cx);
}

int record_char(Context& cx) {
  InputState& in = cx.in;
  if (!in.recording) {
    in.recording = true;
    in.recpos = 0;
  }
  int c = read_char(cx);
  if (c < 0) return c;
  // Leave room for a NUL after the longest recording.
  if (in.recpos + 2 >= kInputLineSize) fatal_error(cx, "Input buffer over");
  store_code(in, c);
  return c;
}

void unread_record(Context& cx) {
  InputState& in = cx.in;
  size_t n = in.recording ? in.recpos : 0;
  in.recording = false;
  unread_text(cx, std::string_view(reinterpret_cast<const char*>(in.linebuf.data()), n));
}

size_t read_line(Context& cx) {
  InputState& in = cx.in;
  in.recpos = 0;
  for (;;) {
    int c = read_char(cx);
    if (c < 0) break;
    if (in.recpos >= kReadLineMax) fatal_error(cx, "Input buffer over");
    store_code(in, c);
    if (c == '\n') break;
  }
  in.linebuf[in.recpos] = 0;
  return in.recpos;
}

size_t read_ahead(Context& cx, size_t limit, unsigned options) {
  InputState& in = cx.in;
  in.recpos = 0;
  int last = -1;
  auto store = [&](int c) {
    store_code(in, c);
    if (in.recpos >= kReadAheadMax) fatal_error(cx, "Input buffer over");
  };
  for (;;) {
    if (in.recpos >= limit && !(options & kAheadToLineEnd)) break;
    int c = read_char(cx);
    last = c;
    if (c < 0) break;
    store(c);
    if (c == '\n') {
      if (!(options & kAheadPastLineEnds)) break;
      if (in.recpos > limit) break;
    }
  }
  // A run of blanks after the last character is taken in whole, with the
  // character that ends it, so that patterns ending in blanks see it all.
  if (is_blank_code(last)) {
    for (;;) {
      int c = read_char(cx);
      if (c < 0) break;
      store(c);
      if (!is_blank_code(c)) break;
    }
  }
  in.linebuf[in.recpos] = 0;
  return in.recpos;
}

void unread_from(Context& cx, size_t pos) {
  InputState& in = cx.in;
  if (pos >= in.recpos) return;
  unread_text(cx, std::string_view(reinterpret_cast<const char*>(in.linebuf.data()) + pos,
                                   in.recpos - pos));
}

void skip_input_blanks(Context& cx) {
  int c;
  do {
    c = read_char(cx);
  } while (is_blank_code(c));
  unread_char(cx, c);
}

void update_input_line(Context& cx) {
  InputState& in = cx.in;
  if (pushback_empty(in))
    in.ilineno = in.lfcount + 1;
  else if (!in.limited)
    ++in.ilineno;
}

std::string take_ahead(Context& cx, size_t used) {
  InputState& in = cx.in;
  used = std::min(used, in.recpos);
  std::string taken(reinterpret_cast<const char*>(in.linebuf.data()), used);
  unread_from(cx, used);
  return taken;
}

namespace {

// Puts text in front of what is pending without the checks of unread_text;
// the caller knows it fits (it came out of the area).
void restore_pending(InputState& in, std::string_view text) {
  in.pbpos -= text.size();
  if (!text.empty()) std::memcpy(in.pushback.data() + in.pbpos, text.data(), text.size());
}

}  // namespace

PendingAside::PendingAside(InputState& in, Kind kind) : in_(in) {
  InputState::SetAside entry;
  entry.text.assign(pending_text(in));
  entry.include = kind == Kind::kInclude;
  entry.of_file = !entry.include && !in.limited;
  had_text_ = !entry.text.empty();
  in_.asides.push_back(std::move(entry));
  in_.pbpos = kPushbackSize;
}

PendingAside::~PendingAside() {
  std::string saved = std::move(in_.asides.back().text);
  in_.asides.pop_back();
  // What the nested text left unread is kept only when nothing was set aside.
  std::string rest(had_text_ ? std::string_view() : pending_text(in_));
  in_.pbpos = kPushbackSize;
  restore_pending(in_, saved);
  if (rest.size() <= in_.pbpos) restore_pending(in_, rest);
}

FileInput::FileInput(InputState& in) : in_(in), limited_(in.limited), running_(pending_text(in)) {
  in_.pbpos = kPushbackSize;
  for (size_t i = in_.asides.size(); i-- > 0;) {
    if (in_.asides[i].include) break;
    if (in_.asides[i].of_file) {
      file_ = i;
      found_ = true;
      break;
    }
  }
  if (found_) {
    restore_pending(in_, in_.asides[file_].text);
    in_.asides[file_].text.clear();
  }
  in_.limited = false;
}

FileInput::~FileInput() {
  in_.limited = limited_;
  std::string rest(pending_text(in_));
  in_.pbpos = kPushbackSize;
  if (found_) {
    in_.asides[file_].text = std::move(rest);
  } else if (rest.size() + running_.size() <= kPushbackSize) {
    restore_pending(in_, rest);
  }
  restore_pending(in_, running_);
}

void run_text(Context& cx, std::string_view text) {
  InputState& in = cx.in;
  DepthGuard depth(in.text_depth, kMaxTextDepth, [&] { fatal_error(cx, "Source buffer over"); });
  ScopedValue keep_limited(in.limited);
  PendingAside aside(in);
  try {
    unread_text(cx, text);
    in.limited = true;
    run_nested_loop(cx);
  } catch (ReportedError&) {
    // The rest of the text is abandoned with the work in progress, so that
    // a statement body never goes on as plain input.
    in.pbpos = kPushbackSize;
    cx.stmt.control_state = -1;
  }
}
