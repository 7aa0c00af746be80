// User-defined functions: definitions with their parameter specification,
// calls in both styles, the argument list of the current call and the
// built-ins that read it.
#include <cstdio>
#include <string>
#include <utility>

#include "builtins/table.h"
#include "core/context.h"
#include "expr/calls.h"
#include "expr/variables.h"
#include "stmt/arguments.h"
#include "stmt/functions.h"
#include "stmt/stmt.h"
#include "sjis/sjis.h"

namespace {

[[noreturn]] void invalid_definition(Context& cx, std::string_view text) {
  std::string t(text);
  report_error(cx, "Invalid definition: ##%s", t.c_str());
}

// Digits are left out because in a parameter specification they give the maximum.
bool is_name_start(unsigned char c) { return is_alpha_byte(c) || c == '_' || c == '$' || c >= 0x80; }

// Reads the parameter specification "(...)" into def.
void parse_spec(Context& cx, std::string_view spec, std::string_view text, FunctionDef* def) {
  const bool nk = cx.fmt.nkflag != 0;
  std::string at_name, names;
  int count = 0;
  bool share = false, explicit_max = false;
  def->mode = SplitMode::kMixed;
  size_t p = 1;
  for (;;) {
    while (p < spec.size() && (is_space_byte(static_cast<unsigned char>(spec[p])) || spec[p] == ','))
      ++p;
    if (p >= spec.size()) invalid_definition(cx, text);
    unsigned char c = static_cast<unsigned char>(spec[p]);
    if (c == ')') break;
    if (c == '@' && is_name_start(sj_byte(spec, p + 1)) && count == 0 && at_name.empty()) {
      size_t e = scan_jname(spec, p + 1, nk);
      at_name.assign(spec.substr(p, e - p));
      p = e;
    } else if (is_name_start(c)) {
      size_t e = scan_jname(spec, p, nk);
      if (!names.empty()) names += ' ';
      names.append(spec.substr(p, e - p));
      ++count;
      p = e;
    } else if (is_digit_byte(c)) {
      int n = 0;
      while (is_digit_byte(sj_byte(spec, p))) {
        n = std::min(n * 10 + (spec[p] - '0'), kMaxArguments);
        ++p;
      }
      def->maximum = n;
      explicit_max = true;
    } else {
      switch (c) {
        case '!': share = true; break;
        case ':': def->mode = SplitMode::kRaw; break;
        case '&': def->mode = SplitMode::kExpanded; break;
        case '^': def->mode = SplitMode::kString; break;
        case '#': def->mode = SplitMode::kExpression; break;
        case '*': def->maximum = kMaxArguments, explicit_max = true; break;
        default: invalid_definition(cx, text);
      }
      ++p;
    }
  }
  if (share && (count > 0 || !at_name.empty())) invalid_definition(cx, text);
  if (!explicit_max) def->maximum = count > 0 ? count : -1;
  def->has_locals = true;
  if (share) {
    def->locals = "!";
  } else {
    def->locals = at_name;
    if (!at_name.empty() && !names.empty()) def->locals += ' ';
    def->locals += names;
  }
}

// Binds the names of the locals spec to the entries of the call.
void bind_parameters(Context& cx, const FunctionDef& def, const ArgList& list) {
  // The @ name receives entry 0, the whole text, and the other names take entries 1, 2 and so on.
  // With "@all a b" and one argument, b is not set; a name that is shared with the caller then
  // keeps its earlier value.
  std::string_view spec = def.locals;
  size_t p = 0, next_entry = 1;
  while (p < spec.size()) {
    size_t e = spec.find(' ', p);
    if (e == std::string_view::npos) e = spec.size();
    std::string_view name = spec.substr(p, e - p);
    if (!name.empty() && name[0] == '@') {
      set_user_var(cx, name.substr(1, kMaxVarName), list[0].text);
    } else if (!name.empty()) {
      if (next_entry < list.size()) set_user_var(cx, name.substr(0, kMaxVarName), list[next_entry].text);
      ++next_entry;
    }
    p = e + 1;
  }
}

// Saves the caller's call context and puts it back when the call ends.
struct CallContext {
  Context& cx;
  std::vector<std::string> args;
  std::vector<ArgKind> kinds;
  bool in_function;
  int16_t argc;
  std::vector<UserVar> locals;
  bool own_scope;
  // Moves the caller's arguments away, so it may be constructed only after the new arguments have
  // been evaluated. Without its own scope the locals stay in place and the body works on the
  // caller's variables.
  explicit CallContext(Context& c, bool scope)
      : cx(c), args(std::move(c.eval.args)), kinds(std::move(c.eval.arg_kinds)),
        in_function(c.eval.in_function), argc(c.eval.argc), own_scope(scope) {
    ++cx.stmt.call_depth;
    if (own_scope) {
      locals = std::move(cx.eval.locals);
      // A moved-from vector has no guaranteed content, so it is emptied explicitly.
      cx.eval.locals.clear();
    }
  }
  // Runs on exceptions too, so an error in the body still restores the caller. The return value in
  // cx.eval.ret is not part of the saved state.
  ~CallContext() {
    if (own_scope) cx.eval.locals = std::move(locals);
    cx.eval.args = std::move(args);
    cx.eval.arg_kinds = std::move(kinds);
    cx.eval.in_function = in_function;
    cx.eval.argc = argc;
    cx.stmt.callee_name.clear();
    if (cx.stmt.call_depth > 0) --cx.stmt.call_depth;
  }
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;
};

void put_decimal(std::string& out, long v) {
  // Enough for a 64-bit long: 20 characters with the sign, plus the NUL.
  char buf[24];
  out.append(buf, std::snprintf(buf, sizeof buf, "%ld", v));
}

}  // namespace

// The pointer leads into the functions vector and dies when a definition is added or removed, so
// callers copy the definition before running its body.
const FunctionDef* find_function(const Context& cx, std::string_view name) {
  for (const FunctionDef& f : cx.stmt.functions)
    if (f.name == name) return &f;
  return nullptr;
}

void define_function(Context& cx, std::string_view text) {
  size_t p = skip_blanks(text, 0);
  if (!is_name_start(sj_byte(text, p))) invalid_definition(cx, text);
  size_t name_end = scan_jname(text, p, cx.fmt.nkflag);
  std::string name(text.substr(p, name_end - p));
  ArgList parts = split_arguments(cx, text.substr(name_end), SplitMode::kRaw, kMaxArguments,
                                  SplitStyle::kCommandWords);
  std::vector<FunctionDef>& defs = cx.stmt.functions;
  auto existing = defs.begin();
  while (existing != defs.end() && existing->name != name) ++existing;
  if (parts.size() == 1) {
    if (existing != defs.end()) defs.erase(existing);
    return;
  }
  FunctionDef def;
  def.name = name;
  if (parts.size() == 2) {
    // No parameter specification: no arguments accepted.
    def.mode = SplitMode::kMixed;
    def.maximum = 0;
  } else if (parts.size() == 3 && sj_byte(parts[1].text, 0) == '(') {
    parse_spec(cx, entry_word(parts[1]), text, &def);
  } else {
    invalid_definition(cx, text);
  }
  const ArgEntry& body = parts.back();
  def.body = body.text;
  def.body_kind = body.kind;
  if (existing != defs.end())
    *existing = std::move(def);
  else
    defs.insert(defs.begin(), std::move(def));
}

std::string call_function_def(Context& cx, const FunctionDef& def, std::string_view args,
                              SplitStyle style) {
  if (cx.stmt.call_depth >= kMaxCallDepth) fatal_error(cx, "Source buffer over");
  bool own_scope = def.locals != "!";
  // The arguments are evaluated in the caller's scope, with its arguments.
  cx.stmt.callee_name = def.name;
  ArgList list;
  try {
    list = split_arguments(cx, args, def.mode, def.maximum, style);
  } catch (...) {
    cx.stmt.callee_name.clear();
    throw;
  }
  CallContext keep(cx, own_scope);
  cx.stmt.callee_name = def.name;
  cx.eval.args.clear();
  cx.eval.arg_kinds.clear();
  for (const ArgEntry& e : list) {
    cx.eval.args.push_back(e.text);
    cx.eval.arg_kinds.push_back(e.kind);
  }
  cx.eval.argc = static_cast<int16_t>(list.size() - 1);
  cx.eval.in_function = true;
  if (own_scope) bind_parameters(cx, def, list);
  cx.eval.ret.clear();
  ArgList body{{def.body, def.body_kind}};
  run_body(cx, body, 0, 0);
  // The return belongs to this call; the caller's loops go on.
  cx.stmt.control_state = kControlNone;
  return cx.eval.ret;
}

bool is_user_function(Context& cx, std::string_view name) {
  return find_function(cx, name) != nullptr;
}

std::string call_user_function(Context& cx, std::string_view name, std::string_view args) {
  const FunctionDef* def = find_function(cx, name);
  if (!def) return {};
  FunctionDef copy = *def;  // the body may redefine it
  return call_function_def(cx, copy, args, SplitStyle::kCallArguments);
}

double bi_arg(Context& cx, const BuiltinArgs& a, std::string& out) {
  out += function_argument(cx, a.int1);
  return 0;
}

double bi_argtyp(Context& cx, const BuiltinArgs& a, std::string& out) {
  put_decimal(out, function_argument_kind(cx, a.int1));
  return 0;
}

// With argc 2, n = -1 becomes 2, -3 becomes 0 (the whole text) and -4 is out of range. The view
// points into cx.eval.args and does not outlive those arguments.
std::string_view function_argument(const Context& cx, long n) {
  const EvalState& e = cx.eval;
  if (!e.in_function) return {};
  if (n < 0) n += e.argc + 1;
  if (n < 0 || n > e.argc || static_cast<size_t>(n) >= e.args.size()) return {};
  return e.args[n];
}

int function_argument_kind(const Context& cx, long n) {
  const EvalState& e = cx.eval;
  if (!e.in_function) return 0;
  if (n < 0) n += e.argc + 1;
  if (n < 0 || n > e.argc || static_cast<size_t>(n) >= e.arg_kinds.size()) return 0;
  return static_cast<int>(e.arg_kinds[n]);
}
