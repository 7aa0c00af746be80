// The run context: all state of one run of the formatter, one member per
// module that owns it.  Every operation takes it first as `cx`; a fresh
// Context is a fresh run (tests and the fuzz target rely on that).
#pragma once

#include "builtins/file_builtins.h"
#include "command/command_string.h"
#include "driver/driver.h"
#include "command/format_state.h"
#include "expr/eval.h"
#include "files/file_state.h"
#include "format/composer.h"
#include "format/fill.h"
#include "format/phrase_break.h"
#include "input/line_loop.h"
#include "input/reader.h"
#include "output/page.h"
#include "output/writer.h"
#include "replace/decor.h"
#include "replace/definitions.h"
#include "sjis/width.h"
#include "stmt/stmt.h"
#include "system/error.h"
#include "builtins/machine.h"
#include "platform/platform.h"

class Utf8Platform;

struct Context {
  explicit Context(Platform& platform) : sys(platform) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  FormatState fmt;    // every setting of the command table
  DriverState drv;    // input files and names of the command line, flags
  FileState files;    // current input and output streams, include nesting, files of `o`
  CommandState cmd;   // mode stack, word being executed, output file of `o`
  InputState in;      // pushback area, line-feed count, ilineno
  LoopState loop;     // the line loop's curc, prevc, prev2c, start-of-line flags
  OutputLine line;    // the one output line being composed
  FillState fill;     // leading-blank phase and justification of filling
  PhraseState phrase; // the phrase breaker's plan for the lines after
  WriterState out;    // kanji modes, pending lead byte, byte count
  PageState page;     // page flags, ranges, header and footer state
  ReplState repl;     // replacement definitions, type lists
  DecorState decor;   // decoration lists, line history, code buffer
  EvalState eval;     // evaluation state, variables, ret
  WidthState width;   // full-width forms of the half-width bytes (hz)
  StmtState stmt;     // user functions, control_state
  ErrorState err;     // error count, recovery depth, pager and progress
  BuiltinState builtins;  // side file of input, random generator
  MachineState machine;   // emulated real-mode memory and ports
  Platform& sys;      // the outside world: POSIX, or in-memory for tests
  // The UTF-8 platform main put around the outside world, which decides the
  // code of texts for people and files; null without one.
  Utf8Platform* text_code = nullptr;
};

// Whether a fast layer may stand in for the character path in this run; each
// fast layer asks this first and, when it is false, leaves everything to the
// character path (the reference run of KOB_REFERENCE).
inline bool fast_layers(const Context& cx) { return cx.drv.fast; }
