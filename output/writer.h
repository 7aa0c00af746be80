// State of the output writer: kanji modes, pending lead byte, byte count.
#pragma once

struct Context;

struct WriterState {
};
