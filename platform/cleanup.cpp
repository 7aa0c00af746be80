// The table of files to remove on every way out, and the signal handlers
// that empty it.
#include "platform/cleanup.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <utility>

namespace {

struct Slot {
  volatile std::sig_atomic_t used = 0;
  char path[kCleanupPathBytes] = {};
};

Slot g_slots[kCleanupSlots];

volatile int g_terminal_fd = -1;
const struct termios* volatile g_terminal_mode = nullptr;

bool g_signals_installed = false;

void remove_entered() {
  for (Slot& s : g_slots) {
    if (s.used) {
      ::unlink(s.path);
      s.used = 0;
    }
  }
}

// A terminating signal: the files go, the console gets its line mode back,
// and the signal, whose handler SA_RESETHAND has already made the default
// one, is raised again to end the process the conventional way.
void on_terminate(int sig) {
  remove_entered();
  if (g_terminal_fd >= 0 && g_terminal_mode) ::tcsetattr(g_terminal_fd, TCSANOW, g_terminal_mode);
  ::raise(sig);
}

// Runs nothing: with a handler in place a write beyond the file-size limit
// fails with EFBIG instead of killing the process.
void on_file_size_limit(int) {}

void set_handler(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  ::sigaction(sig, &sa, nullptr);
}

bool ignored_now(int sig) {
  struct sigaction old {};
  return ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

}  // namespace

int cleanup_add(std::string_view path) {
  if (path.empty() || path.size() >= kCleanupPathBytes) return -1;
  for (std::size_t k = 0; k < kCleanupSlots; ++k) {
    Slot& s = g_slots[k];
    if (s.used) continue;
    std::memcpy(s.path, path.data(), path.size());
    s.path[path.size()] = '\0';
    // The path is whole before a signal handler can see the slot in use.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    s.used = 1;
    return static_cast<int>(k);
  }
  return -1;
}

void cleanup_forget(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= kCleanupSlots) return;
  g_slots[slot].used = 0;
}

void cleanup_remove(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= kCleanupSlots) return;
  Slot& s = g_slots[slot];
  if (!s.used) return;
  ::unlink(s.path);
  s.used = 0;
}

void cleanup_remove_all() { remove_entered(); }

std::size_t cleanup_count() {
  std::size_t n = 0;
  for (const Slot& s : g_slots) n += s.used ? 1 : 0;
  return n;
}

void install_cleanup_signals() {
  if (g_signals_installed) return;
  g_signals_installed = true;
  for (int sig : {SIGTERM, SIGHUP, SIGPIPE})
    if (!ignored_now(sig)) arm_cleanup_signal(sig);
  set_handler(SIGXFSZ, on_file_size_limit, SA_RESTART);
}

void arm_cleanup_signal(int sig) { set_handler(sig, on_terminate, SA_RESETHAND | SA_NODEFER); }

void cleanup_set_terminal(int fd, const struct termios* saved) {
  g_terminal_mode = saved;
  g_terminal_fd = fd;
}

CleanupFile::CleanupFile(std::string path)
    : path_(std::move(path)), slot_(cleanup_add(path_)), owned_(!path_.empty()) {}

CleanupFile::~CleanupFile() { remove(); }

CleanupFile::CleanupFile(CleanupFile&& other) noexcept
    : path_(std::move(other.path_)),
      slot_(std::exchange(other.slot_, -1)),
      owned_(std::exchange(other.owned_, false)) {}

CleanupFile& CleanupFile::operator=(CleanupFile&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::move(other.path_);
    slot_ = std::exchange(other.slot_, -1);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

void CleanupFile::keep() {
  cleanup_forget(slot_);
  slot_ = -1;
  owned_ = false;
}

void CleanupFile::remove() {
  // Out of the table first, so that a signal never unlinks a name that
  // may already belong to another file.
  cleanup_forget(slot_);
  slot_ = -1;
  if (owned_) ::unlink(path_.c_str());
  owned_ = false;
}
