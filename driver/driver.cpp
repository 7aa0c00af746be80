// The program driver: start-up, the command-line words and input files in
// order, standard input last, the final end-of-file byte and end_run.
#include "driver/driver.h"

#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include "command/command_string.h"
#include "core/context.h"
#include "driver/help.h"
#include "files/file_state.h"
#include "files/include.h"
#include "driver/options.h"
#include "command/parameters.h"
#include "expr/evaluator.h"
#include "format/composer.h"
#include "input/line_loop.h"
#include "output/page.h"
#include "output/writer.h"
#include "sjis/sjis.h"
#include "platform/cleanup.h"
#include "system/console.h"
#include "system/error.h"
#include "system/pager.h"
#include "system/interrupt.h"
#include "platform/platform.h"
#include "platform/utf8.h"
#include "system/progress.h"

DriverState::DriverState() = default;
DriverState::~DriverState() = default;

namespace {

// Reads one input: the processing flag is set while it runs.
void process_one_input(Context& cx) {
  cx.drv.processing = true;
  cx.drv.processing_started = true;
  process_input(cx);
  poll_break(cx);
  show_progress(cx, true);
}

// An input file word: opened in the default mode and processed.
void process_input_file(Context& cx, const std::string& word) {
  // An input the output replaces is read under its backup's name, as it
  // will be called at the end; the file itself is untouched until then.
  std::string name = word;
  std::optional<FileIdentity> id;
  for (const OutputFile& f : cx.files.output_files) {
    if (!f.replaces_input) continue;
    if (!id) id = cx.sys.identity(word);
    if (id && *id == f.identity) name = f.backup;
  }
  if (cx.drv.input_files_opened > 0) {
    detach_input(cx);
    cx.drv.input_file.reset();
  }
  std::unique_ptr<Stream> file = cx.sys.open(word, OpenMode::kRead, cx.files.default_binary);
  if (!file) report_error(cx, "Can't open file: %s", name.c_str());
  ++cx.drv.input_files_opened;
  cx.drv.input_file = std::move(file);
  switch_input(cx, cx.drv.input_file.get(), name);
  process_one_input(cx);
}

// A command word of the command line.
void run_argument_command(Context& cx, std::string_view word) {
  while (!word.empty() && word.front() == '-') word.remove_prefix(1);
  if (!word.empty() && (word.front() == '?' || word.front() == '#')) {
    bool query = word.front() == '?';
    std::string result = eval_comma_list(cx, word.substr(1));
    if (query) {
      cx.drv.command_line = true;
      query_answer(cx, result);
      cx.drv.command_line = false;
    }
    return;
  }
  cx.drv.command_line = true;
  execute_word(cx, word);
  cx.drv.command_line = false;
}

}  // namespace

bool is_file_name(std::string_view w) {
  if (w.empty()) return false;
  unsigned char c = static_cast<unsigned char>(w[0]);
  if (c == '\\' || c == '/') return w.size() > 1;
  if (c == '.' || c >= 0x80 || is_alnum_byte(c)) return true;
  return std::string_view("$&#%'_^(){}~!").find(static_cast<char>(c)) != std::string_view::npos;
}

void start_up(Context& cx, std::string_view program_path) {
  cx.drv.program_path = std::string(program_path);
  cx.drv.kob = cx.sys.get_env("KOB");
  cx.drv.kobpath = cx.sys.get_env("KOBPATH");
  cx.drv.tmp = cx.sys.get_env("TMP");
  // The variable only turns the fast layers off: a caller that made the
  // context for the reference path (the fuzz target) keeps it so.
  std::optional<std::string> reference = cx.sys.get_env("KOB_REFERENCE");
  if (reference && !reference->empty() && *reference != "0") cx.drv.fast = false;
  // The UTF-8 platform's loop over plain characters is a fast layer too.
  if (cx.text_code != nullptr) cx.text_code->codec().use_fast_layers(cx.drv.fast);
  install_break_handling(cx);
  output_to_standard(cx);
  switch_input(cx, &cx.sys.std_in(), "(input)");
  cx.drv.last_input_name = "(input)";
  watch_writes(cx, cx.sys.std_out(), "(output)");
  cx.err.pager.remaining = screen_lines(cx);
}

void main_sequence(Context& cx, const std::vector<std::string>& args) {
  if (run_long_option(cx, args)) end_run(cx, 0);  // --help, --version
  if (cx.files.input_terminal && args.empty()) {
    show_help(cx);
    end_run(cx, 0);
  }
  // Line ends are made by the writer itself.
  set_stream_mode(cx.sys.std_out(), true);

  // Everything before the last lone "-" (and KOB with it) is ignored.
  size_t n = args.size();
  size_t j = 0;  // 1-based index of the last "-", 0 for none
  for (size_t k = 1; k <= n; ++k)
    if (args[k - 1] == "-") j = k;
  size_t i = j;  // 1-based index of the last input file after it
  for (size_t k = j + 1; k <= n; ++k)
    if (is_file_name(args[k - 1])) i = k;
  for (size_t k = j + 1; k <= n; ++k)
    if (is_file_name(args[k - 1])) cx.drv.input_words.push_back(args[k - 1]);
  if (i == j) {
    cx.drv.read_stdin = true;
  } else {
    cx.drv.read_stdin = false;
    cx.drv.last_input_name = args[i - 1];
    name_input(cx, args[i - 1]);
  }

  cx.fmt.pageno = 1;
  cx.page.apageno = 1;
  cx.page.lineno = 1;
  cx.page.ppflag = true;
  begin_line_prefix(cx);

  if (j == 0 && cx.drv.kob) run_command_string(cx, *cx.drv.kob);

  for (size_t k = j + 1; k <= n; ++k) {
    poll_break(cx);
    cx.drv.processing = false;
    cx.drv.end_of_input = false;
    const std::string& word = args[k - 1];
    if (is_file_name(word)) {
      process_input_file(cx, word);
    } else {
      run_argument_command(cx, word);
    }
  }
  cx.drv.processing = false;

  if (cx.drv.read_stdin) {
    if (cx.drv.input_files_opened > 0) cx.drv.input_file.reset();
    switch_input(cx, &cx.sys.std_in(), "(input)");
    if (!cx.files.input_terminal) redirect_console(cx);
    process_one_input(cx);
  }

  cx.drv.end_of_input = true;
  cx.page.end_of_input = true;
  if (cx.fmt.pgflag) complete_last_page(cx);
  write_final_eof(cx, cx.files.output_console || cx.files.output_device);
  end_run(cx, 0);
}

void end_run(Context& cx, int status) {
  if (status == 0 && cx.err.error != 0) status = 1;
  write_end_of_run_codes(cx);
  restore_break_state(cx);
  close_output_files(cx);
  throw EndRun{status};
}

namespace {

// Closes standard output's descriptor, so that an error only the close
// reports (a full disk over NFS) is seen too.  Memory streams have none.
int close_standard_output(Context& cx, int status) {
  Stream& out = cx.sys.std_out();
  if (out.fd() < 0 || out.closed()) return status;
  try {
    out.close();
  } catch (const EndRun& end) {
    status = end.status;
  } catch (const ReportedError&) {
    status = 2;
  }
  return status;
}

}  // namespace

int run_program(Context& cx, std::string_view program_path,
                const std::vector<std::string>& args) {
  int status = 0;
  try {
    try {
      start_up(cx, program_path);
      main_sequence(cx, args);
    } catch (const std::bad_alloc&) {
      fatal_error(cx, "Memory over");
    } catch (const std::length_error&) {
      // A text grown past what can be allocated.
      fatal_error(cx, "Memory over");
    } catch (const ReportedError&) {
      // A recovery point always catches these; none is left outside.
      cx.err.failed = true;
      end_run(cx, 2);
    }
  } catch (const EndRun& end) {
    status = end.status;
  } catch (const ReportedError&) {
    status = 2;
  }
  status = close_standard_output(cx, status);
  cx.sys.std_out().on_write_failure(nullptr);
  for (auto& f : cx.files.output_files) f.stream->on_write_failure(nullptr);
  flush_output_streams(cx);
  cx.sys.std_err().flush();
  // Temporary files whose owner did not remove them (none, normally).
  cleanup_remove_all();
  return status;
}
