// Starts the companion program that registers label formats with the print system.
#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>
#include <vector>

#include "label_tool.h"

extern char** environ;

bool RunCompanionProgram(const char* pszProgram, std::span<const char* const> arguments) {
  // posix_spawn takes non-const strings but does not change them.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(pszProgram));
  for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
  argv.push_back(nullptr);

  // The program shares our standard output: what we buffered so far goes out first.
  std::fflush(stdout);
  pid_t pid = 0;
  if (posix_spawn(&pid, pszProgram, nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
