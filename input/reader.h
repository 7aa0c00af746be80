// The input reader: every input character reaches the formatter through
// read_char.  In front of the input stream lies a pushback area of 4096
// bytes; text pushed back there (replacements, look-ahead given back, texts
// run as input) is read before the stream goes on.  The reader also keeps the
// input line number, records look-ahead in the input line buffer, reads whole
// lines, and runs texts through the line loop as if they were input.
//
// The current and previous characters of the line loop live in LoopState
// (input/line_loop.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/composer.h"

struct Context;
class Stream;

inline constexpr size_t kPushbackSize = 4096;   // bytes of the pushback area
inline constexpr size_t kInputLineSize = 2050;  // bytes of the input line buffer
inline constexpr size_t kReadLineMax = 2046;    // bytes read_line may hold before a character
inline constexpr size_t kReadAheadMax = 2048;   // bytes of read-ahead that are fatal
// Nesting of texts run as input (replacements inside replacements, statement
// bodies, text()); deeper nesting is the fatal "Source buffer over".
inline constexpr int kMaxTextDepth = 200;

// Option bits of read_ahead.
inline constexpr unsigned kAheadPastLineEnds = 1;  // read on past line feeds up to the limit
inline constexpr unsigned kAheadToLineEnd = 2;     // read on past the limit to the line end

// The line loop's run layer: byte classes of the first bytes of characters,
// derived from the replacement keys in force and rebuilt when they change.
struct RunTable {
  RunClasses classes{};
  // What they were built from, as run_table_key gives it; 0: not built.
  uint64_t key = 0;
};

// The key of the run table for the replacement switch and the generation of
// the definitions: one comparison tells whether the table is current.
inline uint64_t run_table_key(bool rflag, uint64_t defs_generation) {
  return (defs_generation << 1 | static_cast<uint64_t>(rflag)) + 1;
}

struct InputState {
  // Pending text runs from pbpos to the end of the area; empty when
  // pbpos == kPushbackSize.  Pushing back moves pbpos down.
  std::array<unsigned char, kPushbackSize> pushback{};
  size_t pbpos = kPushbackSize;  // bytes: read position in the pushback area

  // Whole lines (read_line), read-ahead (read_ahead) and recorded characters
  // (record_char); NUL-terminated after read_line and read_ahead.
  std::array<unsigned char, kInputLineSize> linebuf{};
  size_t recpos = 0;       // bytes stored in linebuf
  bool recording = false;  // record_char has started a recording

  bool limited = false;     // end of input when the pushback area is empty (run_text)
  // The stream whose end (or control-Z) has been read: it reads as ended
  // from then on.  Cleared by process_input.
  const Stream* ended_stream = nullptr;
  long lfcount = 0;         // line feeds read from the stream since process_input
  long ilineno = 1;         // input line number for messages (system variable)
  int text_depth = 0;       // texts run as input, nested

  // Pending text set aside by the texts run as input and the included
  // files, innermost last.  `of_file` marks the pending text of an input
  // file itself (set aside by a text run straight from the file): `read`
  // takes its characters from there.  An include is a boundary: beyond it
  // lies the input of another file.
  struct SetAside {
    std::string text;
    bool of_file = false;
    bool include = false;
  };
  std::vector<SetAside> asides;

  // Set by the escape symbol and by a width conversion that split a
  // character: the next character bypasses the replacement definitions.
  bool literal_next = false;

  RunTable run_table;  // the run layer's byte classes (line_loop.cpp)
};

// Next character code: one byte, or lead*256+trail for a double-byte
// character (nkflag off); -1 at end of input.  A control-Z from the stream
// ends the input unless bflag is on.
int read_char(Context& cx);

// For the run layer: the bytes read_char reads next, as they stand in one
// buffer: the pending pushed-back text, or when none is pending the bytes the
// input stream has buffered (none when the input is limited or has ended).
// A character whose bytes are cut at the end of the view is not in it.
std::string_view buffered_input(Context& cx);
// Takes n bytes of the view buffered_input gave, as read_char would have
// taken them (none of them a line feed or control-Z).
void take_buffered_input(Context& cx, size_t n);
// The bytes read_char reads once the pending pushed-back text is used up, as
// the input stream has buffered them (none when the input is limited or has
// ended): with pending_text, a look further ahead without reading.  A lead
// byte that ends the pending text is read alone.
std::string_view buffered_stream_input(Context& cx);

// Pushes the character back so that it is read next; -1 does nothing.
// Raises the fatal "Source buffer over" when the area is full.
void unread_char(Context& cx, int c);

// Pushes the bytes back in front of the pending text; fatal "Source buffer
// over" when they do not fit.  Polls the interrupt key.
void unread_text(Context& cx, std::string_view text);

// read_char, also appending the character's bytes to the input line buffer
// (a recording starts at the buffer start).  Fatal "Input buffer over" when
// the buffer is full.
int record_char(Context& cx);

// Pushes back everything recorded by record_char and ends the recording.
void unread_record(Context& cx);

// Reads the rest of the current line, line feed included, into the input
// line buffer (NUL-terminated); returns its byte count.  Fatal "Input buffer
// over" for a line longer than 2046 bytes.
size_t read_line(Context& cx);

// Reads at least `limit` bytes ahead into the input line buffer (see the
// option bits), then any following run of blanks and the character after
// it; returns the byte count.  Fatal "Input buffer over" at 2048 bytes.
size_t read_ahead(Context& cx, size_t limit, unsigned options);

// Gives back the bytes of the input line buffer from `pos` to the end of what
// read_ahead or read_line stored.
void unread_from(Context& cx, size_t pos);

// Settles the read-ahead before anything is evaluated or run on account of
// it: the first `used` bytes are consumed and returned, the rest goes back in
// front of the input.  So an evaluation sees the input as it stands after
// what it was made of, what it pushes back comes before that, and an
// expansion pushed afterwards comes before both.
std::string take_ahead(Context& cx, size_t used);

// Reads over blanks (0x20, 0x8640, tab, 0x8140); the first other character
// is pushed back.
void skip_input_blanks(Context& cx);

// Brings ilineno up to date after a line feed has been handled.
void update_input_line(Context& cx);

// Processes the text as input through the line loop, with its own recovery
// point; pending text is set aside meanwhile and restored afterwards.  After
// an error reported inside it, the rest of the text is dropped and the
// statements' control_state is -1.
void run_text(Context& cx, std::string_view text);

// The bytes stored in the input line buffer (by read_line, read_ahead or
// record_char).
inline std::string_view input_line(const InputState& in) {
  return {reinterpret_cast<const char*>(in.linebuf.data()), in.recpos};
}

// True when no pushed-back text is pending.
inline bool pushback_empty(const InputState& in) { return in.pbpos == kPushbackSize; }

// The pending pushed-back text.
inline std::string_view pending_text(const InputState& in) {
  return {reinterpret_cast<const char*>(in.pushback.data()) + in.pbpos, kPushbackSize - in.pbpos};
}

// Sets pending text aside and empties the pushback area; the destructor puts
// the read position back where it was and the text in front of it again
// (include files and run_text nest this way).  Whatever of the nested text is
// still pending at that point is dropped only when something was set aside.
// The text waits on the reader's stack of set-aside texts, where FileInput
// can reach it.
class PendingAside {
 public:
  enum class Kind { kText, kInclude };
  explicit PendingAside(InputState& in, Kind kind = Kind::kText);
  ~PendingAside();
  PendingAside(const PendingAside&) = delete;
  PendingAside& operator=(const PendingAside&) = delete;

 private:
  InputState& in_;
  bool had_text_;
};

// Switches the reader, for its lifetime, from the texts being run as input
// to the input file beneath them: the running text's pending input is set
// aside, the file's own pending text (the rest of its line after a
// replacement or an item) is read first, then the file's stream.  The
// destructor keeps what of the file's text is still unread for the file and
// puts the running text's input back.
class FileInput {
 public:
  explicit FileInput(InputState& in);
  ~FileInput();
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

 private:
  InputState& in_;
  bool limited_;
  std::string running_;
  size_t file_ = 0;  // index of the file's entry in in_.asides, when found
  bool found_ = false;
};
