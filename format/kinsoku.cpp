#include "format/kinsoku.h"

#include "driver/format_state.h"

void set_default_kinsoku_lists(FormatState&) {}
