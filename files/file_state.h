// The state of files/: the current input stream with its name and the
// nesting of include files, the output stream with the files of `o`.  Only
// files/ writes it; the run entry and the others ask the operations below.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

struct Context;

// A file the output of `o` went to.
struct OutputFile {
  std::unique_ptr<Stream> stream;
  std::string name;  // the name write errors give
  // The file replaces an input of the run: the text goes to the temporary
  // file `temp` beside it, and only the successful end of the run moves the
  // input to `backup` and the text to the input's name.
  bool replaces_input = false;
  FileIdentity identity;  // of the input replaced
  std::string temp, backup;
};

struct FileState {
  FileState();
  ~FileState();

  // The stream the line loop reads, and the name errors and the progress
  // line show.  Include files replace both for their duration.
  Stream* input = nullptr;
  std::string input_name = "(input)";
  // The current input stream is a terminal.
  bool input_terminal = false;
  int include_depth = 0;  // include files open now; errors do not end the run then
  bool default_binary = false;  // files opened later are opened in binary mode

  // The stream the writer writes, and its name.  Files opened by `o` are
  // kept in output_files until the end of the run.
  Stream* output = nullptr;
  std::string output_name = "(output)";
  std::vector<OutputFile> output_files;
  // The output stream is the console screen, or another character device.
  bool output_console = false;
  bool output_device = false;
};

// The line loop reads `stream` from now on, shown as `name`; the terminal
// flag follows the stream.
void switch_input(Context& cx, Stream* stream, std::string name);

// Only the name of the input changes (the last input file of the command
// line names the run before it is opened).
void name_input(Context& cx, std::string name);

// The input points at standard input again while the stream it read is
// closed; its name and terminal flag stay until the next switch_input.
void detach_input(Context& cx);

// The input counts as no terminal from now on: the help screen is paged even
// when the keyboard is the input.
void treat_input_as_file(Context& cx);

// Input terminal flag = whether the current input stream is a terminal.
void take_input_flags(Context& cx);

// Keeps reading the text from the redirected standard input while the
// keyboard serves the pager and the keyboard built-ins.  With no console to
// open the run goes on without a keyboard; a failed redirection is fatal.
void redirect_console(Context& cx);

// The mode in which files opened later are opened.
void set_default_mode(Context& cx, bool binary);

// The writer writes standard output, shown as "(output)"; the device flags
// follow it.
void output_to_standard(Context& cx);

// Device flags of the output stream: not a character device clears both;
// the screen sets the console flag; any other device the device flag.
void take_output_flags(Context& cx);
