// State of the output line composer: line buffer, column table, stretch marks, xpos.
#pragma once

struct Context;

struct OutputLine {
};
