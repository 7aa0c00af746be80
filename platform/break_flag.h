// The break flag: the one global of the program, set by the SIGINT handler
// (which gets no arguments) and read at the safe points.  The platform sets
// it; system/interrupt.h turns it into "USER ABORT".
#pragma once

#include <csignal>

extern volatile std::sig_atomic_t g_break_flag;

// What the handler does; tests call it to simulate the key.
void request_break();
