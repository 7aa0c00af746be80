// The width conversion step of the line loop (commands cz and ch).
#pragma once

struct Context;

// The conversion step of the line loop for czvalue -3..3 (0 returns curc).
// Level 2 may read the next input character (and push it back) or push a
// split-off mark back with the literal-next flag set.
int convert_width(Context& cx, int curc);
