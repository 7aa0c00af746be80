// State of statements and user functions: control_state, callee_name.
#pragma once

struct Context;

struct StmtState {
};
