// State of pagination: page flags, range state, pwidth.
#pragma once

struct Context;

struct PageState {
};
