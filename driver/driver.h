// State of streams and names of the run, processing/include/command-line flags, mode stack.
#pragma once

struct Context;

struct DriverState {
};
