// The real platform: POSIX descriptors, /dev/tty as the console, /bin/sh.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/break_flag.h"
#include "platform/cleanup.h"
#include "platform/platform.h"

namespace {

class FdBackend : public StreamBackend {
 public:
  FdBackend(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdBackend() override {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }
  long read(char* buf, size_t n) override {
    for (;;) {
      ssize_t k = ::read(fd_, buf, n);
      if (k >= 0) return static_cast<long>(k);
      if (errno != EINTR) return -1;
      if (g_break_flag) return -2;
    }
  }
  bool write(const char* buf, size_t n) override {
    while (n > 0) {
      ssize_t k = ::write(fd_, buf, n);
      if (k < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      buf += k;
      n -= static_cast<size_t>(k);
    }
    return true;
  }
  long long tell() override {
    off_t t = ::lseek(fd_, 0, SEEK_CUR);
    return t < 0 ? -1 : static_cast<long long>(t);
  }
  long long size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
  }
  std::time_t mtime() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return -1;
    return st.st_mtime;
  }
  bool is_terminal() override { return ::isatty(fd_) == 1; }
  bool is_char_device() override {
    struct stat st;
    return ::fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode);
  }
  int fd() const override { return fd_; }
  int close() override {
    if (fd_ < 0) return 0;
    int r = ::close(fd_);
    fd_ = -1;
    // EINTR leaves the descriptor closed on Linux; only a real error counts.
    return r < 0 && errno != EINTR ? errno : 0;
  }
  void set_fd(int fd, bool owned) {
    fd_ = fd;
    owned_ = owned;
  }

 private:
  int fd_;
  bool owned_;
};

class PosixDirectory : public DirectoryView {
 public:
  bool exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 || ::lstat(path.c_str(), &st) == 0;
  }
  std::vector<std::string> list(const std::string& dir) override {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (struct dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      names.emplace_back(e->d_name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The first press sets the flag that the polling points notice; a second
// one before that ends the process as the default action would, but removes
// the temporary files first.
void on_interrupt(int) {
  g_break_flag = 1;
  arm_cleanup_signal(SIGINT);
}

// Runs the command line with "/bin/sh -c" and waits for it: its wait status,
// -1 when the shell could not be started.  Unlike system(), the interrupt key
// keeps its handler meanwhile, so that the run learns of the key; SIGQUIT is
// ignored here (and default in the command) as system() does.
int spawn_shell(std::string command) {
  struct sigaction ignore {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  const bool quit_set = ::sigaction(SIGQUIT, &ignore, &old_quit) == 0;
  posix_spawnattr_t attr;
  ::posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGQUIT);
  ::posix_spawnattr_setsigdefault(&attr, &defaults);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  char sh[] = "sh", dash_c[] = "-c";
  char* argv[] = {sh, dash_c, command.data(), nullptr};
  pid_t pid = 0;
  int failed = ::posix_spawn(&pid, "/bin/sh", nullptr, &attr, argv, environ);
  ::posix_spawnattr_destroy(&attr);
  int status = -1;
  if (failed == 0) {
    // Waits through the interrupt key: the run stops once the command ended.
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) {
        status = -1;
        break;
      }
    }
  }
  if (quit_set) ::sigaction(SIGQUIT, &old_quit, nullptr);
  return status;
}

}  // namespace

struct PosixPlatform::State {
  int console_fd = -1;  // the keyboard and screen; -1 when there is none
  bool console_tried = false;
  bool raw = false;     // the console is in key-at-a-time mode
  struct termios saved {};
  bool break_installed = false;
  struct sigaction old_action {};
  // The temporary files made and not yet removed, by name: entered in the
  // registry, so that they go on every way out, signals included.
  std::map<std::string, CleanupFile> temporaries;
};

namespace {

// Standard input once it is the keyboard: lines are read in the terminal's
// own line mode (echo, editing) even while the pager keeps it key-at-a-time.
class ConsoleLineReader : public FdBackend {
 public:
  ConsoleLineReader(const bool* raw, const struct termios* line_mode, int console_fd)
      : FdBackend(0, false), raw_(raw), line_mode_(line_mode), console_fd_(console_fd) {}
  long read(char* buf, size_t n) override {
    if (!*raw_) return FdBackend::read(buf, n);
    struct termios key_mode;
    ::tcgetattr(console_fd_, &key_mode);
    ::tcsetattr(console_fd_, TCSANOW, line_mode_);
    long k = FdBackend::read(buf, n);
    ::tcsetattr(console_fd_, TCSANOW, &key_mode);
    return k;
  }

 private:
  const bool* raw_;
  const struct termios* line_mode_;
  int console_fd_;
};

}  // namespace

PosixPlatform::PosixPlatform() : st_(std::make_unique<State>()) {
  stdin_ = std::make_unique<Stream>(std::make_unique<FdBackend>(0, false), false);
  stdout_ = std::make_unique<Stream>(std::make_unique<FdBackend>(1, false), true);
  stderr_ = std::make_unique<Stream>(std::make_unique<FdBackend>(2, false), true);
}

PosixPlatform::~PosixPlatform() {
  stdout_->flush();
  stderr_->flush();
  cleanup_set_terminal(-1, nullptr);
  if (st_->raw) ::tcsetattr(st_->console_fd, TCSANOW, &st_->saved);
  if (st_->console_fd >= 0) ::close(st_->console_fd);
}

std::string PosixPlatform::map_name(std::string_view name) {
  PosixDirectory view;
  return resolve_dos_path(name, view);
}

std::unique_ptr<Stream> PosixPlatform::open(std::string_view name, OpenMode mode, bool binary) {
  // A file of the run's own is named exactly as it was made.
  std::string path = mode == OpenMode::kReadOwn ? std::string(name) : map_name(name);
  if (path.empty()) return nullptr;
  int flags = O_RDONLY;
  if (mode == OpenMode::kReadOwn) flags = O_RDONLY | O_NOFOLLOW;
  if (mode == OpenMode::kWrite) flags = O_WRONLY | O_CREAT | O_TRUNC;
  if (mode == OpenMode::kAppend) flags = O_WRONLY | O_CREAT | O_APPEND;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR && !g_break_flag);
  if (fd < 0) return nullptr;
  if (mode == OpenMode::kRead || mode == OpenMode::kReadOwn) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return nullptr;
    }
  }
  return std::make_unique<Stream>(std::make_unique<FdBackend>(fd, true), binary);
}

bool PosixPlatform::exists(std::string_view name) {
  std::string path = map_name(name);
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool PosixPlatform::stat(std::string_view name, FileInfo& info) {
  std::string path = map_name(name);
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  info.size = static_cast<long long>(st.st_size);
  info.mtime = st.st_mtime;
  info.is_directory = S_ISDIR(st.st_mode);
  info.is_regular = S_ISREG(st.st_mode);
  return true;
}

bool PosixPlatform::rename(std::string_view from, std::string_view to) {
  std::string a = map_name(from), b = map_name(to);
  struct stat st;
  // A DOS rename never replaces an existing file.
  if (a.empty() || b.empty() || ::stat(b.c_str(), &st) == 0) return false;
  return ::rename(a.c_str(), b.c_str()) == 0;
}

bool PosixPlatform::remove(std::string_view name) {
  auto temp = st_->temporaries.find(std::string(name));
  if (temp != st_->temporaries.end()) {
    // Out of the registry first, so that a signal never unlinks the name
    // once it may belong to another file.
    temp->second.keep();
    st_->temporaries.erase(temp);
    return ::unlink(std::string(name).c_str()) == 0;
  }
  std::string path = map_name(name);
  return !path.empty() && ::unlink(path.c_str()) == 0;
}

std::unique_ptr<Stream> PosixPlatform::make_temporary(std::string_view templ, bool binary,
                                                      std::string& name) {
  std::string path = map_name(templ);
  size_t x = 0;
  while (x < path.size() && x < 6 && path[path.size() - 1 - x] == 'X') ++x;
  if (x < 6) return nullptr;
  int fd;
  do {
    fd = ::mkostemp(path.data(), O_CLOEXEC);
  } while (fd < 0 && errno == EINTR && !g_break_flag);
  if (fd < 0) return nullptr;
  CleanupFile entry(path);
  if (!entry.entered()) {
    // No room in the registry: a signal could leave it behind, so it is
    // given up as if it could not be made.
    ::close(fd);
    return nullptr;
  }
  st_->temporaries.insert_or_assign(path, std::move(entry));
  name = path;
  return std::make_unique<Stream>(std::make_unique<FdBackend>(fd, true), binary);
}

namespace {

FileIdentity identity_of(const struct stat& st) {
  return FileIdentity{static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino)};
}

// The real path of an existing file, symbolic links followed; empty (errno
// set) when there is none.
std::string real_path(const std::string& path) {
  char* r = ::realpath(path.c_str(), nullptr);
  if (!r) return std::string();
  std::string out(r);
  std::free(r);
  return out;
}

}  // namespace

std::optional<FileIdentity> PosixPlatform::identity(std::string_view name) {
  std::string path = map_name(name);
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return identity_of(st);
}

std::optional<FileIdentity> PosixPlatform::stdin_identity() {
  struct stat st;
  if (::fstat(0, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return identity_of(st);
}

std::unique_ptr<Stream> PosixPlatform::open_replacement(std::string_view name, std::string& temp) {
  std::string target = real_path(map_name(name));
  if (target.empty()) return nullptr;
  size_t slash = target.rfind('/');
  // A hidden name beside the file, so that the final rename stays within
  // one directory (and one file system).
  std::string templ = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".kobXXXXXX";
  struct stat st;
  if (::stat(target.c_str(), &st) != 0) return nullptr;
  int fd = ::mkostemp(templ.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  CleanupFile entry(templ);
  // The input's permission bits, given through the descriptor: nothing is
  // looked up by name that could have been swapped meanwhile.
  static_cast<void>(::fchmod(fd, st.st_mode & 07777));
  if (!entry.entered()) {
    ::close(fd);
    errno = EMFILE;
    return nullptr;  // the entry's owner removes the file
  }
  temp = templ;
  replacements_[templ] = Replacement{std::move(entry), std::move(target)};
  return std::make_unique<Stream>(std::make_unique<FdBackend>(fd, true), true);
}

bool PosixPlatform::commit_replacement(std::string_view temp, std::string_view,
                                       std::string_view backup) {
  auto it = replacements_.find(std::string(temp));
  if (it == replacements_.end()) return false;
  const std::string& target = it->second.target;
  const std::string& made = it->first;
  std::string bak = map_name(backup);
  bool ok = !bak.empty();
  // The original becomes the backup (an older backup is replaced), then the
  // new contents take its name.  Should the second step fail, the original
  // goes back.
  ok = ok && ::rename(target.c_str(), bak.c_str()) == 0;
  if (ok && ::rename(made.c_str(), target.c_str()) != 0) {
    int e = errno;
    static_cast<void>(::rename(bak.c_str(), target.c_str()));
    errno = e;
    ok = false;
  }
  if (ok) it->second.temp.keep();
  int e = errno;
  replacements_.erase(it);  // removes the temporary file unless kept
  errno = e;
  return ok;
}

void PosixPlatform::discard_replacement(std::string_view temp) {
  replacements_.erase(std::string(temp));
}

std::optional<std::string> PosixPlatform::get_env(std::string_view name) {
  const char* v = ::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

void PosixPlatform::set_env(std::string_view name, std::string_view value) {
  ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
}

std::time_t PosixPlatform::now() { return std::time(nullptr); }

int PosixPlatform::run_command(std::string_view command) {
  stdout_->flush();
  stderr_->flush();
  // The command gets the terminal in its own line mode; the pager takes
  // key-at-a-time mode again when it next reads a key.
  if (st_->raw) {
    ::tcsetattr(st_->console_fd, TCSANOW, &st_->saved);
    st_->raw = false;
  }
  int status = spawn_shell(std::string(command));
  if (status < 0) return status;
  // The interrupt key reaches the command and this program alike; a command
  // it ended, or one ended by SIGINT from elsewhere, stops the run as the
  // key would have.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) g_break_flag = 1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

void PosixPlatform::install_break() {
  if (st_->break_installed) return;
  // A program started with the key ignored (a job run with "&" by a
  // script) keeps it ignored, as the terminating signals stay ignored too:
  // the key meant for the foreground does not end it.
  struct sigaction now {};
  if (::sigaction(SIGINT, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) {
    install_cleanup_signals();
    return;
  }
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a wait for input notices the key at once
  if (::sigaction(SIGINT, &sa, &st_->old_action) == 0) st_->break_installed = true;
  install_cleanup_signals();
}

void PosixPlatform::restore_break() {
  // The end of the run: the console gets its line mode back as well.
  if (st_->raw) {
    ::tcsetattr(st_->console_fd, TCSANOW, &st_->saved);
    st_->raw = false;
  }
  if (!st_->break_installed) return;
  ::sigaction(SIGINT, &st_->old_action, nullptr);
  st_->break_installed = false;
}

bool PosixPlatform::open_console() {
  if (!st_->console_tried) {
    st_->console_tried = true;
    st_->console_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  return st_->console_fd >= 0;
}

Stream* PosixPlatform::redirect_console() {
  if (!open_console()) {
    // No console (pipelines, cron, CI): there is no keyboard.  The text
    // moves to a descriptor of its own and standard input becomes an empty
    // device, so that external commands and input() read no key, and none
    // of the text.  Where that cannot be done, the text stays where it is.
    int text_fd = ::dup(0);
    if (text_fd < 0) return stdin_.get();
    int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (none < 0 || ::dup2(none, 0) < 0) {
      if (none >= 0) ::close(none);
      ::close(text_fd);
      return stdin_.get();
    }
    ::close(none);
    static_cast<FdBackend&>(stdin_->backend()).set_fd(text_fd, true);
    static_cast<void>(::fcntl(text_fd, F_SETFD, FD_CLOEXEC));
    redirected_ = std::move(stdin_);
    stdin_ = std::make_unique<Stream>(std::make_unique<FdBackend>(0, false), false);
    return redirected_.get();
  }
  int text_fd = ::dup(0);
  if (text_fd < 0) {
    std::perror("dup");
    return nullptr;
  }
  if (::dup2(st_->console_fd, 0) < 0) {
    std::perror("dup2");
    ::close(text_fd);
    return nullptr;
  }
  // The stream that was standard input goes on reading the text, what it
  // has buffered included, from the duplicated descriptor; standard input
  // is the keyboard from now on.
  static_cast<FdBackend&>(stdin_->backend()).set_fd(text_fd, true);
  static_cast<void>(::fcntl(text_fd, F_SETFD, FD_CLOEXEC));
  redirected_ = std::move(stdin_);
  stdin_ = std::make_unique<Stream>(
      std::make_unique<ConsoleLineReader>(&st_->raw, &st_->saved, st_->console_fd), false);
  return redirected_.get();
}

namespace {

// Key-at-a-time input without echo; the interrupt key still signals.
void make_raw(int fd, bool& raw, struct termios& saved) {
  if (raw) return;
  if (::tcgetattr(fd, &saved) != 0) return;
  struct termios t = saved;
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSANOW, &t) == 0) {
    raw = true;
    cleanup_set_terminal(fd, &saved);
  }
}

}  // namespace

bool PosixPlatform::key_available() { return key_wait(0); }

bool PosixPlatform::key_wait(int ms) {
  if (!open_console()) {
    if (ms > 0) ::poll(nullptr, 0, ms);
    return false;
  }
  make_raw(st_->console_fd, st_->raw, st_->saved);
  struct pollfd p {};
  p.fd = st_->console_fd;
  p.events = POLLIN;
  return ::poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
}

int PosixPlatform::read_key() {
  if (!open_console()) return -1;
  make_raw(st_->console_fd, st_->raw, st_->saved);
  // The interrupt key may come just before the wait begins, when its signal
  // cannot cut a read short any more; so the wait is a poll that looks at
  // the flag again every tenth of a second instead of a read that blocks.
  for (;;) {
    if (g_break_flag) return -1;
    struct pollfd p {};
    p.fd = st_->console_fd;
    p.events = POLLIN;
    int ready = ::poll(&p, 1, 100);
    if (ready < 0 && errno != EINTR) return -1;
    if (ready <= 0) continue;
    unsigned char c;
    ssize_t k = ::read(st_->console_fd, &c, 1);
    if (k == 1) return c;
    if (k < 0 && errno == EINTR) continue;
    return -1;
  }
}

void PosixPlatform::console_write(std::string_view bytes) {
  if (!open_console()) return;
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    ssize_t k = ::write(st_->console_fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += k;
    n -= static_cast<size_t>(k);
  }
}

int PosixPlatform::screen_rows() {
  // Standard output is the screen the pager fills; else the console, when
  // it is open already (asking opens nothing).
  struct winsize size {};
  if (::ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
  if (st_->console_fd >= 0 && ::ioctl(st_->console_fd, TIOCGWINSZ, &size) == 0) return size.ws_row;
  return 0;
}
