// State of paragraph filling: leading-blank phase, justify-before flag.
#pragma once

struct Context;

struct FillState {
};
