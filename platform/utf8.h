// UTF-8 at the edges of the run.  The formatter itself works on Shift_JIS
// (the CP932 repertoire) only; with --utf8 (or KOBCODE=utf8) text is
// converted on its way in and the text bytes of the output on their way
// out, by the tables of platform/cp932.  Independently of that option, what
// goes to a UTF-8 terminal for a person to read (error lines, messages,
// the help screen) is shown in UTF-8.
//
// A character of the input that CP932 lacks, or holds only as a look-alike
// (the yen sign, the wave dash), is carried through as a private marker:
// a code of the user-defined area 0xF040-0xF9FC, handed out from 0xF9FC
// downwards, that the output turns back into the same character.  When
// the 1880 markers of the area are used up, the character is reported as
// an error with its position and read as the geta mark 〓.  Bytes that are
// no UTF-8 are reported the same way and read as the marker of U+FFFD.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/cp932.h"
#include "platform/platform.h"
#include "sjis/sjis.h"

// Whether the locale of the environment is UTF-8: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty names the UTF-8 codeset.
// Null pointers stand for unset variables.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// Whether bytes are well-formed UTF-8 (shortest forms, no surrogates).
bool is_valid_utf8(std::string_view bytes);

// Length in bytes of the well-formed UTF-8 sequence at the start of bytes,
// 0 when there is none.
size_t utf8_sequence_bytes(std::string_view bytes);

// The code of the text, as the words, KOBCODE or the text itself say.
enum class TextCode {
  kUndecided,  // nothing has decided yet: the first input that can will
  kShiftJis,
  kUtf8,
};

// How much of an input is looked at to find its code.
inline constexpr size_t kSampleBytes = 65536;

// What the first bytes of an input say of its code: UTF-8 for a byte-order
// mark, or for bytes that are well-formed UTF-8 throughout and hold a
// sequence of three or four bytes (Japanese in UTF-8 always does; Shift_JIS
// half-width katakana alone can pass for two-byte UTF-8); Shift_JIS for any
// other bytes of 0x80 or more; undecided when there is none.  With `cut`
// (the sample stops at kSampleBytes, more may follow) a sequence begun in
// its last bytes is not held against it.
TextCode judge_sample(std::string_view sample, bool cut);
// Whether more bytes after a sample could not change its judgement: it
// begins with a byte-order mark, or holds bytes that are no UTF-8.
bool sample_is_settled(std::string_view sample);

// Columns a character takes on a UTF-8 terminal, from a built-in table of
// the East Asian Width property (wide and full-width: 2; combining marks,
// zero-width and format characters: 0; everything else, the ambiguous
// ones included: 1), so that the result never depends on the locale of
// the run.  The CP932 user-defined area U+E000-U+E757 takes 2, as the
// full-width characters it stands for.
int terminal_columns(uint32_t code_point);

// Whether a character is a letter of a Western script (Latin with its
// accents and extensions, Greek, Cyrillic, Armenian, Georgian) or a
// combining mark, which belongs to the letter before it.
bool is_western_letter(uint32_t code_point);

// The conversion tables and the private markers of one run.
class Utf8Codec {
 public:
  Utf8Codec();
  ~Utf8Codec();
  Utf8Codec(const Utf8Codec&) = delete;
  Utf8Codec& operator=(const Utf8Codec&) = delete;

  // What went wrong while text was read: the first problem of the text.
  struct Problem {
    bool any = false;
    std::string message;  // "Character not in CP932: U+1F600" and the like
  };

  // UTF-8 text to CP932, appended to out.
  void to_cp932(std::string_view utf8, std::string& out, Problem& problem);
  std::string to_cp932(std::string_view utf8);
  // The same into out, which has room for 2 × utf8.size() bytes (a byte
  // that is no UTF-8 gives a marker of two): the count written.
  size_t to_cp932(std::string_view utf8, char* out, Problem& problem);

  // The head of utf8 that converts without a marker or a problem (ASCII,
  // and characters of two or three bytes that CP932 holds as themselves),
  // converted into out, which has room for utf8.size() bytes: the bytes of
  // utf8 taken, the bytes written in `written`.  It stops at the first byte
  // it does not cover (a cut sequence among them), which to_cp932 takes on
  // its own; the conversion is the one to_cp932 makes of those bytes.
  size_t take_plain(std::string_view utf8, char* out, size_t& written);

  // Off, every character is converted one by one (the reference run); the
  // result is the same.
  void use_fast_layers(bool on) { fast_ = on; }

  // CP932 text to UTF-8, markers turned back into their characters; a byte
  // or pair that has no UTF-8 form becomes U+FFFD.
  void to_utf8(std::string_view cp932, std::string& out) const;
  std::string to_utf8(std::string_view cp932) const;

  // The UTF-8 form of one character code (a byte, or lead × 256 + trail).
  void append_code(std::string& out, uint16_t code) const;
  // The same, straight into a stream.
  void put_code(Stream& s, uint16_t code) const;
  // The same into buf, which has room for kMaxBytes; the count.
  static constexpr size_t kMaxBytes = 4;
  size_t encode(uint16_t code, char* buf) const;

  // The shape of the character a marker stands for (not known for a code
  // that is no marker in use).
  Platform::PrivateShape marker_shape(uint16_t code) const;

 private:
  static constexpr uint16_t kMarkerFirst = 0xF040;
  static constexpr size_t kMarkerCount = 10 * 188;  // leads 0xF0-0xF9, 188 trails each

  // Converts s into out (room for 2 × s.size() bytes): the count written.
  // Look-alikes become markers when look_alikes is on, else they are left
  // out and the result is kUnclean.
  static constexpr size_t kUnclean = ~size_t{0};
  size_t convert(std::string_view s, char* out, Problem& problem, bool look_alikes);
  const unsigned char* take_plain(const unsigned char* p, const unsigned char* end, char*& out);
  // The marker of a character (its UTF-8 bytes), the geta mark when they
  // are used up (a problem then).
  uint16_t marker(std::string_view original, Problem& problem);
  const std::string* marker_text(uint16_t code) const;

  Cp932Codes codes_;  // the code of each character, made on first use
  std::vector<std::string> markers_;                     // original bytes by marker index
  std::vector<Platform::PrivateShape> shapes_;           // their shapes, by marker index
  std::unordered_map<std::string, uint16_t> marker_of_;  // original bytes -> marker code
  size_t markers_used_ = 0;
  bool fast_ = true;  // the plain loop in front of the one by one conversion
};

// The text bytes of the output as UTF-8: a lead byte waits for its trail.
class Utf8Writer {
 public:
  explicit Utf8Writer(const Utf8Codec& codec) : codec_(codec) {}

  void put(Stream& s, unsigned char b) {
    if (lead_ != 0) {
      uint16_t lead = lead_;
      lead_ = 0;
      if (is_trail(b)) {
        codec_.put_code(s, static_cast<uint16_t>(lead << 8 | b));
        return;
      }
      codec_.put_code(s, lead);
    }
    if (b < 0x80) {
      s.put_byte(b);
    } else if (is_lead(b)) {
      lead_ = b;
    } else {
      codec_.put_code(s, b);
    }
  }
  // put for each byte of a run, in fewer writes; the UTF-8 form of each
  // pair comes from a table made on the first run.
  void put_run(Stream& s, std::string_view bytes);
  // A lead byte still waiting is written alone (before raw bytes).
  void settle(Stream& s) {
    if (lead_ == 0) return;
    codec_.put_code(s, lead_);
    lead_ = 0;
  }

 private:
  // The UTF-8 bytes of a pair and their count (0: a code of the markers'
  // area, which the codec writes).
  struct Form {
    char bytes[3];
    unsigned char count;
  };
  static_assert(sizeof(Form) == 4);
  static uint32_t form_word(const Form& f);
  static unsigned form_count(uint32_t word);
  void make_forms();
  // A byte of a run that the table does not give (a byte that is no lead,
  // a lead byte alone or last, a marker) at out: the bytes of the run taken
  // and the bytes written.
  struct Odd {
    size_t taken, written;
  };
  Odd put_odd(const unsigned char* p, const unsigned char* end, char* out);

  const Utf8Codec& codec_;
  unsigned char lead_ = 0;
  // A row of 256 second bytes by lead byte (0x81-0x9F, 0xE0-0xFC), and one
  // of count 0 last; the row of each byte (the last for bytes that are no lead).
  std::unique_ptr<Form[]> forms_;
  const Form* rows_[256] = {};
};

// What the run is told by the UTF-8 platform, which knows nothing of the run
// itself: the mode once it is decided, and the problems of converted input
// as values (name and line of the UTF-8 source, the message), which the run
// turns into its error lines.
class Utf8Listener {
 public:
  // The UTF-8 mode is on (at once, or when the first input decides it):
  // the text bytes of the output go through the writer.
  virtual void utf8_decided(Utf8Writer& writer) = 0;
  // A character of converted input CP932 lacks, or bytes that are no UTF-8;
  // processing goes on.
  virtual void input_problem(std::string_view name, long line, const std::string& message) = 0;

 protected:
  ~Utf8Listener() = default;
};

// The platform seen through UTF-8: wraps the real one.  In the UTF-8 mode
// files read, standard input, file names, environment values and command
// lines are converted; standard error is shown in UTF-8 in that mode, or
// when it is a terminal and `screen` (the locale is UTF-8) is on.
//
// Started undecided, the platform looks at the inputs as they are opened:
// the first whose first kSampleBytes hold a byte of 0x80 or more decides
// the mode for the rest of the run, before any of its bytes is delivered.
class Utf8Platform : public Platform {
 public:
  Utf8Platform(Platform& inner, TextCode code, bool screen);
  ~Utf8Platform() override;

  // Connects the run (null disconnects it): told at once when the mode is
  // UTF-8 already, later when an input decides it.
  void listen(Utf8Listener* listener);

  // The UTF-8 mode is on.
  bool text() const { return text_; }
  bool screen() const { return screen_; }
  bool decided() const { return decided_; }
  // Settles the mode when it is still open (a sample that says nothing
  // leaves it open).
  void look_at(std::string_view sample, bool cut);
  // Before the run: the first bytes of a plain file, or of standard input
  // (kept for the run).  False when the input could not be looked at
  // without waiting or taking bytes away (a FIFO, a missing file).
  bool look_at_file(std::string_view name);
  void look_at_std_in();
  Utf8Codec& codec() { return codec_; }
  const Utf8Codec& codec() const { return codec_; }

  Stream& std_in() override;
  Stream& std_out() override { return inner_.std_out(); }
  Stream& std_err() override { return err_ ? *err_ : inner_.std_err(); }
  std::unique_ptr<Stream> open(std::string_view name, OpenMode mode, bool binary) override;
  bool exists(std::string_view name) override;
  bool stat(std::string_view name, FileInfo& info) override;
  bool rename(std::string_view from, std::string_view to) override;
  bool remove(std::string_view name) override;
  std::unique_ptr<Stream> make_temporary(std::string_view templ, bool binary,
                                         std::string& name) override;
  std::optional<FileIdentity> identity(std::string_view name) override {
    return inner_.identity(outside(name));
  }
  std::optional<FileIdentity> stdin_identity() override { return inner_.stdin_identity(); }
  // The temporary name is the inner platform's own; it passes unchanged.
  std::unique_ptr<Stream> open_replacement(std::string_view name, std::string& temp) override {
    return inner_.open_replacement(outside(name), temp);
  }
  bool commit_replacement(std::string_view temp, std::string_view name,
                          std::string_view backup) override {
    return inner_.commit_replacement(temp, outside(name), outside(backup));
  }
  void discard_replacement(std::string_view temp) override { inner_.discard_replacement(temp); }
  std::optional<std::string> get_env(std::string_view name) override;
  void set_env(std::string_view name, std::string_view value) override;
  std::time_t now() override { return inner_.now(); }
  long long steady_ms() override { return inner_.steady_ms(); }
  int run_command(std::string_view command) override;
  void install_break() override { inner_.install_break(); }
  void restore_break() override { inner_.restore_break(); }
  Stream* redirect_console() override;
  bool key_available() override { return pending_key_ >= 0 || inner_.key_available(); }
  bool key_wait(int ms) override { return pending_key_ >= 0 || inner_.key_wait(ms); }
  // A key typed as UTF-8 comes as its Shift_JIS bytes, one at a time.
  int read_key() override;
  void console_write(std::string_view bytes) override;
  int screen_rows() override { return inner_.screen_rows(); }
  PrivateShape private_shape(uint16_t code) override { return codec_.marker_shape(code); }

  // Hands a problem of converted input (name and line of the UTF-8 source)
  // to the listener; without one it is dropped.
  void report(std::string_view name, long line, const std::string& message);

 private:
  std::string outside(std::string_view name) const;  // a name for the system

  void decide(bool utf8);

  Platform& inner_;
  bool text_, screen_;
  bool decided_;
  Utf8Codec codec_;
  Utf8Writer writer_;
  Utf8Listener* listener_ = nullptr;
  std::unique_ptr<Stream> in_, err_;
  Stream* in_source_ = nullptr;  // the standard input stream in_ reads through
  bool redirected_ = false;      // in_ reads the text, standard input is the keyboard
  int pending_key_ = -1;         // the trail byte of a converted key
};
