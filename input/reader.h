// State of the input reader: pushback area, record buffer, line-feed count, ilineno.
#pragma once

struct Context;

struct InputState {
};
