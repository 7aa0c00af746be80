// Argument lists: splitting, brace blocks and running bodies.
#include "stmt/arguments.h"

#include "command/command_string.h"
#include "core/context.h"
#include "expr/evaluator.h"
#include "expr/internal.h"
#include "expr/text_conv.h"
#include "input/line_loop.h"
#include "input/reader.h"
#include "sjis/sjis.h"

namespace {

// The messages that name the current function and the text.
enum class Fault { kInvalid, kTooManyCall, kTooManyWords };

// Relies on callee_name having been set by the caller before splitting starts. report_error does
// not come back, so the last message is reached only for kInvalid.
[[noreturn]] void report_with_name(Context& cx, Fault fault, std::string_view text) {
  // A string_view need not end in a NUL, which %s requires, hence the copy.
  std::string t(text);
  const char* name = cx.stmt.callee_name.c_str();
  if (fault == Fault::kTooManyCall) report_error(cx, "Too many arguments: %s(%s)", name, t.c_str());
  if (fault == Fault::kTooManyWords) report_error(cx, "Too many arguments: %s %s", name, t.c_str());
  report_error(cx, "Invalid argument: %s %s", name, t.c_str());
}

// Is the last byte of s[from, to) an opening brace without a backslash
// before it?
bool ends_with_brace(std::string_view s, size_t from, size_t to) {
  if (to <= from || s[to - 1] != '{') return false;
  return to - 1 == from || s[to - 2] != '\\';
}

// End of one argument of a call or of the expression mode: expressions up to a comma
// outside them.  *rest: after the comma and white space.
size_t expression_argument_end(Context& cx, std::string_view s, size_t p, size_t* rest) {
  size_t q = p;
  while (q < s.size() && s[q] != ',') {
    size_t n = scan_expression(cx, s.substr(q), EvalMode::kAssignment, ScanErrors::kSilentOneChar);
    if (n == 0) n = 1;
    q = skip_blanks(s, q + n);
  }
  size_t e = trim_right(s, p, q);
  *rest = q < s.size() ? skip_blanks(s, q + 1) : q;
  return e;
}

ArgEntry make_entry(Context& cx, std::string_view word, SplitMode mode, SplitStyle style) {
  unsigned char first = sj_byte(word, 0);
  if (mode == SplitMode::kRaw) return {std::string(word), ArgKind::kAsWritten};
  if (mode == SplitMode::kExpression || style == SplitStyle::kCallArguments ||
      (mode == SplitMode::kMixed && (first == '(' || first == '{')))
    return {eval_alloc(cx, EvalMode::kCommaList, word), ArgKind::kEvaluated};
  if (mode == SplitMode::kExpanded) return {expand_alloc(cx, false, word), ArgKind::kExpanded};
  size_t end = 0;
  return {unquote_alloc(cx, word, -1, &end), ArgKind::kString};
}

bool is_marker(const Context& cx, unsigned char c) {
  return (cx.fmt.cmddot != 0 && c == static_cast<unsigned char>(cx.fmt.cmddot)) ||
         c == static_cast<unsigned char>(cx.fmt.mcmddot);
}

}  // namespace

std::string_view entry_word(const ArgEntry& e) {
  std::string_view s = e.text;
  return s.substr(0, trim_right(s, 0, s.size()));
}

ArgList split_arguments(Context& cx, std::string_view text, SplitMode mode, int maximum,
                        SplitStyle style) {
  ArgList list;
  std::string_view whole = text.substr(skip_blanks(text, 0));
  std::string work(whole);
  list.push_back({work, ArgKind::kAsWritten});
  if (maximum == -1) {
    size_t end = trim_right(work, 0, work.size());
    if (ends_with_brace(work, 0, end)) report_with_name(cx, Fault::kInvalid, whole);
    return list;
  }
  size_t pos = 0;
  while (pos < work.size() && list.size() <= kMaxArguments) {
    size_t start = pos, e, r;
    if (style == SplitStyle::kCallArguments || mode == SplitMode::kExpression) {
      e = expression_argument_end(cx, work, pos, &r);
    } else if (mode == SplitMode::kExpanded) {
      e = r = work.size();
    } else {
      e = word_end(cx, work, pos);
      if (e <= pos) e = pos + 1;
      if (e > work.size()) e = work.size();
      r = skip_blanks(work, e);
    }
    size_t arg_end = trim_right(work, start, e);
    if (r >= work.size() && style != SplitStyle::kCallArguments &&
        ends_with_brace(work, start, arg_end)) {
      if (arg_end - start == 1) {
        std::string after;
        std::string block = read_block(cx, &after);
        const bool expand = mode == SplitMode::kExpanded || mode == SplitMode::kMixed;
        list.push_back({std::move(block), expand ? ArgKind::kExpandedBlock : ArgKind::kBlock});
        if (expand) list.back().text = expand_alloc(cx, false, list.back().text);
        if (after.empty()) {
          pos = work.size();
          break;
        }
        work = std::move(after);
        pos = 0;
        continue;
      }
      // The brace is split off and taken as the next argument.
      size_t word_stop = trim_right(work, start, arg_end - 1);
      list.push_back(make_entry(cx, std::string_view(work).substr(start, word_stop - start), mode, style));
      pos = arg_end - 1;
      continue;
    }
    size_t stop = style == SplitStyle::kStatementWords ? r : e;
    list.push_back(make_entry(cx, std::string_view(work).substr(start, stop - start), mode, style));
    pos = r;
  }
  int n = static_cast<int>(list.size()) - 1;
  if (maximum >= 0 && n > maximum) {
    if (style == SplitStyle::kCallArguments) report_with_name(cx, Fault::kTooManyCall, whole);
    report_with_name(cx, Fault::kTooManyWords, whole);
  }
  if (pos < work.size()) report_with_name(cx, Fault::kInvalid, whole);
  return list;
}

std::string read_block(Context& cx, std::string* rest) {
  std::string block;
  block.reserve(1024);
  int depth = 0;
  rest->clear();
  for (;;) {
    size_t n = read_line(cx);
    // The end of input closes the block without a message and leaves *rest empty.
    if (n == 0) break;
    std::string_view line = input_line(cx.in).substr(0, n);
    unsigned char marker = static_cast<unsigned char>(line[0]);
    // Only lines starting with a command character can change depth; braces in other lines are
    // plain text.
    if (!is_marker(cx, marker)) {
      block.append(line);
      continue;
    }
    std::string_view body = line.substr(1);
    if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
    size_t t = skip_blanks(body, 0);
    bool closes = sj_byte(body, t) == '}';
    if (closes && depth == 0) {
      size_t after = skip_blanks(body, t + 1);
      rest->assign(body.substr(after, trim_right(body, after, body.size()) - after));
      break;
    }
    // Closing is counted before opening, so a nested "} else {" takes depth from 1 to 0 and back
    // to 1.
    if (closes) --depth;
    if (ends_with_brace(body, 0, trim_right(body, 0, body.size()))) ++depth;
    // Stored with a marker that still makes it a command line when the
    // block is run: the text's own command character where there is one.
    block += static_cast<char>(cx.fmt.cmddot != 0 ? cx.fmt.cmddot : cx.fmt.mcmddot);
    block.append(body);
    block += '\n';
  }
  return block;
}

size_t run_body(Context& cx, const ArgList& list, size_t i, size_t after) {
  cx.stmt.control_state = kControlNone;
  const ArgEntry& entry = list[i];
  if (entry.kind == ArgKind::kBlock || entry.kind == ArgKind::kExpandedBlock) {
    run_text_at_line_start(cx, entry.text);
    return 1;
  }
  if (entry.kind != ArgKind::kAsWritten) return 1;
  std::string joined;
  int level = 0;
  size_t j = i;
  while (j < list.size() && list[j].kind == ArgKind::kAsWritten && j - i < after + 1) {
    std::string_view w = entry_word(list[j]);
    if (w == "if") ++level;
    if (w == "else") {
      if (level == 0) break;
      --level;
    }
    joined += list[j].text;
    ++j;
  }
  if (joined.size() >= eval_limit(cx)) fatal_error(cx, "Eval buffer over");
  run_command_string(cx, joined);
  return j > i ? j - i : 1;
}

void end_block_early(Context& cx) {
  // With text_depth 0 no block is being run, and the pushed-back input must stay.
  if (cx.in.text_depth > 0) cx.in.pbpos = kPushbackSize;
}
