// State of statements and user functions: control_state, callee_name.
#pragma once

#include <string_view>

struct Context;

struct StmtState {
  int control_state = 0;  // pending break/continue/return; -1 after an error in a text
};

// Runs a command-string word that begins with a statement keyword or the
// name of a user-defined function; false when the text is neither.
bool run_command_word(Context& cx, std::string_view text);

// Adds, replaces or removes a user-defined function (the text after "##").
void define_function(Context& cx, std::string_view text);
