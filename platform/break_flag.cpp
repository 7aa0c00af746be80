#include "platform/break_flag.h"

volatile std::sig_atomic_t g_break_flag = 0;

void request_break() { g_break_flag = 1; }
