#include "expr/escapes.h"

#include "core/context.h"
#include "system/error.h"

namespace {

size_t checked(Context& cx, const EscapeResult& r) {
  if (!r.bad_code.empty())
    report_error(cx, "Invalid kanji code: \\x%.*s", static_cast<int>(r.bad_code.size()),
                 r.bad_code.data());
  return r.pos;
}

}  // namespace

EscapeRules escape_rules(const Context& cx) {
  EscapeRules rules;
  rules.nkflag = cx.fmt.nkflag != 0;
  rules.noeval = cx.eval.noeval;
  rules.nowarn = cx.fmt.nowarn != 0;
  return rules;
}

size_t decode_escape(Context& cx, std::string_view s, size_t pos, std::string& out) {
  return checked(cx, decode_escape(escape_rules(cx), s, pos, out));
}

size_t read_string(Context& cx, int term, std::string_view s, size_t pos, std::string& out) {
  return checked(cx, read_string(escape_rules(cx), term, s, pos, out));
}

void unquote_text(Context& cx, std::string_view text, std::string& out) {
  checked(cx, unquote_text(escape_rules(cx), text, out));
}
