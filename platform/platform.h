// The platform interface: files, standard streams, console, environment,
// time and the command interpreter.  PosixPlatform is the real one;
// MemoryPlatform keeps everything in memory for unit tests and fuzzing.
//
// File names are DOS names: "\" and "/" both separate directories, and a
// name that does not exist exactly is matched element by element without
// regard to the case of ASCII letters (see resolve_dos_path).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cleanup.h"

// The raw side of a stream: a file descriptor or a memory buffer.
class StreamBackend {
 public:
  virtual ~StreamBackend() = default;
  // Reads up to n bytes; 0 at end of data, -1 on error, -2 when the
  // interrupt key cut a wait short (the stream does not end then).
  virtual long read(char* buf, size_t n) = 0;
  // Writes n bytes; false on error, with errno saying why.
  virtual bool write(const char* buf, size_t n) = 0;
  // Closes the descriptor (standard ones too); 0, or the errno of a failed
  // close.  Nothing is read or written afterwards.
  virtual int close() { return 0; }
  // Offset of the next raw byte read or written, -1 when it has none (pipes).
  virtual long long tell() { return -1; }
  // Size in bytes of a regular file, -1 when it is not one.
  virtual long long size() { return -1; }
  // Modification time, -1 when unknown.
  virtual std::time_t mtime() { return -1; }
  virtual bool is_terminal() { return false; }
  virtual bool is_char_device() { return false; }
  // The raw descriptor, -1 for memory streams.
  virtual int fd() const { return -1; }
};

// A buffered stream in DOS text mode (CR LF reads as LF, LF writes as CR LF)
// or binary mode (bytes as they are).  Control-Z is not interpreted here:
// the input reader decides what it means.  Reading and writing one byte are
// inline and allocate nothing.
class Stream {
 public:
  Stream(std::unique_ptr<StreamBackend> backend, bool binary);
  ~Stream();  // flushes, without calling the failure handler
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Next byte (0..255), or -1 at end of data.
  int get_byte() {
    if (rpos_ < rend_) {
      unsigned char c = static_cast<unsigned char>(rbuf_[rpos_]);
      if (c != '\r' || binary_) {
        ++rpos_;
        return c;
      }
    }
    return get_slow();
  }

  // The bytes read from the backend and not yet taken, as they stand (a CR
  // of text mode among them not yet paired with its LF); skip(n) takes n of
  // them.  For readers that take runs of ordinary bytes at once.
  std::string_view buffered() const {
    return rpos_ < rend_ ? std::string_view(rbuf_.get() + rpos_, rend_ - rpos_)
                         : std::string_view();
  }
  void skip(size_t n) { rpos_ += n; }

  // Reads one line of at most limit bytes into line (without the limit the
  // line feed is kept); false at end of data with nothing read.
  bool get_line(std::string& line, size_t limit);

  void put_byte(unsigned char c) {
    if ((c != '\n' || binary_) && wpos_ < wcap_) {
      wbuf_[wpos_++] = static_cast<char>(c);
      return;
    }
    put_slow(c);
  }
  void write(std::string_view bytes);
  void flush();

  // Write errors.  The first failed write, flush or close is kept (its errno
  // value) and every later byte is dropped; the failure handler, when one is
  // set, is called once with that value, at the write that failed (the run
  // reports a fatal error from there, so it may throw).
  using FailureHandler = std::function<void(int error)>;
  void on_write_failure(FailureHandler handler) { on_failure_ = std::move(handler); }
  int write_error() const { return error_; }
  // Flushes, then closes the descriptor: 0, or the first write error.
  // Later calls do nothing and return the same.
  int close();
  bool closed() const { return closed_; }

  bool binary() const { return binary_; }
  void set_binary(bool binary) { binary_ = binary; }
  bool at_end() const { return eof_; }

  // Offset in the underlying file of the next byte read, -1 for pipes.
  long long position();
  long long size() { return backend_->size(); }
  std::time_t mtime() { return backend_->mtime(); }
  bool is_terminal() { return backend_->is_terminal(); }
  bool is_char_device() { return backend_->is_char_device(); }
  int fd() const { return backend_->fd(); }
  StreamBackend& backend() { return *backend_; }

 private:
  // 64 KiB a read and a write: a pipe holds that much, so a run into a pipe
  // wakes its reader an eighth as often as with 8 KiB, and reads a file with
  // an eighth of the calls.  Allocated at first use.
  static constexpr size_t kBufferBytes = 65536;
  bool fill();
  int get_slow();
  void put_slow(unsigned char c);
  void fail(int error);

  std::unique_ptr<StreamBackend> backend_;
  bool binary_;
  bool eof_ = false;
  std::unique_ptr<char[]> rbuf_;
  size_t rpos_ = 0, rend_ = 0;  // bytes of rbuf_
  std::unique_ptr<char[]> wbuf_;
  size_t wpos_ = 0, wcap_ = 0;  // bytes of wbuf_ (0 until the first write)
  int error_ = 0;               // errno of the first write failure
  bool closed_ = false;
  FailureHandler on_failure_;
};

// Which file a name stands for: two names of one file (links, "./a", "a")
// give the same identity.
struct FileIdentity {
  unsigned long long device = 0, inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// How a file is opened.  kReadOwn reads a file the run made itself (a
// temporary file) by its exact name, never through a symbolic link put in
// its place.
enum class OpenMode { kRead, kWrite, kAppend, kReadOwn };

struct FileInfo {
  long long size = 0;        // bytes
  std::time_t mtime = 0;
  bool is_directory = false;
  bool is_regular = true;    // a plain file: reading it waits for nothing
};

// Lists and tests the entries of directories, for resolve_dos_path.
class DirectoryView {
 public:
  virtual ~DirectoryView() = default;
  virtual bool exists(const std::string& path) = 0;
  // Names in directory dir ("" is the current directory), without "." "..".
  virtual std::vector<std::string> list(const std::string& dir) = 0;
};

// Maps a DOS name to the path of an existing entry: the name as given when
// it exists; else with "\" as "/"; else each element matched without regard
// to ASCII case.  Elements that match nothing are kept as given, so the
// result also names a file to be created.  A drive prefix "X:" is dropped.
// A 0x5C byte that is the trail byte of a double-byte character is not a
// separator.
std::string resolve_dos_path(std::string_view name, DirectoryView& dir);

// The directory (trailing blanks removed, a "\" added unless it ends in "\"
// or "/"), then the name; an empty directory gives the name.
std::string join_directory(std::string_view dir, std::string_view name);

class Platform {
 public:
  virtual ~Platform() = default;

  // The standard streams.  Standard input starts in text mode, standard
  // output and standard error in binary mode.
  virtual Stream& std_in() = 0;
  virtual Stream& std_out() = 0;
  virtual Stream& std_err() = 0;

  // Opens a DOS file name; null on failure.
  virtual std::unique_ptr<Stream> open(std::string_view name, OpenMode mode, bool binary) = 0;
  virtual bool exists(std::string_view name) = 0;
  virtual bool stat(std::string_view name, FileInfo& info) = 0;
  // Fails when `to` exists: a rename never replaces a file.
  virtual bool rename(std::string_view from, std::string_view to) = 0;
  virtual bool remove(std::string_view name) = 0;
  // A new file with a unique name made from a template ending in "XXXXXX",
  // created empty for the user alone (mkstemp); `name` gets its name and the
  // stream writes through the descriptor that created it.  Null on failure.
  virtual std::unique_ptr<Stream> make_temporary(std::string_view templ, bool binary,
                                                 std::string& name) = 0;

  // The file a name stands for, following symbolic links; none when it does
  // not exist.
  virtual std::optional<FileIdentity> identity(std::string_view name) = 0;
  // Standard input's file, when it is a file (not a pipe or a terminal).
  virtual std::optional<FileIdentity> stdin_identity() = 0;

  // Overwriting an existing file safely: the new contents go to a temporary
  // file beside it (the same directory as the file a link points to), made
  // with the file's permission bits, which stays in the cleanup table until
  // it is committed or discarded; the file itself is not touched before
  // commit.  Null on failure, errno set; temp
  // receives the temporary file's name for the two calls below.
  virtual std::unique_ptr<Stream> open_replacement(std::string_view name, std::string& temp) = 0;
  // The end of a successful run: the file moves to `backup` (replacing an
  // older backup), and the temporary file takes its place.  false when the backup could not be made: then the
  // file is as it was and the temporary file is gone.
  virtual bool commit_replacement(std::string_view temp, std::string_view name,
                                  std::string_view backup) = 0;
  // A failed run: the temporary file is removed, the file stays as it was.
  virtual void discard_replacement(std::string_view temp) = 0;

  virtual std::optional<std::string> get_env(std::string_view name) = 0;
  virtual void set_env(std::string_view name, std::string_view value) = 0;

  virtual std::time_t now() = 0;
  // A steady clock in milliseconds, for the pace of the screen services.
  virtual long long steady_ms();

  // Runs a command line through the command interpreter; its exit status.
  virtual int run_command(std::string_view command) = 0;

  // The interrupt key: install_break arms the handler (it sets the break
  // flag of platform/break_flag.h), restore_break puts back what was found.
  virtual void install_break() = 0;
  virtual void restore_break() = 0;

  // Makes the keyboard available while standard input carries the text:
  // standard input becomes the console, and the returned stream reads the
  // text (standard input itself when there is no console to open: the run
  // goes on with no keyboard).  Null when the redirection failed, after the
  // failed call's error text was written to standard error.
  virtual Stream* redirect_console() = 0;

  // Keyboard: whether a key is waiting, and the next key (waits; -1 when
  // there is no keyboard).  console_write writes directly to the screen.
  virtual bool key_available() = 0;
  // Whether a key is waiting, waiting up to ms milliseconds for one (the
  // pace of the slow output).
  virtual bool key_wait(int ms) = 0;
  virtual int read_key() = 0;
  virtual void console_write(std::string_view bytes) = 0;
  // Rows of the screen the console shows, 0 when it does not say.
  virtual int screen_rows() { return 0; }

  // How a code of the user-defined area shows on the screen when the
  // platform gave it to a character outside CP932 (the markers of the
  // UTF-8 mode): its columns and whether it is a letter of a Western
  // script.  `known` is false for every other code, which keeps the width
  // of its Shift_JIS form.
  struct PrivateShape {
    bool known = false;
    int columns = 2;
    bool letter = false;
  };
  virtual PrivateShape private_shape(uint16_t) { return {}; }
};

// The real platform.
class PosixPlatform : public Platform {
 public:
  PosixPlatform();
  ~PosixPlatform() override;

  Stream& std_in() override { return *stdin_; }
  Stream& std_out() override { return *stdout_; }
  Stream& std_err() override { return *stderr_; }
  std::unique_ptr<Stream> open(std::string_view name, OpenMode mode, bool binary) override;
  bool exists(std::string_view name) override;
  bool stat(std::string_view name, FileInfo& info) override;
  bool rename(std::string_view from, std::string_view to) override;
  bool remove(std::string_view name) override;
  std::unique_ptr<Stream> make_temporary(std::string_view templ, bool binary,
                                         std::string& name) override;
  std::optional<FileIdentity> identity(std::string_view name) override;
  std::optional<FileIdentity> stdin_identity() override;
  std::unique_ptr<Stream> open_replacement(std::string_view name, std::string& temp) override;
  bool commit_replacement(std::string_view temp, std::string_view name,
                          std::string_view backup) override;
  void discard_replacement(std::string_view temp) override;
  std::optional<std::string> get_env(std::string_view name) override;
  void set_env(std::string_view name, std::string_view value) override;
  std::time_t now() override;
  int run_command(std::string_view command) override;
  void install_break() override;
  void restore_break() override;
  Stream* redirect_console() override;
  bool key_available() override;
  bool key_wait(int ms) override;
  int read_key() override;
  void console_write(std::string_view bytes) override;
  int screen_rows() override;

  // The DOS name as a POSIX path (resolve_dos_path on the real file system).
  std::string map_name(std::string_view name);

 private:
  bool open_console();

  struct State;  // console and signal state, termios and sigaction
  std::unique_ptr<State> st_;
  std::unique_ptr<Stream> stdin_, stdout_, stderr_;
  std::unique_ptr<Stream> redirected_;  // the text after redirect_console
  // Files being overwritten: temporary path -> its cleanup entry and the
  // real path of the file it is to replace.
  struct Replacement {
    CleanupFile temp;
    std::string target;
  };
  std::map<std::string, Replacement> replacements_;
};

// Everything in memory: files in a map, standard input from a text,
// standard output and standard error collected, keys from a queue.
class MemoryPlatform : public Platform {
 public:
  explicit MemoryPlatform(std::string stdin_bytes = "");
  ~MemoryPlatform() override;

  Stream& std_in() override { return *stdin_; }
  Stream& std_out() override { return *stdout_; }
  Stream& std_err() override { return *stderr_; }
  std::unique_ptr<Stream> open(std::string_view name, OpenMode mode, bool binary) override;
  bool exists(std::string_view name) override;
  bool stat(std::string_view name, FileInfo& info) override;
  bool rename(std::string_view from, std::string_view to) override;
  bool remove(std::string_view name) override;
  std::unique_ptr<Stream> make_temporary(std::string_view templ, bool binary,
                                         std::string& name) override;
  std::optional<FileIdentity> identity(std::string_view name) override;
  std::optional<FileIdentity> stdin_identity() override { return std::nullopt; }
  std::unique_ptr<Stream> open_replacement(std::string_view name, std::string& temp) override;
  bool commit_replacement(std::string_view temp, std::string_view name,
                          std::string_view backup) override;
  void discard_replacement(std::string_view temp) override;
  std::optional<std::string> get_env(std::string_view name) override;
  void set_env(std::string_view name, std::string_view value) override;
  std::time_t now() override { return clock; }
  long long steady_ms() override { return clock_ms; }
  int run_command(std::string_view command) override;
  void install_break() override {}
  void restore_break() override {}
  Stream* redirect_console() override { return stdin_.get(); }
  bool key_available() override { return !keys.empty(); }
  bool key_wait(int) override { return !keys.empty(); }
  int read_key() override;
  void console_write(std::string_view bytes) override { console += bytes; }
  int screen_rows() override { return rows; }

  // Bytes written so far to standard output / standard error (flushed first).
  std::string out();
  std::string err();

  // Test setup and inspection.
  std::map<std::string, std::shared_ptr<std::string>> files;  // name -> bytes
  std::map<std::string, std::string> env;
  std::vector<int> keys;          // keys read_key returns, in order
  std::string console;            // what console_write wrote
  int rows = 0;                   // what screen_rows says
  std::vector<std::string> commands;  // command lines given to run_command
  int command_status = 0;         // status run_command returns
  bool break_in_command = false;  // run_command acts as if the interrupt key was pressed
  bool refuse_temporaries = false;  // make_temporary fails, as in a missing TMP
  std::time_t clock = 0;
  bool stdin_terminal = false;    // standard input claims to be a terminal
  bool stdout_console = false;    // standard output claims to be the screen
  int stdout_fails_with = 0;      // an errno: every write to standard output fails so
  bool stderr_terminal = false;   // standard error claims to be a terminal
  long long clock_ms = 0;         // what steady_ms returns

 private:
  std::string find(std::string_view name);  // key of files, "" if none
  std::shared_ptr<std::string> out_bytes_, err_bytes_;
  std::unique_ptr<Stream> stdin_, stdout_, stderr_;
  int temp_counter_ = 0;
};
