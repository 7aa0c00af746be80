#include "input/command_line.h"

#include "command/command_string.h"
#include "core/context.h"
#include "format/composer.h"
#include "format/fill.h"
#include "input/reader.h"
#include "sjis/sjis.h"

size_t command_part_end(Context& cx, std::string_view text, bool continued) {
  size_t p = skip_blanks(text, 0);
  // A comment line: nothing, ";", or "*" on the first physical line.
  if (p >= text.size() || text[p] == ';' || (text[p] == '*' && !continued)) return 0;
  size_t word_start = p, last_end = p;
  bool at_comment = false;
  while (p < text.size()) {
    if (text[p] == ';') {
      at_comment = true;
      break;
    }
    word_start = p;
    size_t e = word_end(cx, text, p);
    if (e <= p) e = p + 1;  // never stall on a byte the word rule refuses
    if (e > text.size()) e = text.size();
    last_end = e;
    p = skip_blanks(text, e);
  }
  // White space inside a quoted or escaped stretch at the word's end.
  size_t end = trim_right(text, word_start, last_end);
  if (!at_comment && end > word_start && text[end - 1] == '\\') return end - 1;
  return end;
}

std::string read_command_line(Context& cx) {
  std::string command;
  command.reserve(512);
  bool continued = false;
  for (;;) {
    size_t n = read_line(cx);
    if (n == 0) break;
    std::string_view line = input_line(cx.in).substr(0, n);
    size_t lead = skip_blanks(line, 0);
    size_t base = command.size();
    command.append(line.substr(lead));
    size_t e = base + command_part_end(cx, std::string_view(command).substr(base), continued);
    if (e < command.size() && command[e] == '\\') {
      command.resize(e);
      continued = true;
      continue;
    }
    command.resize(e);
    break;
  }
  return command;
}

void execute_command_line(Context& cx, bool at_line_start) {
  std::string command = read_command_line(cx);
  run_command_string(cx, command);
  update_input_line(cx);
  if (!at_line_start || !line_is_blank(cx)) return;
  if (!command.empty()) {
    paragraph_start(cx);
    return;
  }
  // A run of empty command lines starts only one paragraph.
  int next = read_char(cx);
  unread_char(cx, next);
  if (next != -1 && next != cx.fmt.mcmddot && next != cx.fmt.cmddot) paragraph_start(cx);
}
