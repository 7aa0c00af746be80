// State of statements and user functions: control_state, callee_name.
#pragma once

struct Context;

struct StmtState {
  int control_state = 0;  // pending break/continue/return; -1 after an error in a text
};
