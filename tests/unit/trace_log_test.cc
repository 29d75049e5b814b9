// Tests of the trace-file writer, pointed at scratch files; the failure paths run in a child
// process because they end it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <filesystem>
#include <functional>
#include <string>

#include "cvfiletool.h"
#include "sandbox.h"
#include "trace_log_internal.h"

namespace {

namespace fs = std::filesystem;

int Append(TraceLog* pLog, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
int Append(TraceLog* pLog, const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  const int written = AppendTraceLog(pLog, pszFormat, args);
  va_end(args);
  return written;
}

struct ChildResult {
  int status = -1;  // exit status; 128 + signal number when killed by a signal
  std::string out;  // what the child wrote on standard output
};

// Runs body in a forked child whose standard output goes to a pipe; a body that returns ends the
// child with status 0.
ChildResult RunInChild(const std::function<void()>& body) {
  std::fflush(nullptr);  // nothing buffered in the parent may be written twice
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    close(pipeFds[0]);
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[1]);
    body();
    std::fflush(stdout);
    _exit(0);
  }
  close(pipeFds[1]);
  ChildResult result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) != 0) {
    if (n > 0)
      result.out.append(buffer, static_cast<size_t>(n));
    else if (errno != EINTR)
      break;
  }
  close(pipeFds[0]);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus))
    result.status = WEXITSTATUS(wstatus);
  else if (WIFSIGNALED(wstatus))
    result.status = 128 + WTERMSIG(wstatus);
  return result;
}

std::string OpenError(const fs::path& path) {
  return "\n!!! log file open error.!!! [" + path.string() + "]\n";
}

std::string WriteError(const fs::path& path) {
  return "\n!!! log file write error.!!! [" + path.string() + "]\n";
}

class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(CV_TEST_SCRATCH) / "trace_log" / info->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "debuglog.txt";
  }
  void TearDown() override {
    if (log_.fp) std::fclose(log_.fp);
    fs::remove_all(dir_);
  }

  fs::path dir_;
  fs::path path_;
  std::string pathText_;
  TraceLog log_{nullptr, nullptr};

  TraceLog* Log() {
    pathText_ = path_.string();
    log_.pszPath = pathText_.c_str();
    return &log_;
  }
};

TEST_F(TraceLogTest, WritesToTheFixedTraceFile) {
  EXPECT_STREQ(kTraceLogPath, "/tmp/cvinkjet_lprng_debuglog.txt");
}

TEST_F(TraceLogTest, AppendsEachTextAtOnceInOrder) {
  WriteFileOrDie(path_.string(), "earlier run\n");
  TraceLog* log = Log();

  EXPECT_EQ(Append(log, "%s=%d\n", "copies", 5), 9);
  // Flushed: another reader sees it while the handle is still open.
  EXPECT_EQ(ReadFileOrDie(path_.string()), "earlier run\ncopies=5\n");

  EXPECT_EQ(Append(log, "second %c\n", 'x'), 9);
  EXPECT_EQ(ReadFileOrDie(path_.string()), "earlier run\ncopies=5\nsecond x\n");

  EXPECT_EQ(Append(log, "%s", ""), 0);
  EXPECT_EQ(ReadFileOrDie(path_.string()), "earlier run\ncopies=5\nsecond x\n");
}

TEST_F(TraceLogTest, CreatesAMissingFileWithMode0666LessUmask) {
  const mode_t oldMask = umask(0);
  Append(Log(), "one\n");
  umask(oldMask);
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0666u);
  EXPECT_EQ(ReadFileOrDie(path_.string()), "one\n");
}

// The handle opened by the first call serves every later one: a file removed in between is not
// created again, and the second text lands in the file the handle still holds.
TEST_F(TraceLogTest, KeepsOneHandle) {
  TraceLog* log = Log();
  Append(log, "first\n");
  FILE* const handle = log->fp;
  ASSERT_NE(handle, nullptr);
  fs::remove(path_);

  Append(log, "second\n");
  EXPECT_EQ(log->fp, handle);
  EXPECT_FALSE(fs::exists(path_));

  char content[32] = {};
  ASSERT_EQ(std::fseek(handle, 0, SEEK_SET), 0);
  EXPECT_EQ(std::fread(content, 1, sizeof content - 1, handle), 13u);
  EXPECT_STREQ(content, "first\nsecond\n");
}

TEST_F(TraceLogTest, FolderAtThePathIsAnOpenError) {
  fs::create_directory(path_);
  TraceLog* log = Log();
  const ChildResult result = RunInChild([log] { Append(log, "text\n"); });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, OpenError(path_));
  EXPECT_TRUE(fs::is_directory(path_));
}

// A link planted at the name must never redirect the trace into another file, nor create one.
TEST_F(TraceLogTest, SymbolicLinkAtThePathIsAnOpenError) {
  const fs::path existing = dir_ / "precious.txt";
  const fs::path missing = dir_ / "not-there.txt";
  WriteFileOrDie(existing.string(), "precious\n");
  for (const fs::path& target : {existing, missing}) {
    SCOPED_TRACE(target.string());
    fs::remove(path_);
    fs::create_symlink(target, path_);
    TraceLog* log = Log();
    const ChildResult result = RunInChild([log] { Append(log, "planted\n"); });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, OpenError(path_));
    EXPECT_TRUE(fs::is_symlink(path_));
  }
  EXPECT_EQ(ReadFileOrDie(existing.string()), "precious\n");
  EXPECT_FALSE(fs::exists(missing));
}

// A FIFO planted at the name would take the trace into a pipe nobody reads and block the writer
// for ever; it is refused at once, like a link. The alarm turns a hang into a failure.
TEST_F(TraceLogTest, FifoAtThePathIsAnOpenErrorWithoutBlocking) {
  ASSERT_EQ(mkfifo(path_.c_str(), 0666), 0);
  TraceLog* log = Log();
  const ChildResult result = RunInChild([log] {
    alarm(10);
    Append(log, "planted\n");
  });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, OpenError(path_));
  EXPECT_TRUE(fs::is_fifo(path_));
}

TEST_F(TraceLogTest, FailedWriteEndsTheProcess) {
  WriteFileOrDie(path_.string(), "0123456789");
  TraceLog* log = Log();
  // The file may grow to 16 bytes: the first text fits, the second does not.
  const ChildResult result = RunInChild([log] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(99);
    if (Append(log, "abcd\n") != 5) _exit(98);
    Append(log, "this text does not fit\n");
  });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, WriteError(path_));
  const std::string content = ReadFileOrDie(path_.string());
  EXPECT_EQ(content.substr(0, 15), "0123456789abcd\n");
  EXPECT_LE(content.size(), 16u);
}

}  // namespace
