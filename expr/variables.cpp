// User variables, system variables and percent variables.
#include "expr/variables.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "core/context.h"
#include "expr/value.h"
#include "format/composer.h"
#include "sjis/numerals.h"
#include "sjis/sjis.h"

namespace {

// Names beginning with a lower-case letter or "$" are local to the current
// function call; all others are global.
std::vector<UserVar>& list_for(Context& cx, std::string_view name) {
  unsigned char c = sj_byte(name, 0);
  // "count" and "$x" are local, "Count" and "_x" global. An empty name has first byte 0 and goes
  // to the globals.
  return is_lower_byte(c) || c == '$' ? cx.eval.locals : cx.eval.globals;
}

// ---- the system variable table ----

enum class Field { kSigned, kUnsigned };

struct SysVarEntry {
  const char* name;
  Field type;
  long (*get)(Context&);
  void (*set)(Context&, long);
};

// Each field keeps its own type; reads see it as a 16-bit integer and
// writes store the low 16 bits.
#define SYSVAR(name, type, expr)                                                   \
  {                                                                                \
    name, Field::type, [](Context& cx) -> long { return static_cast<long>(expr); }, \
        [](Context& cx, long v) { expr = static_cast<decltype(+(expr))>(v); }      \
  }
#define REG(name, i) SYSVAR(name, kUnsigned, cx.eval.regs[i])
// A field of the output line: read here, assigned by its owner.
#define LINEVAR(name, field, which)                                                 \
  {                                                                                \
    name, Field::kSigned, [](Context& cx) -> long { return static_cast<long>(cx.line.field); }, \
        [](Context& cx, long v) { assign_line_variable(cx, LineVariable::which, v); } \
  }
// A field of the line loop's state: read here, assigned by its owner.
#define LOOPVAR(name, type, field, which)                                           \
  {                                                                                \
    name, Field::type, [](Context& cx) -> long { return static_cast<long>(cx.loop.field); }, \
        [](Context& cx, long v) { assign_loop_variable(cx.loop, LoopVariable::which, v); } \
  }

const SysVarEntry kSysVars[] = {
    SYSVAR("argc", kSigned, cx.eval.argc),
    SYSVAR("pageno", kSigned, cx.fmt.pageno),
    SYSVAR("apageno", kSigned, cx.page.apageno),
    SYSVAR("width", kSigned, cx.fmt.width),
    SYSVAR("pwidth", kSigned, cx.page.pwidth),
    SYSVAR("pagelines", kSigned, cx.fmt.pagelines),
    LINEVAR("xpos", xpos, kXpos),
    SYSVAR("indent", kSigned, cx.fmt.indent),
    LINEVAR("aindent", aindent, kAindent),
    LINEVAR("indsetflag", indsetflag, kIndsetflag),
    LINEVAR("bindent", bindent, kBindent),
    LINEVAR("findent", findent, kFindent),
    SYSVAR("ppflag", kSigned, cx.page.ppflag),
    LINEVAR("vexpflag", vexpflag, kVexpflag),
    LINEVAR("wexpflag", wexpflag, kWexpflag),
    LOOPVAR("solflag", kSigned, solflag, kSolflag),
    LOOPVAR("sol2flag", kSigned, sol2flag, kSol2flag),
    LINEVAR("linebreak", linebreak, kLinebreak),
    SYSVAR("cmddot", kSigned, cx.fmt.cmddot),
    SYSVAR("mcmddot", kSigned, cx.fmt.mcmddot),
    SYSVAR("error", kSigned, cx.err.error),
    SYSVAR("linespaced", kSigned, cx.page.linespaced),
    SYSVAR("spacelines", kSigned, cx.page.spacelines),
    LOOPVAR("curc", kUnsigned, curc, kCurc),
    LOOPVAR("prevc", kUnsigned, prevc, kPrevc),
    SYSVAR("ilineno", kUnsigned, cx.in.ilineno),
    SYSVAR("lineno", kUnsigned, cx.page.lineno),
    REG("ax", 0), REG("bx", 1), REG("cx", 2), REG("dx", 3), REG("si", 4), REG("di", 5),
    REG("cflag", 6), REG("es", 7), REG("cs", 8), REG("ss", 9), REG("ds", 10),
};

#undef REG
#undef LOOPVAR
#undef LINEVAR
#undef SYSVAR

// Takes the name without its period and compares it exactly, case included.
const SysVarEntry* find_entry(std::string_view name) {
  for (const SysVarEntry& v : kSysVars)
    if (name == v.name) return &v;
  return nullptr;
}

long read_entry(Context& cx, const SysVarEntry& v) {
  long raw = v.get(cx);
  // The cast wraps values that do not fit: a field holding 40000 reads as 40000 when unsigned but
  // as -25536 when signed, and 65537 reads as 1 either way.
  return v.type == Field::kUnsigned ? static_cast<uint16_t>(raw) : static_cast<int16_t>(raw);
}

// "Unknown system variable: %s" names the variable with its period.
[[noreturn]] void unknown_sys_var(Context& cx, std::string_view source) {
  // The view need not end in a NUL, which "%s" relies on, so it is copied first.
  std::string name(source);
  report_error(cx, "Unknown system variable: %s", name.c_str());
}

// ---- percent variables ----

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};
const char kYoubi[] = "\x93\xfa\x8c\x8e\x89\xce\x90\x85\x96\xd8\x8b\xe0\x93\x79";  // 日月火水木金土

void put_int(std::string& out, long v) {
  // The digits of "%ld", without the format parsing (page numbers of a
  // header or footer ask for them on every page).
  char buf[32];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// A date or time field of the time tm, by the name in lower case.
bool time_item(std::string_view n, const std::tm& tm, std::string& out) {
  // No zero is put in front: 2005 is stored as 105 and gives "5".
  if (n == "y") return put_int(out, tm.tm_year % 100), true;
  if (n == "year") return put_int(out, tm.tm_year + 1900L), true;
  if (n == "m") return put_int(out, tm.tm_mon + 1), true;
  // An out-of-range month or weekday falls back to entry 0, which keeps the table accesses below
  // within bounds.
  int mon = tm.tm_mon >= 0 && tm.tm_mon < 12 ? tm.tm_mon : 0;
  int wday = tm.tm_wday >= 0 && tm.tm_wday < 7 ? tm.tm_wday : 0;
  if (n == "mon") return out.append(kMonths[mon], 3), true;
  if (n == "month") return out += kMonths[mon], true;
  if (n == "d") return put_int(out, tm.tm_mday), true;
  if (n == "day") return out += ordinal(tm.tm_mday), true;
  if (n == "w") return out.append(kDays[wday], 3), true;
  if (n == "wday") return out += kDays[wday], true;
  // Each day takes two bytes: Tuesday, wday 2, is at offset 4.
  if (n == "youbi") return out.append(kYoubi + 2 * wday, 2), true;
  if (n == "t") {
    char buf[32];
    int k = std::snprintf(buf, sizeof buf, "%d:%02d", tm.tm_hour, tm.tm_min);
    return out.append(buf, k), true;
  }
  if (n == "hh") return put_int(out, tm.tm_hour), true;
  // Maps 0..23 to 12, 1..11 and again 12, 1..11: hour 0 gives 11 % 12 + 1 = 12, hour 13 gives 24 %
  // 12 + 1 = 1.
  if (n == "h") return put_int(out, (tm.tm_hour + 11) % 12 + 1), true;
  if (n == "ampm") return out += tm.tm_hour < 12 ? "AM" : "PM", true;
  if (n == "mm") return put_int(out, tm.tm_min), true;
  if (n == "ss") return put_int(out, tm.tm_sec), true;
  return false;
}

// The date and time names, lower case for the current time, capitalised
// for the input file's time.
const char* const kTimeNames[] = {"y",    "year", "m",  "mon", "month", "d",    "day", "w",  "wday",
                                  "youbi", "t",   "hh", "h",   "ampm",  "mm",   "ss"};
// Runs parallel to kTimeNames: find_percent_var walks both with one index and passes the
// lower-case name on, so a new name belongs at the same place in both and also needs a branch in
// time_item.
const char* const kFileTimeNames[] = {"Y",     "Year", "M",  "Mon", "Month", "D",  "Day", "W", "Wday",
                                      "Youbi", "T",    "HH", "H",   "AMPM",  "MM", "SS"};

std::string roman_or_decimal(int n, bool upper) { return roman(n, upper); }

}  // namespace

std::string_view get_user_var(Context& cx, std::string_view name) {
  // The returned view points into the stored text. It is valid only until that variable is set or
  // deleted or its list changes, so copy it before assigning.
  for (const UserVar& v : list_for(cx, name))
    if (v.name == name) return v.text;
  return {};
}

void set_user_var(Context& cx, std::string_view name, std::string_view text) {
  std::vector<UserVar>& list = list_for(cx, name);
  for (size_t i = 0; i < list.size(); ++i) {
    // An existing entry is changed in place or erased, which keeps one entry per name.
    if (list[i].name != name) continue;
    if (text.empty())
      list.erase(list.begin() + static_cast<long>(i));
    else
      list[i].text.assign(text);
    return;
  }
  // An empty text is not stored, so unset and empty variables cannot be told apart.
  if (!text.empty()) list.push_back(UserVar{std::string(name), std::string(text)});
}

size_t read_var(Context& cx, std::string_view source, std::string& out, double* number) {
  // read_var, read_var_number and assign_var make the same cut, so names that differ only after
  // byte 127 mean the same variable. For a system variable the period counts toward the limit.
  source = source.substr(0, kMaxVarName);
  if (sj_byte(source, 0) == '.') {
    *number = read_var_number(cx, source);
    return 0;
  }
  std::string_view text = get_user_var(cx, source);
  // The number comes from value mode: an unset variable gives 0, while "AB" gives 65 * 256 + 66 =
  // 16706.
  out.append(text);
  *number = parse_number(text);
  return text.size();
}

double read_var_number(Context& cx, std::string_view source) {
  source = source.substr(0, kMaxVarName);
  if (sj_byte(source, 0) != '.') return parse_number(get_user_var(cx, source));
  const SysVarEntry* v = find_entry(source.substr(1));
  if (!v) {
    // unknown_sys_var does not return, so the 0 below is the result only when nowarn is set.
    if (!cx.fmt.nowarn) unknown_sys_var(cx, source);
    return 0;
  }
  return static_cast<double>(read_entry(cx, *v));
}

void assign_var(Context& cx, std::string_view source, std::string_view text) {
  source = source.substr(0, kMaxVarName);
  if (sj_byte(source, 0) != '.') {
    set_user_var(cx, source, text);
    return;
  }
  const SysVarEntry* v = find_entry(source.substr(1));
  if (!v) {
    if (!cx.fmt.nowarn) unknown_sys_var(cx, source);
    return;
  }
  // No range check: the low 16 bits are stored as they come.
  uint16_t bits = static_cast<uint16_t>(to_int32(parse_number(text)));
  // "70000" stores 70000 - 65536 = 4464. "40000" is stored as 40000 in an unsigned field and as
  // -25536 in a signed one.
  v->set(cx, v->type == Field::kUnsigned ? static_cast<long>(bits)
                                        : static_cast<long>(static_cast<int16_t>(bits)));
}

void fix_clock(Context& cx) {
  // Once fixed, the time stays the same for the run, so date and time items expanded at different
  // moments agree. A separate flag marks it, so no time value has a special meaning.
  if (cx.eval.clock_fixed) return;
  cx.eval.fixed_time = cx.sys.now();
  cx.eval.clock_fixed = true;
}

std::tm time_fields(Context& cx, int kind) {
  std::time_t t;
  if (kind == 0) {
    fix_clock(cx);
    t = cx.eval.fixed_time;
  } else if (kind == 1) {
    // Only a regular file has a modification time of its own: standard
    // input, a pipe or a device reads as 0 and takes the current time.
    t = cx.files.input && cx.files.input->size() >= 0 ? cx.files.input->mtime() : 0;
    if (t <= 0) {
      fix_clock(cx);
      t = cx.eval.fixed_time;
    }
  } else {
    t = cx.sys.now();
  }
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

bool find_percent_var(Context& cx, std::string_view name) {
  fix_clock(cx);
  std::string& out = cx.eval.percent_buf;
  out.clear();
  if (name == "p") return put_int(out, cx.fmt.pageno), true;
  if (name == "P") return put_int(out, static_cast<int16_t>(cx.page.apageno)), true;
  if (name == "i") return out = roman_or_decimal(cx.fmt.pageno, false), true;
  if (name == "I") return out = roman_or_decimal(cx.fmt.pageno, true), true;
  if (name == "f") return out = cx.files.output_name, true;
  if (name == "F") return out = cx.files.input_name, true;
  if (name == "n") return put_int(out, static_cast<uint16_t>(cx.page.lineno)), true;
  if (name == "N") return put_int(out, static_cast<uint16_t>(cx.in.ilineno)), true;
  for (size_t i = 0; i < sizeof kTimeNames / sizeof kTimeNames[0]; ++i) {
    if (name == kTimeNames[i]) return time_item(kTimeNames[i], time_fields(cx, 0), out);
    if (name == kFileTimeNames[i]) return time_item(kTimeNames[i], time_fields(cx, 1), out);
  }
  if (name == "tmp") return out = cx.drv.tmp.value_or(""), true;
  if (name == "ret") return out = cx.eval.ret, true;
  if (name == "kobver") return out = "KOB 1.50d/F", true;
  if (name == "kobprog") return out = cx.drv.program_path, true;
  if (name == "stackptr") {
    // The stack position of this call, as a 16-bit number.
    char probe = 0;
    return put_int(out, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&probe))), true;
  }
  if (name == "coreleft") return true;
  return false;
}
