// State of replacement definitions: buckets, symbol list, type lists.
#pragma once

struct Context;

struct ReplState {
};

struct FormatState;

// Puts the default on and off strings of the embedded command symbols into
// the format state.
void set_default_embedded_strings(FormatState& fmt);
