#include "replace/definitions.h"

#include "driver/format_state.h"

void set_default_embedded_strings(FormatState&) {}
