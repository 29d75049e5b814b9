// Reading the log strace writes with -y (one system call a line, each descriptor followed by the
// path it stands for) and picking out the calls a run makes on files in given folders: the ones
// that change files, which the fault tests fail or crash one at a time, and the reads.
#pragma once

#include <string>
#include <vector>

// One line of the log.
struct TracedCall {
  std::string name;               // the system call, as strace names it ("openat")
  std::vector<std::string> args;  // the top-level arguments as printed
  std::string result;             // what follows " = ": "0", "4</a/b>", "-1 ENOENT (...)", "?"
  bool injected = false;          // strace made up the result ("(INJECTED)")
};

struct TraceLog {
  std::vector<TracedCall> calls;  // in the order the process made them
  bool killed = false;            // the process died of SIGKILL
};

TraceLog ParseTraceLog(const std::string& text);

// What a call does to a file, as far as the fault tests care.
enum class CallKind {
  kOpen,        // creates or opens a file for writing, or opens a folder
  kRead,        // reads a file
  kWrite,       // writes or truncates a file
  kSync,        // fsync or fdatasync
  kModeChange,  // fchmod, chmod, fchmodat
  kClose,
  kRename,
  kLink,
  kUnlink,
};

// A call on a file or folder inside the watched folders.
struct FileCall {
  std::string syscall;  // for strace's inject=
  int ordinal = 0;      // 1-based among the process's calls of that system call: inject's when=
  CallKind kind = CallKind::kOpen;
  std::string path;                // the file or folder it acts on
  std::string target;              // the new name of a rename or link
  std::string source;              // the file a copy_file_range reads from
  bool onFolder = false;           // it acts on a folder (an O_DIRECTORY open or such a descriptor)
  bool writtenDescriptor = false;  // a close of a descriptor opened for writing
  bool forLock = false;            // a folder open whose descriptor is then locked (flock)
  bool succeeded = false;          // it returned without an error
  int spawnsBefore = 0;            // child processes started before it (clone, fork, vfork)
  std::string line;                // how the log showed it, for messages

  bool ChangesFiles() const { return kind != CallKind::kRead; }
};

// The calls of the log on paths inside `folders` (a folder itself counts): every call of the
// kinds above except opens that neither create nor write a file nor open a folder, which change
// nothing. Reads are included; ChangesFiles() tells them apart.
std::vector<FileCall> FileCallsIn(const TraceLog& log, const std::vector<std::string>& folders);

// The system calls to hand strace's -e trace= for FileCallsIn to see everything it needs.
extern const char kTracedSyscalls[];

// True when the logged call is the same call on the same file as `recorded`. A name that ends in
// six characters chosen at random (mkstemp) matches the same name with any six characters there.
bool SameCall(const TracedCall& logged, const FileCall& recorded);
