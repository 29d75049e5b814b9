// Runs a built tool as a child process and captures what it does.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ProcessResult {
  int status = -1;  // exit status; 128 + signal number when killed by a signal
  std::string out;  // standard output
  std::string err;  // standard error
};

struct ProcessOptions {
  std::string input;               // fed to standard input
  long fileSizeLimit = -1;         // RLIMIT_FSIZE in bytes for the child (SIGXFSZ ignored), or -1
  long addressSpaceLimit = -1;     // RLIMIT_AS in bytes for the child, or -1
  std::vector<std::string> env;    // NAME=value pairs, replacing a variable of that name
  std::string workingFolder;       // the child's current folder ("" keeps the parent's)
  std::vector<std::string> unset;  // names of inherited variables the child does not get
  int runAsUser = -1;   // as root: the user id the child runs as (no supplementary groups), or -1
  int runAsGroup = -1;  // with runAsUser: its group id
};

// Runs `executable` with argv[0] set to `programName` (what a user's shell would pass) and the
// given arguments; waits for it and returns its status and output.
ProcessResult RunProcess(const std::string& executable, const std::string& programName,
                         const std::vector<std::string>& args, const ProcessOptions& options = {});

// Starts `count` runs at once, run(0) to run(count - 1), each on a thread of its own, released
// together so that they overlap; returns their results in that order.
std::vector<ProcessResult> RunAtOnce(int count, const std::function<ProcessResult(int)>& run);
