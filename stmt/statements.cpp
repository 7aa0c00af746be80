// The control statements: if, while, for, break, continue, return.
#include <string>

#include "core/context.h"
#include "expr/evaluator.h"
#include "stmt/arguments.h"
#include "stmt/stmt.h"
#include "sjis/sjis.h"
#include "system/interrupt.h"

namespace {

[[noreturn]] void invalid_statement(Context& cx, std::string_view text) {
  std::string t(text.substr(skip_blanks(text, 0)));
  report_error(cx, "Invalid statement: %s %s", cx.stmt.callee_name.c_str(), t.c_str());
}

bool control_pending(const Context& cx) { return cx.stmt.control_state != kControlNone; }

bool is_word(const ArgEntry& e, std::string_view w) {
  return e.kind == ArgKind::kAsWritten && entry_word(e) == w;
}

bool parenthesised(const ArgEntry& e) { return sj_byte(e.text, 0) == '('; }

// Runs entries from..n as bodies in order, stopping at a pending control.
void run_bodies(Context& cx, const ArgList& list, size_t from) {
  size_t n = list.size() - 1;
  // run_body returns at least 1, so the loop advances even over an entry that runs nothing.
  for (size_t i = from; i <= n;) {
    i += run_body(cx, list, i, n - i);
    if (control_pending(cx)) break;
  }
}

// if (condition) body [else if (condition) body]... [else body]
void stmt_if(Context& cx, std::string_view text) {
  ArgList list =
      split_arguments(cx, text, SplitMode::kRaw, kMaxArguments, SplitStyle::kStatementWords);
  size_t n = list.size() - 1;
  size_t i = 1;
  for (;;) {
    if (n <= i || !parenthesised(list[i])) invalid_statement(cx, text);
    bool taken = eval_number(cx, EvalMode::kPrimary, list[i].text) != 0;
    ++i;
    while (i <= n && !is_word(list[i], "else")) {
      if (!taken) {
        ++i;
        continue;
      }
      i += run_body(cx, list, i, n - i);
      if (control_pending(cx)) break;
    }
    if (taken || i > n) break;
    ++i;  // the else
    if (i <= n && is_word(list[i], "if")) {
      ++i;
      continue;
    }
    run_bodies(cx, list, i);
    break;
  }
  if (control_pending(cx)) end_block_early(cx);
}

// The end of a loop: break and continue are used up; a pending return ends
// the rest of the enclosing body too.
void end_loop(Context& cx) {
  if (cx.stmt.control_state == kControlReturn)
    end_block_early(cx);
  else
    cx.stmt.control_state = kControlNone;
}

// A pending continue counts as going on. It is cleared when run_body starts the next pass, or by
// end_loop when the condition fails.
bool loop_may_go_on(const Context& cx) {
  return cx.stmt.control_state == kControlNone || cx.stmt.control_state == kControlContinue;
}

// while (condition) body
void stmt_while(Context& cx, std::string_view text) {
  ArgList list =
      split_arguments(cx, text, SplitMode::kRaw, kMaxArguments, SplitStyle::kStatementWords);
  if (list.size() < 2 || !parenthesised(list[1])) invalid_statement(cx, text);
  cx.stmt.control_state = kControlNone;
  while (loop_may_go_on(cx) && eval_number(cx, EvalMode::kPrimary, list[1].text) != 0) {
    run_bodies(cx, list, 2);
    poll_break(cx);
    spend_steps(cx, list[0].text.size());
  }
  end_loop(cx);
}

// The three parts of a for head: (init; condition; step).
struct ForHead {
  std::string init, condition, step;
};

bool parse_for_head(Context& cx, std::string_view w, ForHead* head) {
  size_t p = 1;
  std::string* parts[3] = {&head->init, &head->condition, &head->step};
  for (int k = 0; k < 3; ++k) {
    p = skip_blanks(w, p);
    size_t n = scan_expression(cx, w.substr(p), EvalMode::kCommaList, ScanErrors::kSilent);
    parts[k]->assign(w.substr(p, n));
    p = skip_blanks(w, p + n);
    char want = k < 2 ? ';' : ')';
    if (sj_byte(w, p) != static_cast<unsigned char>(want)) return false;
    ++p;
  }
  return skip_blanks(w, p) >= w.size();
}

// for (init; condition; step) body
void stmt_for(Context& cx, std::string_view text) {
  ArgList list =
      split_arguments(cx, text, SplitMode::kRaw, kMaxArguments, SplitStyle::kStatementWords);
  ForHead head;
  if (list.size() < 2 || !parenthesised(list[1]) || !parse_for_head(cx, entry_word(list[1]), &head))
    invalid_statement(cx, text);
  cx.stmt.control_state = kControlNone;
  if (!head.init.empty()) eval_alloc(cx, EvalMode::kCommaList, head.init);
  while (loop_may_go_on(cx)) {
    if (!head.condition.empty() && eval_number(cx, EvalMode::kCommaList, head.condition) == 0)
      break;
    run_bodies(cx, list, 2);
    if (loop_may_go_on(cx) && !head.step.empty()) eval_alloc(cx, EvalMode::kCommaList, head.step);
    poll_break(cx);
    spend_steps(cx, list[0].text.size());
  }
  end_loop(cx);
}

// break and continue take nothing but a comment.
void stmt_jump(Context& cx, std::string_view text, int control) {
  size_t p = skip_blanks(text, 0);
  // Text from a semicolon onwards is ignored as the comment.
  if (p < text.size() && text[p] != ';') invalid_statement(cx, text);
  cx.stmt.control_state = control;
  end_block_early(cx);
}

void stmt_break(Context& cx, std::string_view text) { stmt_jump(cx, text, kControlBreak); }
void stmt_continue(Context& cx, std::string_view text) { stmt_jump(cx, text, kControlContinue); }

// return [value]
void stmt_return(Context& cx, std::string_view text) {
  cx.eval.ret = eval_alloc(cx, EvalMode::kCommaList, text);
  cx.stmt.control_state = kControlReturn;
  end_block_early(cx);
}

struct Statement {
  const char* keyword;
  void (*run)(Context&, std::string_view);
};

const Statement kStatements[] = {
    {"if", stmt_if},       {"while", stmt_while},       {"for", stmt_for},
    {"break", stmt_break}, {"continue", stmt_continue}, {"return", stmt_return},
};

// Empties callee_name when the statement or call ends, however it ends.
struct CalleeName {
  Context& cx;
  CalleeName(Context& c, std::string_view name) : cx(c) { cx.stmt.callee_name.assign(name); }
  ~CalleeName() { cx.stmt.callee_name.clear(); }
  CalleeName(const CalleeName&) = delete;
  CalleeName& operator=(const CalleeName&) = delete;
};

}  // namespace

bool run_command_word(Context& cx, std::string_view text) {
  size_t name_end = scan_jname(text, 0, cx.fmt.nkflag);
  if (name_end == 0 || is_arg_opener(sj_byte(text, name_end))) return false;
  std::string_view name = text.substr(0, name_end);
  if (const FunctionDef* def = find_function(cx, name)) {
    FunctionDef copy = *def;  // the body may redefine it
    call_function_def(cx, copy, text.substr(name_end), SplitStyle::kCommandWords);
    return true;
  }
  for (const Statement& s : kStatements) {
    if (name != s.keyword) continue;
    CalleeName callee(cx, name);
    s.run(cx, text.substr(name_end));
    return true;
  }
  return false;
}
