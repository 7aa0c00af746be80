// The line loop: every input character is offered to the replacement
// definitions and the width conversion, then handed by its class to
// paragraph filling.  process_input wraps the loop for one input and holds
// the recovery point of the run.
#pragma once

struct Context;

// Processes the current input stream to its end.  An error reported while
// it runs abandons only the work in progress; reading goes on with the next
// character.  At the end, a last line without a line feed is written
// without a line end (unless `nn`).
void process_input(Context& cx);

// Reads and handles characters until read_char reports end of input.  Also
// run nested by run_text.
void line_loop(Context& cx);

