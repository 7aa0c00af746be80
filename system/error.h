// State of error reporting: error count, recovery depth.
#pragma once

struct Context;

struct ErrorState {
};
