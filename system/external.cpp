// The command "!": external commands through /bin/sh, blocks of the text
// fed to them or written to files, their output read back as input, and
// assignments to the environment.
#include <string>
#include <string_view>

#include "driver/context.h"
#include "driver/driver.h"
#include "driver/include.h"
#include "expr/text_conv.h"
#include "input/command_line.h"
#include "input/reader.h"
#include "sjis/sjis.h"
#include "system/console.h"
#include "system/error.h"
#include "system/platform.h"
#include "system/utf8.h"

namespace {

bool is_white(char c) { return is_space_byte(static_cast<unsigned char>(c)); }

std::string_view skip_white(std::string_view s) {
  while (!s.empty() && is_white(s.front())) s.remove_prefix(1);
  return s;
}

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

// Removes a temporary file when the command is done, on every path.
class TempFile {
 public:
  explicit TempFile(Context& cx) : cx_(cx) {}
  ~TempFile() { drop(); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  void make() {
    name_ = temporary_name(cx_);
    if (name_.empty()) report_error(cx_, "Can't create temporary file.");
  }
  void adopt(const std::string& name) { name_ = name; }
  void drop() {
    if (!name_.empty()) cx_.sys.remove(name_);
    name_.clear();
  }
  void release() { name_.clear(); }
  const std::string& name() const { return name_; }

 private:
  Context& cx_;
  std::string name_;
};

// Restores the capture flag after the captured output has been read.
class CaptureGuard {
 public:
  explicit CaptureGuard(Context& cx) : cx_(cx), saved_(cx.err.progress.capture) {
    cx.err.progress.capture = true;
  }
  ~CaptureGuard() { cx_.err.progress.capture = saved_; }
  CaptureGuard(const CaptureGuard&) = delete;
  CaptureGuard& operator=(const CaptureGuard&) = delete;

 private:
  Context& cx_;
  bool saved_;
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
// writes them, conversions expanded, to the stream.
void copy_block(Context& cx, Stream& to) {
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
        std::string_view part = skip_white(text.substr(0, e));
        if (!part.empty() && part.front() == '}') {
          if (nesting == 0) break;
          --nesting;
        }
        if (!more && !part.empty() && part.back() == '{') ++nesting;
      }
      continued = more;
    }
    to.write(text_for_files(cx, evalf_alloc(cx, line)));
  }
}

// NAME=value or SET NAME=value: true when s is one (and it is done).
bool assign_environment(Context& cx, std::string_view s) {
  size_t word = 0;
  while (word < s.size() && !is_white(s[word])) ++word;
  std::string_view first = s.substr(0, word);
  std::string_view assignment;
  if (first.find('=') != std::string_view::npos) {
    assignment = s;
  } else if (first.size() == 3 && same_name(first, "SET") &&
             s.substr(word).find('=') != std::string_view::npos) {
    assignment = skip_white(s.substr(word));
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

void run_external(Context& cx, std::string_view text) {
  // 1. A "{" at the very end asks for the block of following lines.
  text = skip_white(text);
  bool block = !text.empty() && text.back() == '{';
  if (block) text.remove_suffix(1);

  // 2. Conversions expanded.
  std::string expanded = evalf_alloc(cx, text);
  std::string_view s = skip_white(expanded);

  // 3. The form.
  size_t k = 0, j = 0;
  while (k < s.size() && s[k] == '>') ++k;
  if (k == 0)
    while (j < s.size() && s[j] == '<') ++j;
  std::unique_ptr<Stream> target;
  std::string source;
  if (k > 0) {
    std::string name(skip_white(s.substr(k)));
    target = cx.sys.open(name, k == 1 ? OpenMode::kWrite : OpenMode::kAppend, true);
    if (!target) report_error(cx, "Can't create file: %s", name.c_str());
  } else if (j > 0) {
    source = std::string(skip_white(s.substr(j)));
  }

  // 4. Capture of the output.
  bool capture = k == 0 && captures(s);

  TempFile block_file(cx), captured(cx);
  std::string command;
  if (block) {
    // 5. The block goes to the target, or to a temporary file for the command.
    std::unique_ptr<Stream> temp;
    Stream* to = target.get();
    if (k == 0) {
      block_file.make();
      temp = cx.sys.open(block_file.name(), OpenMode::kWrite, true);
      if (!temp) report_error(cx, "Can't create temporary file.");
      to = temp.get();
      if (capture && !s.empty()) captured.make();
    }
    if (capture && s.empty()) {
      captured.adopt(block_file.name());
      block_file.release();
    } else if (capture) {
      command = std::string(s) + " <" + shell_quote(block_file.name()) + " >" +
                shell_quote(captured.name());
    } else if (k == 0) {
      command = std::string(s) + " <" + shell_quote(block_file.name());
    }
    copy_block(cx, *to);
    to->flush();
    temp.reset();
  } else if (capture) {
    // 6. Without a block.
    if (!s.empty() && j == 0) {
      captured.make();
      command = std::string(s) + " >" + shell_quote(captured.name());
    }
  } else if (k == 0) {
    command = j > 0 ? "cat " + std::string(skip_white(s.substr(s.find('<') + 1)))
                    : std::string(s);
  }

  // 7. The file form is done once its file is written.
  int status = 0;
  if (k == 0) {
    if (assign_environment(cx, s)) {
      command.clear();
      capture = false;
    }
    if (!command.empty()) {
      flush_output_streams(cx);
      status = cx.sys.run_command(command);
    }
    if (capture && j > 0) {
      include_file(cx, source, true);
    } else if (capture && !captured.name().empty() && cx.sys.exists(captured.name())) {
      CaptureGuard reading(cx);
      include_file(cx, captured.name(), true);
    }
  }
  // 8. The exit status.
  cx.eval.ret = std::to_string(status);
}
