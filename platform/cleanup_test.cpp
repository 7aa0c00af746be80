// The table of files to remove, and its signal handlers (in a child process).
#include "platform/cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct CleanupFixture : ::testing::Test {
  std::string dir;
  void SetUp() override {
    char templ[] = "/tmp/kob_cleanup_XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir = templ;
  }
  void TearDown() override {
    cleanup_remove_all();
    ::rmdir(dir.c_str());
  }
  std::string make(const char* name) {
    std::string path = dir + "/" + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    EXPECT_GE(fd, 0);
    ::close(fd);
    return path;
  }
  static bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }
};

TEST_F(CleanupFixture, OwnerRemovesItsFileUnlessKept) {
  std::string a = make("a"), b = make("b");
  {
    CleanupFile fa(a), fb(b);
    EXPECT_TRUE(fa.entered());
    EXPECT_EQ(cleanup_count(), 2u);
    fb.keep();
    EXPECT_EQ(cleanup_count(), 1u);
  }
  EXPECT_FALSE(exists(a));
  EXPECT_TRUE(exists(b));
  EXPECT_EQ(cleanup_count(), 0u);
  ::unlink(b.c_str());
}

TEST_F(CleanupFixture, MovedOwnerRemovesOnce) {
  std::string a = make("a");
  CleanupFile outer;
  {
    CleanupFile inner(a);
    outer = std::move(inner);
  }
  EXPECT_TRUE(exists(a));
  outer.remove();
  EXPECT_FALSE(exists(a));
  EXPECT_EQ(cleanup_count(), 0u);
}

TEST_F(CleanupFixture, FullTableRefusesButTheOwnerStillRemoves) {
  std::vector<int> slots;
  for (std::size_t k = 0; k < kCleanupSlots; ++k) slots.push_back(cleanup_add(dir + "/none"));
  for (int s : slots) EXPECT_GE(s, 0);
  std::string a = make("a");
  {
    CleanupFile fa(a);
    EXPECT_FALSE(fa.entered());
  }
  EXPECT_FALSE(exists(a));
  for (int s : slots) cleanup_forget(s);
  EXPECT_EQ(cleanup_add(std::string(kCleanupPathBytes, 'x')), -1);
  EXPECT_EQ(cleanup_add(""), -1);
}

// A terminating signal removes every entered file and the process dies of
// that signal; a file that was kept or forgotten stays.
TEST_F(CleanupFixture, TerminatingSignalsRemoveTheFilesAndEndTheProcess) {
  for (int sig : {SIGTERM, SIGHUP, SIGPIPE}) {
    std::string a = make("a"), b = make("b"), kept = make("kept");
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::signal(sig, SIG_DFL);
      install_cleanup_signals();
      cleanup_add(a);
      cleanup_add(b);
      cleanup_forget(cleanup_add(kept));
      ::raise(sig);
      ::_exit(99);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status)) << sig;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), sig);
    }
    EXPECT_FALSE(exists(a)) << sig;
    EXPECT_FALSE(exists(b)) << sig;
    EXPECT_TRUE(exists(kept)) << sig;
    ::unlink(kept.c_str());
  }
}

// A signal that was ignored at start stays ignored (nohup).
TEST_F(CleanupFixture, IgnoredSignalStaysIgnored) {
  std::string a = make("a");
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGHUP, SIG_IGN);
    install_cleanup_signals();
    cleanup_add(a);
    ::raise(SIGHUP);
    ::_exit(7);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_TRUE(exists(a));
  ::unlink(a.c_str());
}

}  // namespace
