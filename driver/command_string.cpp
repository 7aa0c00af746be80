#include "driver/command_string.h"

#include "driver/context.h"

void run_command_string(Context&, std::string_view) {}
void execute_word(Context&, std::string_view) {}
size_t word_end(Context&, std::string_view text, size_t pos) {
  while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t') ++pos;
  return pos;
}
void push_mode(Context&, int) {}
void pop_mode(Context&, int) {}
void count_mode_line(Context&) {}
void eval_into_ret(Context&, int, std::string_view) {}
