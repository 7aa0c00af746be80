// State of decorations: decoration lists, line history, code buffer.
#pragma once

struct Context;

struct DecorState {
};
