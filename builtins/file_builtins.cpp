// File and time built-in functions.
#include "builtins/file_builtins.h"

#include <cstdint>
#include <cstdio>

#include "core/context.h"
#include "files/include.h"
#include "expr/value.h"
#include "expr/variables.h"
#include "sjis/sjis.h"
#include "platform/platform.h"

// The special members are defaulted here and not in the header, which only declares Stream:
// unique_ptr needs the complete class to delete it.
SideFile::SideFile() = default;
SideFile::~SideFile() = default;
SideFile::SideFile(SideFile&&) noexcept = default;
SideFile& SideFile::operator=(SideFile&&) noexcept = default;

namespace {

// A text ends at its first NUL for the readers of names and dates.
std::string_view up_to_nul(std::string_view t) { return t.substr(0, sj_strlen(t)); }

// Bytes a line read by input may hold: the eval buffer less its NUL.
size_t line_limit(const Context& cx) {
  // A besize of 5 gives 4 bytes. A besize of 1 or less gives 1, so the subtraction can neither
  // wrap nor yield a limit of zero.
  return cx.fmt.besize > 1 ? static_cast<size_t>(cx.fmt.besize) - 1 : 1;
}

// Reads the next line of the side file ahead, its line feed removed.  The
// file is read as text: a control-Z ends it, and a line cut short by it is
// the last one.
void read_next(Context& cx, SideFile& f) {
  // ended is tested first, so once a control-Z was seen nothing more is read from the stream.
  f.has_next = !f.ended && f.stream->get_line(f.next, line_limit(cx));
  if (!f.has_next) {
    f.next.clear();
    return;
  }
  // With "ab", control-Z, "cd" the line handed out next is "ab", and ended stops the read after
  // it. A control-Z at the start of a line leaves no line at all, so has_next turns false at once.
  const size_t eof_mark = f.next.find('\x1a');
  if (eof_mark != std::string::npos) {
    f.next.resize(eof_mark);
    f.ended = true;
    f.has_next = eof_mark > 0;
  }
  if (f.has_next && f.next.back() == '\n') f.next.pop_back();
}

// With no stream and no name left, the next input opens even the same file again from its first
// line.
void close_side(SideFile& f) {
  f.stream.reset();
  f.name.clear();
  f.next.clear();
  f.has_next = false;
  f.ended = false;
}

// A time value as a signed 32-bit count of seconds.
std::time_t time_value(double d) { return static_cast<std::time_t>(to_int32(d)); }

std::tm local_fields(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

void put_time_text(std::string& out, std::time_t t) { out += date_time_text(local_fields(t)); }

// Decimal digits at p, saturated well inside the range of the fields.
long read_decimal(std::string_view s, size_t& p) {
  long v = 0;
  while (p < s.size() && is_digit_byte(static_cast<unsigned char>(s[p]))) {
    v = v * 10 + (s[p] - '0');
    // Capping after each digit keeps v * 10 + 9 at 999999999 or less, which fits 32 bits, while p
    // still moves past the remaining digits.
    if (v > 99999999) v = 99999999;
    ++p;
  }
  return v;
}

bool digit_at(std::string_view s, size_t p) {
  return p < s.size() && is_digit_byte(static_cast<unsigned char>(s[p]));
}

// Past the end it gives 0, so callers can compare with ':' or '/' without a bounds check of their
// own.
unsigned char byte_at(std::string_view s, size_t p) {
  return p < s.size() ? static_cast<unsigned char>(s[p]) : 0;
}

// The narrowing loses nothing, as read_decimal caps its numbers at 99999999.
int to_field(long v) { return static_cast<int>(v); }

}  // namespace

// --- file names --------------------------------------------------------------

size_t file_name_start(std::string_view name) {
  // Skips the drive prefix, then the last backslash, then a slash behind that. In "d\e/f.c" the
  // backslash moves start to 2 and the slash in "e/f.c" moves it to 4. The prefix is measured by
  // the length of the first character, so a double-byte drive letter counts too.
  size_t start = 0;
  if (!name.empty()) {
    SjChar first = sj_char_at(name, 0, false);
    if (byte_at(name, first.len) == ':') start = first.len + 1;
  }
  std::string_view rest = name.substr(start);
  size_t bs = sj_find_last(rest, '\\');
  if (bs != kNpos) start += bs + 1;
  size_t slash = sj_find_last(name.substr(start), '/');
  if (slash != kNpos) start += slash + 1;
  return start;
}

// The last period counts only if no separator follows it: "a.b\c" has no extension, and the result
// is the length 5.
size_t extension_start(std::string_view name) {
  size_t dot = sj_find_last(name, '.');
  if (dot == kNpos) return name.size();
  std::string_view after = name.substr(dot);
  if (sj_find(after, '\\') != kNpos || sj_find(after, '/') != kNpos) return name.size();
  return dot;
}

// Splits at the same index as fn with one argument, so the two results joined give the name back.
double bi_fp(Context&, const BuiltinArgs& a, std::string& out) {
  out += a.text1.substr(0, file_name_start(a.text1));
  return 0;
}

double bi_fn(Context&, const BuiltinArgs& a, std::string& out) {
  if (a.nargs >= 2)
    out += join_directory(a.text1, a.text2);
  else
    out += a.text1.substr(file_name_start(a.text1));
  return 0;
}

double bi_fb(Context&, const BuiltinArgs& a, std::string& out) {
  out += a.text1.substr(0, extension_start(a.text1));
  return 0;
}

double bi_fe(Context&, const BuiltinArgs& a, std::string& out) {
  if (a.nargs >= 2) {
    out += change_extension(a.text2, a.text1);
  } else {
    out += a.text1.substr(extension_start(a.text1));
  }
  return 0;
}

// An empty name gives '0' without a look at the file system.
double bi_exist(Context& cx, const BuiltinArgs& a, std::string& out) {
  std::string_view name = up_to_nul(a.text1);
  out += !name.empty() && file_exists(cx, name) ? '1' : '0';
  return 0;
}

// --- side file and standard input ------------------------------------------

double bi_input(Context& cx, const BuiltinArgs& a, std::string& out) {
  if (a.nargs == 0) {
    // A line from standard input.
    std::string line;
    if (cx.sys.std_in().get_line(line, line_limit(cx)) && line.back() == '\n') line.pop_back();
    out += line;
    return 0;
  }
  SideFile& f = cx.builtins.side;
  std::string_view name = up_to_nul(a.text1);
  if (!(f.stream && !name.empty() && same_name(name, f.name))) {
    close_side(f);
    if (name.empty()) return 0;
    std::string shown(name);
    f.stream = cx.sys.open(name, OpenMode::kRead, false);
    if (!f.stream) report_error(cx, "Can't open file: %s", shown.c_str());
    f.name = std::move(shown);
    read_next(cx, f);
  }
  if (!f.has_next) return 0;
  out += f.next;
  read_next(cx, f);
  return 0;
}

// With no side file open the answer is '0', the same as in the middle of a file.
double bi_eof(Context& cx, const BuiltinArgs&, std::string& out) {
  const SideFile& f = cx.builtins.side;
  out += f.stream && !f.has_next ? '1' : '0';
  return 0;
}

double bi_close(Context& cx, const BuiltinArgs&, std::string&) {
  close_side(cx.builtins.side);
  return 0;
}

// --- time ----------------------------------------------------------------------

std::string date_time_text(const std::tm& f) {
  // Six ints of at most 11 characters and five separators make 71 bytes, so even fields far out of
  // range fit.
  char buf[96];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", f.tm_year + 1900,
                        f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec);
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

// Starts from the fields of time source 0 and overwrites what the text names: "11:45" keeps the
// date, "1999/12/31" keeps the time of day. Accepted are a date, a time, both in this order, or a
// lone number, with blanks around them. The result 0 for a bad text can't be told from the epoch
// itself.
std::time_t read_date_time(Context& cx, std::string_view text) {
  text = up_to_nul(text);
  std::tm f = time_fields(cx, 0);
  size_t p = skip_blanks(text, 0);
  if (!digit_at(text, p)) return 0;
  long d = read_decimal(text, p);
  bool have_number = true;  // d may still become the hour
  unsigned char c = byte_at(text, p);
  // A slash or hyphen makes the first number the year, counted from 1900 as tm_year wants it: 1992
  // and 92 both become 92, while 5 becomes 105, that is 2005. The two separators may be mixed.
  if (c == '/' || c == '-') {
    // A date: year, month and day.
    long year = d >= 1900 ? d - 1900 : d < 70 ? d + 100 : d;
    ++p;
    if (!digit_at(text, p)) return 0;
    long month = read_decimal(text, p);
    c = byte_at(text, p);
    if (c != '/' && c != '-') return 0;
    ++p;
    if (!digit_at(text, p)) return 0;
    long day = read_decimal(text, p);
    f.tm_year = to_field(year);
    f.tm_mon = to_field(month - 1);
    f.tm_mday = to_field(day);
    p = skip_blanks(text, p);
    // The date has used up d. Only a further number, read below, can become the hour.
    have_number = false;
    if (p < text.size()) {
      if (!digit_at(text, p)) return 0;
      d = read_decimal(text, p);
      have_number = true;
    }
  } else if (c != ':') {
    // A lone number names a time source.
    f = time_fields(cx, to_field(d));
    have_number = false;
  }
  if (have_number && byte_at(text, p) == ':') {
    ++p;
    if (!digit_at(text, p)) return 0;
    long minute = read_decimal(text, p);
    // Seconds left out are 0 and don't come from the time source, unlike the fields of a missing
    // time.
    long second = 0;
    if (byte_at(text, p) == ':') {
      ++p;
      if (!digit_at(text, p)) return 0;
      second = read_decimal(text, p);
    }
    f.tm_hour = to_field(d);
    f.tm_min = to_field(minute);
    f.tm_sec = to_field(second);
  }
  p = skip_blanks(text, p);
  if (p != text.size()) return 0;
  // With -1 mktime itself finds out whether daylight saving applies. It also carries fields over
  // their range, so 25:00 becomes 01:00 of the next day.
  f.tm_isdst = -1;
  std::time_t t = std::mktime(&f);
  // A time outside the signed 32-bit count fails as the conversion would.
  if (t == static_cast<std::time_t>(-1) || t < INT32_MIN || t > INT32_MAX) return 0;
  return t;
}

double bi_time(Context& cx, const BuiltinArgs& a, std::string& out) {
  int kind = a.nargs > 0 ? to_int32(a.num1) : 2;
  out += date_time_text(time_fields(cx, kind));
  return 0;
}

double bi_valtime(Context& cx, const BuiltinArgs& a, std::string& out) {
  if (a.nargs > 0) {
    put_time_text(out, time_value(a.num1));
  } else {
    fix_clock(cx);
    put_time_text(out, cx.eval.fixed_time);
  }
  return 0;
}

double bi_timeval(Context& cx, const BuiltinArgs& a, std::string& out) {
  std::time_t t = a.nargs > 0 ? read_date_time(cx, a.text1) : cx.sys.now();
  out += format_number(static_cast<double>(time_value(static_cast<double>(t))));
  return 0;
}

double bi_settime(Context& cx, const BuiltinArgs& a, std::string& out) {
  std::time_t t = a.nargs > 0 ? read_date_time(cx, a.text1) : cx.sys.now();
  t = time_value(static_cast<double>(t));
  cx.eval.fixed_time = t;
  cx.eval.clock_fixed = true;
  put_time_text(out, t);
  return 0;
}
