// Kinsoku line breaking: the seven character lists and the break search.
#pragma once

struct Context;
struct FormatState;

// Puts the default contents of ktlist ... kplist into the format state.
void set_default_kinsoku_lists(FormatState& fmt);
