#include "files/include.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "core/context.h"
#include "command/parameters.h"
#include "files/file_state.h"
#include "files/style_dir.h"
#include "input/line_loop.h"
#include "input/reader.h"
#include "replace/definitions.h"
#include "sjis/sjis.h"
#include "system/console.h"
#include "system/error.h"
#include "platform/platform.h"
#include "system/progress.h"

namespace {

bool is_separator(unsigned char b) { return b == '\\' || b == '/'; }

// Byte index of the "." that starts the extension, or npos.  A "." with a
// directory separator anywhere after it belongs to a directory name; the
// trail byte of a double-byte character is no separator.
size_t extension_dot(std::string_view name) {
  size_t dot = std::string_view::npos;
  size_t p = 0;
  while (p < name.size()) {
    SjChar ch = sj_char_at(name, p, false);
    if (ch.len == 1) {
      if (ch.code == '.') dot = p;
      if (is_separator(static_cast<unsigned char>(ch.code))) dot = std::string_view::npos;
    }
    p += ch.len;
  }
  return dot;
}

bool has_extension(std::string_view name) { return extension_dot(name) != std::string_view::npos; }

// What include_file saves of the including input and puts back on every
// exit.
class SaveInput {
 public:
  explicit SaveInput(Context& cx)
      : cx_(cx),
        name_(cx.files.input_name),
        input_(cx.files.input),
        terminal_(cx.files.input_terminal),
        ilineno_(cx.in.ilineno),
        lfcount_(cx.in.lfcount),
        depth_(cx.files.include_depth),
        limited_(cx.in.limited) {}
  ~SaveInput() {
    cx_.files.input_name = std::move(name_);
    cx_.files.input = input_;
    cx_.files.input_terminal = terminal_;
    cx_.in.ilineno = ilineno_;
    cx_.in.lfcount = lfcount_;
    cx_.files.include_depth = depth_;
    cx_.in.limited = limited_;
  }
  SaveInput(const SaveInput&) = delete;
  SaveInput& operator=(const SaveInput&) = delete;

 private:
  Context& cx_;
  std::string name_;
  Stream* input_;
  bool terminal_;
  long ilineno_;
  long lfcount_;
  int depth_;
  bool limited_;
};

// A file of the run's own (own: exact as well) is opened by its name alone
// and never through a symbolic link.
std::unique_ptr<Stream> open_include(Context& cx, const std::string& name, bool exact, bool own) {
  const bool binary = cx.files.default_binary;
  std::unique_ptr<Stream> file;
  if (cx.files.include_depth < kIncludeDepthLimit)
    file = cx.sys.open(name, own ? OpenMode::kReadOwn : OpenMode::kRead, binary);
  if (!file && !exact && cx.drv.kobpath && !has_path(name) &&
      cx.files.include_depth < kIncludeDepthLimit) {
    file = cx.sys.open(join_directory(*cx.drv.kobpath, name), OpenMode::kRead, binary);
  }
  if (!file && !exact && !has_path(name) && cx.files.include_depth < kIncludeDepthLimit)
    file = open_style(cx, name, binary);  // the style library installed with the program
  // Beyond the nesting limit every include fails, which ends include cycles.
  if (!file) report_error(cx, "Can't open file: %s", name.c_str());
  return file;
}

// The body of include_file inside its recovery point.
void process_include(Context& cx, std::string_view name, bool exact, bool own) {
  if (!cx.drv.processing) {
    // From the command line or KOB: command lines of the file must work.
    set_default_mode(cx, false);
    run_embedded_string(cx, true);
  }
  std::string fname(name);
  if (!exact && !has_extension(fname)) fname = change_extension("KOB", fname);

  std::unique_ptr<Stream> file = open_include(cx, fname, exact, own);

  PendingAside aside(cx.in, PendingAside::Kind::kInclude);
  ++cx.files.include_depth;
  cx.in.limited = false;
  switch_input(cx, file.get(), fname);
  process_input(cx);
  show_progress(cx, true);
}

}  // namespace

void include_file(Context& cx, std::string_view name, bool exact, bool own) {
  {
    SaveInput keep(cx);
    try {
      process_include(cx, name, exact || own, own);
    } catch (const ReportedError&) {
      // The rest of the included file is abandoned.
    }
  }
  if (cx.files.include_depth == 0) {
    set_default_mode(cx, cx.fmt.bflag != 0);
    if (!cx.fmt.eflag) run_embedded_string(cx, false);
  }
}

// --- the output file ---------------------------------------------------------

namespace {

// The input of the run that a file would overwrite, found by identity
// (device and inode), so that "./a.txt", "sub/../a.txt", ".\a.txt", a hard
// link or a symbolic link all count as a.txt.
struct Overwritten {
  bool found = false;
  std::string word;  // the input's own name (its backup is named after it)
  FileIdentity identity;
};

Overwritten input_overwritten(Context& cx, std::string_view output) {
  Overwritten o;
  std::optional<FileIdentity> out = cx.sys.identity(output);
  if (!out) return o;
  const DriverState& d = cx.drv;
  // The last input first: it is the one the plain `o` means.
  std::vector<const std::string*> words;
  if (d.last_input_name != "(input)") words.push_back(&d.last_input_name);
  for (const std::string& w : d.input_words) words.push_back(&w);
  for (const std::string* w : words) {
    std::optional<FileIdentity> in = cx.sys.identity(*w);
    if (in && *in == *out) return Overwritten{true, *w, *in};
  }
  // Standard input redirected from the file itself.
  if (d.read_stdin) {
    std::optional<FileIdentity> in = cx.sys.stdin_identity();
    if (in && *in == *out) return Overwritten{true, std::string(output), *in};
  }
  return o;
}

// Sends the output to the file replacing an input: the text goes to a
// temporary file beside it, which takes the input's place at the end.
void open_replacement(Context& cx, const Overwritten& target) {
  FileState& d = cx.files;
  d.output_name = target.word;
  for (OutputFile& f : d.output_files) {
    if (f.replaces_input && f.identity == target.identity) {
      // Already writing in place of this input: the output goes on there.
      d.output = f.stream.get();
      take_output_flags(cx);
      return;
    }
  }
  std::string backup = change_extension("BAK", target.word);
  FileInfo info;
  if (cx.sys.stat(backup, info) && info.is_directory)
    report_error(cx, "Can't create .BAK file: %s", backup.c_str());
  std::string temp;
  std::unique_ptr<Stream> file = cx.sys.open_replacement(target.word, temp);
  if (!file) report_error(cx, "Can't create file: %s", d.output_name.c_str());
  watch_writes(cx, *file, d.output_name);
  d.output = file.get();
  d.output_files.push_back(
      OutputFile{std::move(file), d.output_name, true, target.identity, temp, backup});
  take_output_flags(cx);
}

}  // namespace

void set_output(Context& cx, std::string_view name) {
  const DriverState& d = cx.drv;
  FileState& o = cx.files;
  Stream* kept = o.output != nullptr ? o.output : &cx.sys.std_out();
  const bool stdin_run = d.last_input_name == "(input)";

  if (cx.cmd.extension_flag) {
    if (stdin_run) return;
    o.output_name = change_extension(name, d.last_input_name);
  } else if (!cx.fmt.oflag) {
    o.output_name = std::string(name);
  }
  if (same_name(o.output_name, d.last_input_name)) cx.fmt.oflag = 1;
  Overwritten target;
  if (cx.fmt.oflag) {
    target = input_overwritten(cx, d.last_input_name);
  } else {
    target = input_overwritten(cx, o.output_name);
    if (target.found && target.word == d.last_input_name) cx.fmt.oflag = 1;
  }
  kept->flush();

  if ((cx.cmd.extension_flag || cx.fmt.oflag) && !file_exists(cx, d.last_input_name))
    report_error(cx, "Can't open file: %s", d.last_input_name.c_str());

  if (target.found) {
    open_replacement(cx, target);
    return;
  }
  std::unique_ptr<Stream> file = cx.sys.open(o.output_name, OpenMode::kWrite, true);
  if (!file) report_error(cx, "Can't create file: %s", o.output_name.c_str());
  watch_writes(cx, *file, o.output_name);
  o.output = file.get();
  o.output_files.push_back(OutputFile{std::move(file), o.output_name, false, {}, {}, {}});
  take_output_flags(cx);
}

void close_output_files(Context& cx) {
  FileState& d = cx.files;
  cx.sys.std_out().flush();
  // A failure here reports the fatal write error, whose end of the run
  // comes back here with the run failed.
  for (OutputFile& f : d.output_files) f.stream->close();
  for (OutputFile& f : d.output_files) {
    if (!f.replaces_input) continue;
    f.replaces_input = false;
    if (cx.err.failed) {
      cx.sys.discard_replacement(f.temp);
    } else if (!cx.sys.commit_replacement(f.temp, f.name, f.backup)) {
      fatal_error(cx, "Can't create .BAK file: %s", f.backup.c_str());
    }
  }
}

void output_command(Context& cx, std::string_view param) {
  if (switch_parameter(cx, param, cx.fmt.oflag)) {
    size_t q = skip_blanks(param, 0);
    if (param.substr(q).starts_with("??")) {
      query_answer(cx, "");
      return;
    }
    cx.fmt.oflag = 0;
    cx.cmd.extension_flag = !param.empty() && param[0] == '.';
    if (param.empty() || (param[0] != '.' && param[0] != '=')) invalid_parameter(cx);
    set_output(cx, param.substr(1));
    return;
  }
  size_t q = skip_blanks(param, 0);
  if (q < param.size() && param[q] == '?') return;
  if (cx.fmt.oflag) {
    if (cx.drv.last_input_name == "(input)") {
      cx.fmt.oflag = 0;
      return;
    }
    set_output(cx, "");
  } else {
    cx.files.output = &cx.sys.std_out();
    take_output_flags(cx);
  }
}

// --- file names ------------------------------------------------------------

std::string change_extension(std::string_view ext, std::string_view name) {
  size_t dot = extension_dot(name);
  std::string out(name.substr(0, dot));
  out += '.';
  if (!ext.empty() && ext[0] == '.') ext.remove_prefix(1);
  out += ext;
  return out;
}

bool has_path(std::string_view name) {
  if (name.empty()) return false;
  unsigned char c = static_cast<unsigned char>(name[0]);
  return c == '.' || is_separator(c) || (name.size() > 1 && name[1] == ':');
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (ascii_lower(static_cast<unsigned char>(a[k])) != ascii_lower(static_cast<unsigned char>(b[k])))
      return false;
  }
  return true;
}

bool file_exists(Context& cx, std::string_view name) { return cx.sys.exists(name); }
