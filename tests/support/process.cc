// Child process runner for the end-to-end tests.
#include "process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

// The parent's environment, filtered below to build the child's.
extern char** environ;

// Builds argv and envp before forking, so the child only rearranges descriptors, sets limits and
// execs. The pipes are close-on-exec and dup2 clears that flag on copies 0 to 2, so only those
// reach the program. Returns a default result (status -1) when a pipe cannot be made.
ProcessResult RunProcess(const std::string& executable, const std::string& programName,
                         const std::vector<std::string>& args, const ProcessOptions& options) {
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe2(inPipe, O_CLOEXEC) || pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC)) return {};

  // The given variables replace the inherited ones of the same name: a program that reads the
  // first of two copies would otherwise never see them.
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    const std::string inherited = *e;
    const size_t equals = inherited.find('=');
    // The name keeps its '=', so "HOME=" matches a given "HOME=/x" but not "HOMEDIR=/y". An entry
    // without '=' is compared whole.
    const std::string name =
        equals == std::string::npos ? inherited : inherited.substr(0, equals + 1);
    bool replaced = false;
    for (const std::string& given : options.env) replaced = replaced || given.rfind(name, 0) == 0;
    for (const std::string& dropped : options.unset) replaced = replaced || name == dropped + "=";
    if (!replaced) envStrings.push_back(inherited);
  }
  envStrings.insert(envStrings.end(), options.env.begin(), options.env.end());
  std::vector<char*> envp;
  envp.reserve(envStrings.size() + 1);
  // The pointers stay valid because neither string vector changes before execve.
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argStrings{programName};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argStrings.size() + 1);
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // Setup failures exit with 127 like a failed exec; a failed identity switch exits with 126, so
    // tests can tell the two apart.
    if (!options.workingFolder.empty() && chdir(options.workingFolder.c_str()) != 0) _exit(127);
    if (options.fileSizeLimit >= 0) {
      // With SIGXFSZ ignored, which survives exec, a write over the limit fails with EFBIG instead
      // of killing the child.
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                   static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.addressSpaceLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.addressSpaceLimit),
                   static_cast<rlim_t>(options.addressSpaceLimit)};
      setrlimit(RLIMIT_AS, &limit);
    }
    // setgroups runs first, while the process is still root; setgid comes before setuid because a
    // process that is no longer root could not change its group.
    if (options.runAsUser >= 0 &&
        (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(options.runAsGroup)) != 0 ||
         setuid(static_cast<uid_t>(options.runAsUser)) != 0))
      _exit(126);
    execve(executable.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);

  ProcessResult result;
  size_t inputDone = 0;
  int inFd = inPipe[1];
  // With no input, the write end closes at once, so the child reads end of file.
  if (options.input.empty()) {
    close(inFd);
    inFd = -1;
  }
  bool outOpen = true, errOpen = true;
  // Both outputs and the input are pumped in one poll loop, so a child blocked on a full output
  // pipe cannot deadlock with a parent blocked feeding it. poll ignores the negative descriptors
  // of closed streams.
  while (outOpen || errOpen) {
    pollfd fds[3] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                     {errOpen ? errPipe[0] : -1, POLLIN, 0},
                     {inFd, POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        (i == 0 ? outOpen : errOpen) = false;
      }
    }
    if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(inFd, options.input.data() + inputDone, options.input.size() - inputDone);
      if (n > 0) inputDone += static_cast<size_t>(n);
      // A write error stops the feeding; any input still unsent is dropped.
      if (n < 0 || inputDone == options.input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
  }
  if (inFd >= 0) close(inFd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal reports 128 plus its number; SIGKILL (9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Every thread is created first and spins until `go` is set, so the runs start together. Each
// writes only its own slot, so results needs no lock, and all are joined before the return.
std::vector<ProcessResult> RunAtOnce(int count, const std::function<ProcessResult(int)>& run) {
  std::vector<ProcessResult> results(static_cast<size_t>(count));
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      results[static_cast<size_t>(i)] = run(i);
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  return results;
}
