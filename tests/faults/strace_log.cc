// The strace log reader of the fault tests.
#include "strace_log.h"

#include <cctype>
#include <map>
#include <sstream>
#include <string_view>

namespace {

// Where a system call keeps the things FileCallsIn looks at; -1 where it has none.
struct SyscallShape {
  const char* name;
  CallKind kind;
  int descriptorArg;  // the descriptor it acts on
  int pathArg;        // the path it acts on
  int dirArg;         // the folder descriptor that a relative pathArg starts from
  int targetArg;      // the second path of a rename or link
  int targetDirArg;
  int flagsArg;  // the open flags
};

// Argument positions are 0-based indices into TracedCall::args. For example, openat(AT_FDCWD</w>,
// "f", O_RDONLY) takes its path from argument 1, its folder from argument 0 and its flags from
// argument 2. A name that is not listed here gets no shape, and FileCallsIn passes over it.
constexpr SyscallShape kShapes[] = {
    {"open", CallKind::kOpen, -1, 0, -1, -1, -1, 1},
    {"creat", CallKind::kOpen, -1, 0, -1, -1, -1, -1},
    {"openat", CallKind::kOpen, -1, 1, 0, -1, -1, 2},
    {"read", CallKind::kRead, 0, -1, -1, -1, -1, -1},
    {"pread64", CallKind::kRead, 0, -1, -1, -1, -1, -1},
    {"readv", CallKind::kRead, 0, -1, -1, -1, -1, -1},
    {"write", CallKind::kWrite, 0, -1, -1, -1, -1, -1},
    {"pwrite64", CallKind::kWrite, 0, -1, -1, -1, -1, -1},
    {"writev", CallKind::kWrite, 0, -1, -1, -1, -1, -1},
    // The label tool's bulk copy: what matters is the copy it writes (its third argument).
    {"copy_file_range", CallKind::kWrite, 2, -1, -1, -1, -1, -1},
    {"ftruncate", CallKind::kWrite, 0, -1, -1, -1, -1, -1},
    {"fsync", CallKind::kSync, 0, -1, -1, -1, -1, -1},
    {"fdatasync", CallKind::kSync, 0, -1, -1, -1, -1, -1},
    {"fchmod", CallKind::kModeChange, 0, -1, -1, -1, -1, -1},
    {"chmod", CallKind::kModeChange, -1, 0, -1, -1, -1, -1},
    {"fchmodat", CallKind::kModeChange, -1, 1, 0, -1, -1, -1},
    {"close", CallKind::kClose, 0, -1, -1, -1, -1, -1},
    {"rename", CallKind::kRename, -1, 0, -1, 1, -1, -1},
    {"renameat", CallKind::kRename, -1, 1, 0, 3, 2, -1},
    {"renameat2", CallKind::kRename, -1, 1, 0, 3, 2, -1},
    {"link", CallKind::kLink, -1, 0, -1, 1, -1, -1},
    {"linkat", CallKind::kLink, -1, 1, 0, 3, 2, -1},
    {"unlink", CallKind::kUnlink, -1, 0, -1, -1, -1, -1},
    {"unlinkat", CallKind::kUnlink, -1, 1, 0, -1, -1, -1},
};

// These calls carry no file, so they have no shape; FileCallsIn only counts them to fill
// spawnsBefore.
constexpr std::string_view kSpawnCalls[] = {"clone", "clone3", "fork", "vfork"};
// Each flag is matched as a substring of the printed flags, so "O_RDWR|O_CLOEXEC" counts as
// writing.
constexpr std::string_view kWritingOpenFlags[] = {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC"};
// strace appends this to the result it made up; ParseTraceLog strips it and sets injected.
constexpr std::string_view kInjectedMark = " (INJECTED)";
// SamePath ignores this many trailing characters when comparing two names of equal length.
constexpr size_t kUniqueSuffixLength = 6;  // what mkstemp puts in place of "XXXXXX"

// A linear search by exact name that returns a pointer into the static table. It returns nullptr
// for untracked names such as flock or clone.
const SyscallShape* ShapeOf(const std::string& name) {
  for (const SyscallShape& shape : kShapes)
    if (name == shape.name) return &shape;
  return nullptr;
}

bool Holds(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

// Splits "a, "b, c", {x, y}" into its top-level arguments; `end` gets the position after the
// closing parenthesis of the argument list that starts at `start`.
std::vector<std::string> SplitArguments(const std::string& line, size_t start, size_t* end) {
  std::vector<std::string> args;
  std::string current;
  // Depth counts brackets opened inside an argument, so the commas in {x, y} stay in that
  // argument. A closing bracket seen at depth 0 is the list's own ')' and ends the scan.
  int depth = 0;
  bool inString = false;
  size_t i = start;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    // Inside quotes everything is copied as it stands. A backslash copies the next character too,
    // so an escaped \" does not end the string.
    if (inString) {
      current += c;
      if (c == '\\' && i + 1 < line.size()) {
        current += line[++i];
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    // The quote itself falls through to the append below and is kept, which StringArgument relies
    // on.
    if (c == '"') {
      inString = true;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == '<' && !current.empty() &&
               (std::isdigit(static_cast<unsigned char>(current.back())) ||
                current.back() == 'D')) {
      // A descriptor's path: "4</a/b>" or "AT_FDCWD</a>". Taken whole, commas and all.
      const size_t close = line.find('>', i);
      // With no '>' the scan stops here, and the argument read so far is still pushed below.
      if (close == std::string::npos) break;
      current += line.substr(i, close - i + 1);
      i = close;
      continue;
    } else if (c == ')' || c == ']' || c == '}') {
      if (depth == 0) break;
      --depth;
    } else if (c == ',' && depth == 0) {
      args.push_back(current);
      current.clear();
      // Skips the one space strace prints after each comma, so no argument starts with a blank.
      if (i + 1 < line.size() && line[i + 1] == ' ') ++i;
      continue;
    }
    current += c;
  }
  // An empty list "()" gives no arguments rather than one empty string.
  if (!current.empty() || !args.empty()) args.push_back(current);
  *end = i + 1;
  return args;
}

// The path of a descriptor argument ("4</a/b>", "AT_FDCWD</a>"); "" for any other argument.
std::string DescriptorPath(const std::string& arg) {
  // For "4</a/b>", open is 1 and the substring is taken from index 2 for 7 - 1 - 2 = 4 characters,
  // giving "/a/b".
  const size_t open = arg.find("</");
  if (open == std::string::npos || arg.back() != '>') return "";
  return arg.substr(open + 1, arg.size() - open - 2);
}

// The descriptor number of an argument or result such as "4</a/b>"; -1 when there is none.
int DescriptorNumber(const std::string& text) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return -1;
  // stoi stops at the '<', so "4</a/b>" gives 4. "AT_FDCWD</a>" and "-1 ENOENT" return -1 above
  // because they do not start with a digit.
  return std::stoi(text);
}

// The text of a quoted string argument with strace's escapes undone; "" for any other argument.
std::string StringArgument(const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '"') return "";
  std::string text;
  // The loop stops at the first unescaped quote, so anything strace printed after the closing
  // quote is dropped.
  for (size_t i = 1; i < arg.size() && arg[i] != '"'; ++i) {
    if (arg[i] != '\\' || i + 1 >= arg.size()) {
      text += arg[i];
      continue;
    }
    const char c = arg[++i];
    // An octal escape takes up to three digits, as in "\033" → 27. The scan ends one past the last
    // digit, hence the --i before the loop's own ++i.
    if (c >= '0' && c <= '7') {
      int value = 0;
      for (int n = 0; n < 3 && i < arg.size() && arg[i] >= '0' && arg[i] <= '7'; ++n, ++i)
        value = value * 8 + (arg[i] - '0');
      --i;
      text += static_cast<char>(value);
    } else {
      text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
  }
  return text;
}

// The path a call names through a path argument and, for a relative one, its folder descriptor.
std::string PathArgument(const TracedCall& call, int pathArg, int dirArg) {
  if (pathArg < 0 || pathArg >= static_cast<int>(call.args.size())) return "";
  std::string path = StringArgument(call.args[pathArg]);
  // Absolute paths, and paths with no folder argument, are returned as they are. A relative one is
  // joined to the folder descriptor's path: openat(AT_FDCWD</w>, "f.tmp", …) gives "/w/f.tmp".
  if (path.empty() || path[0] == '/' || dirArg < 0 || dirArg >= static_cast<int>(call.args.size()))
    return path;
  return DescriptorPath(call.args[dirArg]) + "/" + path;
}

bool Inside(const std::string& path, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders)
    if (path == folder || path.rfind(folder + "/", 0) == 0) return true;
  return false;
}

bool SamePath(const std::string& a, const std::string& b) {
  if (a == b) return true;
  // Names of the same length that differ only in their last six characters match. For example,
  // "/w/f.a1B2c3" matches "/w/f.Zz9y8x".
  return a.size() == b.size() && a.size() > kUniqueSuffixLength &&
         a.compare(0, a.size() - kUniqueSuffixLength, b, 0, b.size() - kUniqueSuffixLength) == 0;
}

// The paths a call acts on, without the bookkeeping of FileCallsIn.
void PathsOf(const TracedCall& call, const SyscallShape& shape, std::string* path,
             std::string* target) {
  *path = shape.descriptorArg >= 0 && shape.descriptorArg < static_cast<int>(call.args.size())
              ? DescriptorPath(call.args[shape.descriptorArg])
              : PathArgument(call, shape.pathArg, shape.dirArg);
  *target = PathArgument(call, shape.targetArg, shape.targetDirArg);
}

}  // namespace

// This is every name in kShapes, plus flock for the lock look-ahead and the spawn calls counted
// for spawnsBefore. A call that is left out here never reaches the log.
const char kTracedSyscalls[] =
    "open,creat,openat,read,pread64,readv,write,pwrite64,writev,copy_file_range,ftruncate,fsync,"
    "fdatasync,fchmod,"
    "chmod,fchmodat,close,rename,renameat,renameat2,link,linkat,unlink,unlinkat,flock,clone,"
    "clone3,fork,vfork";

TraceLog ParseTraceLog(const std::string& text) {
  TraceLog log;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The SIGKILL notice is checked before the skip below, which drops every "+++" and "---" line.
    if (line.rfind("+++ killed by SIGKILL", 0) == 0) log.killed = true;
    const size_t open = line.find('(');
    if (open == std::string::npos || line.rfind("+++", 0) == 0 || line.rfind("---", 0) == 0)
      continue;
    TracedCall call;
    call.name = line.substr(0, open);
    size_t end = 0;
    call.args = SplitArguments(line, open + 1, &end);
    // The search starts at the closing parenthesis, so a " = " inside a quoted argument is not
    // taken for the result. A line without " = " is dropped.
    const size_t equals = line.find(" = ", end > 0 ? end - 1 : 0);
    if (equals == std::string::npos) continue;
    call.result = line.substr(equals + 3);
    // "-1 EIO (Input/output error) (INJECTED)" becomes the result "-1 EIO (Input/output error)",
    // with injected set.
    if (call.result.size() >= kInjectedMark.size() &&
        call.result.compare(call.result.size() - kInjectedMark.size(), kInjectedMark.size(),
                            kInjectedMark) == 0) {
      call.injected = true;
      call.result.resize(call.result.size() - kInjectedMark.size());
    }
    log.calls.push_back(std::move(call));
  }
  return log;
}

std::vector<FileCall> FileCallsIn(const TraceLog& log, const std::vector<std::string>& folders) {
  struct Descriptor {
    bool written = false;
    bool folder = false;
  };
  // This maps a descriptor number to how its open set it up. A later open that returns the same
  // number overwrites the entry.
  std::map<int, Descriptor> descriptors;
  std::map<std::string, int> counts;
  int spawns = 0;
  std::vector<FileCall> calls;
  for (size_t i = 0; i < log.calls.size(); ++i) {
    const TracedCall& call = log.calls[i];
    // The count is taken before any filtering, so it counts every logged call of that name,
    // including ones outside the folders. It thus stays in step with strace's when= numbering.
    const int ordinal = ++counts[call.name];
    for (std::string_view spawn : kSpawnCalls)
      if (call.name == spawn) ++spawns;
    const SyscallShape* shape = ShapeOf(call.name);
    if (!shape) continue;

    FileCall file;
    file.syscall = call.name;
    file.ordinal = ordinal;
    file.kind = shape->kind;
    // A result of '-' (an error) or '?' (no return seen), or an empty result, counts as failed.
    file.succeeded = !call.result.empty() && call.result[0] != '-' && call.result[0] != '?';
    file.spawnsBefore = spawns;
    // The line is rebuilt from the parsed arguments joined with ", ", the separator whose space
    // SplitArguments dropped. The " (INJECTED)" mark is not part of it.
    file.line = call.name + "(" +
                [&] {
                  std::string joined;
                  for (const std::string& arg : call.args)
                    joined += (joined.empty() ? "" : ", ") + arg;
                  return joined;
                }() +
                ") = " + call.result;
    PathsOf(call, *shape, &file.path, &file.target);
    // The first argument of copy_file_range is the descriptor it reads from.
    if (call.name == "copy_file_range" && !call.args.empty())
      file.source = DescriptorPath(call.args[0]);

    const int fd =
        shape->descriptorArg >= 0 && shape->descriptorArg < static_cast<int>(call.args.size())
            ? DescriptorNumber(call.args[shape->descriptorArg])
            : -1;
    if (shape->kind == CallKind::kOpen) {
      const std::string flags =
          shape->flagsArg >= 0 && shape->flagsArg < static_cast<int>(call.args.size())
              ? call.args[shape->flagsArg]
              : "O_WRONLY|O_CREAT|O_TRUNC";  // creat
      Descriptor opened;
      for (std::string_view flag : kWritingOpenFlags)
        opened.written = opened.written || Holds(flags, flag);
      opened.folder = Holds(flags, "O_DIRECTORY");
      const int result = DescriptorNumber(call.result);
      // Only an open that returned a descriptor is recorded; a failed open leaves the map
      // unchanged.
      if (result >= 0) descriptors[result] = opened;
      file.onFolder = opened.folder;
      // Such an open is still in the map, with written false, so its later close does not get
      // writtenDescriptor.
      if (!opened.written && !opened.folder) continue;  // a plain read-only open changes nothing
      // This finds the first later call whose first argument has this number: openat(…,
      // O_DIRECTORY) = 5</w> followed by flock(5</w>, LOCK_EX) sets forLock.
      if (opened.folder && result >= 0) {
        // Locked when the next call on this descriptor is an flock.
        for (size_t j = i + 1; j < log.calls.size(); ++j) {
          const TracedCall& next = log.calls[j];
          if (next.args.empty() || DescriptorNumber(next.args[0]) != result) continue;
          file.forLock = next.name == "flock";
          break;
        }
      }
    } else if (fd >= 0) {
      const auto known = descriptors.find(fd);
      // A descriptor this walk never saw opened leaves both onFolder and writtenDescriptor false.
      file.onFolder = known != descriptors.end() && known->second.folder;
      file.writtenDescriptor = known != descriptors.end() && known->second.written;
      // The entry is erased after the close has been labelled, so a reused number starts fresh at
      // its next open.
      if (shape->kind == CallKind::kClose) descriptors.erase(fd);
    }
    // A call counts if either name is inside, so a rename from outside into a watched folder is
    // kept.
    if (!Inside(file.path, folders) && !Inside(file.target, folders)) continue;
    if (file.kind == CallKind::kRead && file.onFolder) continue;
    calls.push_back(std::move(file));
  }
  return calls;
}

// The name and both paths are compared, with the six-character mkstemp tolerance. Ordinal, source
// and result play no part.
bool SameCall(const TracedCall& logged, const FileCall& recorded) {
  const SyscallShape* shape = ShapeOf(logged.name);
  if (!shape || logged.name != recorded.syscall) return false;
  std::string path, target;
  PathsOf(logged, *shape, &path, &target);
  return SamePath(path, recorded.path) && SamePath(target, recorded.target);
}
