// The program driver: the input files and names of the command line, the flags that tell
// what the run is doing, the main sequence and the single exit path.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

struct Context;

struct DriverState {
  DriverState();
  ~DriverState();

  // The input file of the command line being read (null: standard input).
  std::unique_ptr<Stream> input_file;
  // Name of the last input-file word of the command line, "(input)" if none.
  std::string last_input_name = "(input)";
  // The input-file words of the command line (what `o` may overwrite).
  std::vector<std::string> input_words;
  bool write_failed = false;      // a write error has been reported
  bool processing_started = false;  // an input has begun to be processed

  bool read_stdin = false;    // standard input is processed after the words
  bool processing = false;    // an input of the command line is being read
  bool end_of_input = false;  // every input has been processed
  bool command_line = false;  // a command word of the command line runs now
  int input_files_opened = 0;   // input files of the command line opened so far

  // The environment, read once at start.
  std::optional<std::string> kob, kobpath, tmp;
  std::string program_path;  // argv[0], for `kobprog`
  // The fast layers in front of the character path may be taken.  Off when
  // KOB_REFERENCE is set (to anything but "" or "0"): the run then takes the
  // character path alone, the reference every fast layer must match byte for
  // byte.  Read once at start (a context made with it false stays so); ask
  // fast_layers(cx), never the variable.
  bool fast = true;
};

// Start-up: program path, environment, break handling, standard streams
// and their terminal flags.
void start_up(Context& cx, std::string_view program_path);

// The whole run over the command-line words (without argv[0]); ends by
// throwing EndRun from end_run.
[[noreturn]] void main_sequence(Context& cx, const std::vector<std::string>& args);

// Runs start-up and the main sequence, catches the end of the run, flushes
// the streams and returns the exit status.  Used by main and the fuzz target.
int run_program(Context& cx, std::string_view program_path,
                const std::vector<std::string>& args);

// Whether a command-line word names an input file rather than a command.
bool is_file_name(std::string_view word);
