// The command "!": external commands through /bin/sh, blocks of the text
// fed to them or written to files, their output read back as input, and
// assignments to the environment.
#include "command/external.h"

#include <string>
#include <string_view>

#include "core/context.h"
#include "core/scoped.h"
#include "files/include.h"
#include "expr/text_conv.h"
#include "input/command_line.h"
#include "input/reader.h"
#include "sjis/sjis.h"
#include "system/console.h"
#include "system/error.h"
#include "system/interrupt.h"
#include "platform/platform.h"
#include "platform/utf8.h"
#include "system/text_code.h"

namespace {

// A name as one word of a shell command line: single quotes, with a quote
// inside written as '\''.  Temporary names contain a "$".
std::string shell_quote(std::string_view name) {
  std::string r = "'";
  for (char c : name) {
    if (c == '\'') {
      r += "'\\''";
    } else {
      r.push_back(c);
    }
  }
  r.push_back('\'');
  return r;
}

// A temporary file of the command: made by mkstemp in TMP and written
// through the descriptor that made it; removed when the command is done, on
// every path.
class TempFile {
 public:
  explicit TempFile(Context& cx) : cx_(cx) {}
  ~TempFile() { drop(); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  // Makes the file; "Can't create temporary file." when that fails.
  void make() {
    name_ = temporary_name(cx_, file_);
    if (name_.empty()) report_error(cx_, "Can't create temporary file.");
    watch_writes(cx_, *file_, name_);
  }
  // The stream that writes the file, until close.
  Stream& stream() { return *file_; }
  // Done with writing: the descriptor is closed (a write error is fatal),
  // the name stays.
  void close() {
    if (file_) file_->close();
    file_.reset();
  }
  // Takes over the other's file (it is then removed here, not there).
  void take(TempFile& other) {
    drop();
    name_ = std::move(other.name_);
    file_ = std::move(other.file_);
    other.name_.clear();
  }
  void drop() {
    file_.reset();
    if (!name_.empty()) cx_.sys.remove(name_);
    name_.clear();
  }
  const std::string& name() const { return name_; }

 private:
  Context& cx_;
  std::string name_;
  std::unique_ptr<Stream> file_;
};

// The output of a command form is captured unless it redirects it itself:
// a ">" after which no double quote follows.
bool captures(std::string_view s) {
  size_t gt = s.find('>');
  while (gt != std::string_view::npos) {
    if (s.find('"', gt + 1) == std::string_view::npos) return false;
    gt = s.find('>', gt + 1);
  }
  return true;
}

bool is_command_char(const Context& cx, unsigned char c) {
  return c == static_cast<unsigned char>(cx.fmt.mcmddot) ||
         (cx.fmt.cmddot != 0 && c == static_cast<unsigned char>(cx.fmt.cmddot));
}

// Reads the lines of the block up to its closing "}" command line and
// writes them, conversions expanded, to the stream; with no stream they are
// only skipped (nothing in them is evaluated).
void copy_block(Context& cx, Stream* to) {
  int nesting = 0;
  bool continued = false;  // the line continues a command line
  for (;;) {
    size_t n = read_line(cx);
    if (n == 0) break;
    std::string line(input_line(cx.in).substr(0, n));
    update_input_line(cx);
    std::string_view body(line);
    if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
    bool command = !continued && !body.empty() &&
                   is_command_char(cx, static_cast<unsigned char>(body.front()));
    if (command || continued) {
      std::string_view text = command ? body.substr(1) : body;
      size_t e = command_part_end(cx, text, continued);
      bool more = e < text.size() && text[e] == '\\';
      if (command) {
        std::string_view part = after_blanks(text.substr(0, e));
        if (!part.empty() && part.front() == '}') {
          if (nesting == 0) break;
          --nesting;
        }
        if (!more && !part.empty() && part.back() == '{') ++nesting;
      }
      continued = more;
    }
    if (to != nullptr) to->write(text_for_files(cx, evalf_alloc(cx, line)));
  }
}

// NAME=value or SET NAME=value: true when s is one (and it is done).
bool assign_environment(Context& cx, std::string_view s) {
  size_t word = 0;
  while (word < s.size() && !is_space_byte(static_cast<unsigned char>(s[word]))) ++word;
  std::string_view first = s.substr(0, word);
  std::string_view assignment;
  if (first.find('=') != std::string_view::npos) {
    assignment = s;
  } else if (first.size() == 3 && same_name(first, "SET") &&
             s.substr(word).find('=') != std::string_view::npos) {
    assignment = after_blanks(s.substr(word));
  } else {
    return false;
  }
  size_t eq = assignment.find('=');
  std::string name(assignment.substr(0, eq));
  for (char& c : name) c = static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
  cx.sys.set_env(name, assignment.substr(eq + 1));
  return true;
}

}  // namespace

namespace {

// What run_external has decided before the block is read.
struct ExternalCommand {
  std::string expanded;  // the text after "!", its conversions expanded
  std::string_view s;    // expanded without its leading white space
  size_t k = 0;          // ">" at the start of s: the file form
  size_t j = 0;          // "<" at the start of s (k = 0)
  bool capture = false;  // the command's output is read back as input
  std::string source;    // the file of the "<" form
  std::string command;   // the command line, empty when nothing is run
  std::unique_ptr<Stream> target;  // the file of the ">" form
};

// Steps 2 to 5.2: the form, the files and the command line.  Every failure
// is reported before any line of the block is read.
void prepare(Context& cx, std::string_view text, bool block, ExternalCommand& x,
             TempFile& block_file, TempFile& captured) {
  // 2. Conversions expanded.
  x.expanded = evalf_alloc(cx, text);
  std::string_view s = x.s = after_blanks(x.expanded);

  // 3. The form.
  size_t& k = x.k;
  size_t& j = x.j;
  while (k < s.size() && s[k] == '>') ++k;
  if (k == 0)
    while (j < s.size() && s[j] == '<') ++j;
  if (k > 0) {
    std::string name(after_blanks(s.substr(k)));
    x.target = cx.sys.open(name, k == 1 ? OpenMode::kWrite : OpenMode::kAppend, true);
    if (!x.target) report_error(cx, "Can't create file: %s", name.c_str());
    watch_writes(cx, *x.target, name);
  } else if (j > 0) {
    x.source = std::string(after_blanks(s.substr(j)));
  }

  // 4. Capture of the output.
  x.capture = k == 0 && captures(s);

  if (block) {
    // 5. The block goes to the target, or to a temporary file for the command.
    if (k == 0) {
      block_file.make();
      if (x.capture && !s.empty()) {
        captured.make();
        captured.close();  // the command's output is written there by name
      }
    }
    if (x.capture && s.empty()) {
      captured.take(block_file);
    } else if (x.capture) {
      x.command = std::string(s) + " <" + shell_quote(block_file.name()) + " >" +
                  shell_quote(captured.name());
    } else if (k == 0) {
      x.command = std::string(s) + " <" + shell_quote(block_file.name());
    }
  } else if (x.capture) {
    // 6. Without a block.
    if (!s.empty() && j == 0) {
      captured.make();
      captured.close();
      x.command = std::string(s) + " >" + shell_quote(captured.name());
    }
  } else if (k == 0) {
    x.command =
        j > 0 ? "cat " + std::string(after_blanks(s.substr(s.find('<') + 1))) : std::string(s);
  }
}

}  // namespace

void run_external(Context& cx, std::string_view text) {
  // 1. A "{" at the very end asks for the block of following lines.
  text = after_blanks(text);
  bool block = !text.empty() && text.back() == '{';
  if (block) text.remove_suffix(1);

  ExternalCommand x;
  TempFile block_file(cx), captured(cx);
  try {
    prepare(cx, text, block, x, block_file, captured);
  } catch (const ReportedError&) {
    // The rest of the command is abandoned, its block included: the lines
    // up to the closing one are neither formatted nor run.
    if (block) copy_block(cx, nullptr);
    throw;
  }
  if (block) {
    TempFile& temp = x.capture && x.s.empty() ? captured : block_file;
    copy_block(cx, x.k > 0 ? x.target.get() : &temp.stream());
    if (x.k > 0) x.target->close();
    temp.close();
    x.target.reset();
  }

  // 7. The file form is done once its file is written.
  int status = 0;
  if (x.k == 0) {
    bool capture = x.capture;
    if (assign_environment(cx, x.s)) {
      x.command.clear();
      capture = false;
    }
    if (!x.command.empty()) {
      flush_output_streams(cx);
      status = cx.sys.run_command(x.command);
      // The interrupt key pressed while the command ran ends the run now
      // that it has ended; the temporary files go with the unwinding.
      poll_break(cx);
    }
    if (capture && x.j > 0) {
      include_file(cx, x.source, true);
    } else if (capture && !captured.name().empty() && cx.sys.exists(captured.name())) {
      // Read back by its own name: a link put in its place is not followed.
      ScopedValue reading(cx.err.progress.capture, true);
      include_file(cx, captured.name(), true, true);
    }
  }
  // 8. The exit status.
  cx.eval.ret = std::to_string(status);
}
