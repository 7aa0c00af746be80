// Files to remove on every way out of the run.
//
// Every temporary file the program makes (the blocks of "!", the new
// contents of a file being overwritten) is entered here as soon as it
// exists, and left out again once it has been removed or has taken its
// final name.  Whatever is still entered when the run ends is removed:
//
//   - the normal end and every error path (EndRun, fatal errors, "USER
//     ABORT"): the destructor of the CleanupFile that owns the entry runs
//     while the run unwinds, and cleanup_remove_all() catches the rest;
//   - a terminating signal (SIGTERM, SIGHUP, SIGPIPE, and SIGINT once the
//     interrupt key has been pressed and not yet noticed): the handler
//     installed by install_cleanup_signals() unlinks every entry, puts the
//     console back in its line mode, and then dies of the same signal with
//     its default action, so the parent sees the conventional status
//     128 + signal number.
//
// The table is a fixed array of path buffers and flags, so the handler does
// nothing but read memory and call unlink(2), tcsetattr(3) and raise(3),
// all async-signal-safe.  An entry is filled before its flag is set and its
// flag cleared before it is reused, so a signal never sees half a path.
//
// Use:
//     CleanupFile temp(path);           // right after mkstemp made it
//     if (!temp.entered()) ...          // table full: treat as a failure
//     ... write through the descriptor ...
//     temp.keep();                      // renamed into place: not removed
// or let it go out of scope (or call remove()) to delete the file.
//
// This module belongs to the floor: it includes nothing of the program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct termios;

// Room for this many files at once; paths up to kCleanupPathBytes - 1 bytes.
inline constexpr std::size_t kCleanupSlots = 32;
inline constexpr std::size_t kCleanupPathBytes = 4096;

// Enters a path; returns its slot, or -1 when the table is full or the path
// too long (the caller then gives up the file as if it could not be made).
int cleanup_add(std::string_view path);
// Leaves the entry out without touching the file (it has its final name).
void cleanup_forget(int slot);
// Removes the file and leaves the entry out.
void cleanup_remove(int slot);
// Removes every file still entered.
void cleanup_remove_all();
// Number of files entered now (for tests).
std::size_t cleanup_count();

// Installs, once per process, the handlers for SIGTERM, SIGHUP and SIGPIPE
// (each one only when it is not ignored at start: `nohup` keeps working, and
// a broken pipe with SIGPIPE ignored is an ordinary write error), and makes
// SIGXFSZ harmless so that a file-size limit is a write error (EFBIG) that
// the writer reports.  Handlers, unlike an ignored disposition, are not
// inherited by the commands the program runs.
void install_cleanup_signals();
// Makes `sig` remove the entered files and end the process (the second
// press of the interrupt key, which the first press arms).
void arm_cleanup_signal(int sig);
// The console whose line mode a terminating signal restores (fd -1: none).
// `saved` must stay valid while it is set.
void cleanup_set_terminal(int fd, const struct termios* saved);

// Owns one file: it is removed when the owner is destroyed, unless keep()
// was called.  A file that found no room in the table is still removed by
// the owner; only a signal would miss it.  Movable, not copyable.
class CleanupFile {
 public:
  CleanupFile() = default;
  explicit CleanupFile(std::string path);
  ~CleanupFile();
  CleanupFile(CleanupFile&& other) noexcept;
  CleanupFile& operator=(CleanupFile&& other) noexcept;
  CleanupFile(const CleanupFile&) = delete;
  CleanupFile& operator=(const CleanupFile&) = delete;

  // The path was entered in the table (false: the table was full, or no
  // path); callers that need the signal guarantee treat false as failure.
  bool entered() const { return slot_ >= 0; }
  const std::string& path() const { return path_; }
  // The file stays where it is: the entry is left out, nothing removed.
  void keep();
  // Removes the file now.
  void remove();

 private:
  std::string path_;
  int slot_ = -1;
  bool owned_ = false;  // the file is still to be removed by this owner
};
