#include "driver/commands.h"

#include "driver/context.h"

std::span<const CommandEntry> command_table() { return {}; }
int dispatch_command(Context&, std::string_view) { return 0; }
