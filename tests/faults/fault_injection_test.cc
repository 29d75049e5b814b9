// Failures and crashes at every call by which the tools change a model's files.
//
// Each write path is run once under strace to record the calls it makes on files in the model's
// folder (and in the folder of a settings file given with -rcfile). Then, on freshly laid files,
// the path is run again once per recorded call, with strace injecting into that one call:
//   crash: the call is refused and the process killed before it runs. Every file must hold its
//          whole old or whole new content, and the next run of the same command must succeed and
//          leave exactly the expected files.
//   fail:  the call fails with the error a real failure would give. The run must report it as
//          the tool reports a file it cannot write, every file must be old or new, and nothing may
//          be left behind; calls with a sound way round (the table kTolerated) must instead be
//          got round, with all the work done.
//   read:  each read of a model file fails with EIO, with the same expectations as "fail".
//
// Some paths refuse a call in every run, so that a fallback does the work and its own calls are
// failed and crashed in turn: every hard link (the settings backup is then copied), and every
// copy_file_range (bulk copies then go through a buffer, as where the kernel does not offer
// them between two files, EXDEV, or at all, ENOSYS).
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "label_tool_fixture.h"
#include "settool_e2e_support.h"
#include "strace_log.h"

namespace {

namespace fs = std::filesystem;

// ---- The model the runs start from ----

const std::string kCapability = std::string(settool_e2e::kCapabilityWithoutLabels) +
                                "CvL0D1D03E73C90/Address Small\n"
                                "CvL0A170280D41E/Cable Flag\n";
constexpr char kSelected[] = "CvL0D1D03E73C90";  // "Address Small", the settings' MediaSize
constexpr char kOther[] = "CvL0A170280D41E";     // "Cable Flag"
constexpr char kNewName[] = "New Label Format";
constexpr char kIdPlaceholder[] = "<identifier>";

std::string Settings(const settool_e2e::SettingValues& changes = {}) {
  settool_e2e::SettingValues values = {{"MediaSize", kSelected}};
  for (const auto& [key, value] : changes) values[key] = value;
  return settool_e2e::SettingsText("kx230", values);
}

// ---- The write paths ----

enum class Tool { kSettingsTool, kLabelTool };
enum class Change { kCopies, kAdd, kDeleteSelected, kDeleteOther };

struct WritePath {
  const char* name;
  Tool tool;
  Change change;
  std::vector<std::string> args;
  bool rcFile;       // the settings file is given with -rcfile, in a scratch folder
  bool linkRefused;  // every hard link fails (EXDEV), so the backup is made by copying
  int copyRefused;   // every copy_file_range fails with this error (0: none is refused)
};

const WritePath kPaths[] = {
    {"SettingsCopies",
     Tool::kSettingsTool,
     Change::kCopies,
     {"-P", "KX230", "-copy", "5"},
     false,
     false,
     0},
    {"SettingsCopiesBackupCopied",
     Tool::kSettingsTool,
     Change::kCopies,
     {"-P", "KX230", "-copy", "5"},
     false,
     true,
     0},
    {"SettingsCopiesBackupCopiedAcrossDevices",
     Tool::kSettingsTool,
     Change::kCopies,
     {"-P", "KX230", "-copy", "5"},
     false,
     true,
     EXDEV},
    {"SettingsCopiesBackupCopiedWithoutKernelCopy",
     Tool::kSettingsTool,
     Change::kCopies,
     {"-P", "KX230", "-copy", "5"},
     false,
     true,
     ENOSYS},
    {"SettingsCopiesRcFile",
     Tool::kSettingsTool,
     Change::kCopies,
     {"-P", "KX230", "-copy", "5"},
     true,
     false,
     0},
    {"LabelAdd",
     Tool::kLabelTool,
     Change::kAdd,
     {"-P", "KX230", "-n", kNewName, "-w", "29", "-h", "70"},
     false,
     false,
     0},
    {"LabelAddCopiedAcrossDevices",
     Tool::kLabelTool,
     Change::kAdd,
     {"-P", "KX230", "-n", kNewName, "-w", "29", "-h", "70"},
     false,
     false,
     EXDEV},
    {"LabelAddWithoutKernelCopy",
     Tool::kLabelTool,
     Change::kAdd,
     {"-P", "KX230", "-n", kNewName, "-w", "29", "-h", "70"},
     false,
     false,
     ENOSYS},
    {"LabelDeleteSelected",
     Tool::kLabelTool,
     Change::kDeleteSelected,
     {"-P", "KX230", "-d", "Address Small"},
     false,
     false,
     0},
    {"LabelDeleteOther",
     Tool::kLabelTool,
     Change::kDeleteOther,
     {"-P", "KX230", "-d", "Cable Flag"},
     false,
     false,
     0},
};

enum class Mode { kCrash, kFail, kReadFail };

const char* ModeName(Mode mode) {
  switch (mode) {
    case Mode::kCrash:
      return "crash";
    case Mode::kFail:
      return "fail";
    case Mode::kReadFail:
      return "read-fail";
  }
  return "";
}

// How the test names print a mode (the parameter shows beside each test's name).
void PrintTo(Mode mode, std::ostream* out) { *out << ModeName(mode); }

// ---- What a call's failure should be and how the tools should take it ----

// The error a real failure of each kind of call would give.
int ErrorFor(CallKind kind) {
  switch (kind) {
    case CallKind::kOpen:
      return EACCES;
    case CallKind::kRead:
      return EIO;
    case CallKind::kWrite:
      return ENOSPC;
    case CallKind::kSync:
      return EIO;
    case CallKind::kModeChange:
      return EPERM;
    case CallKind::kClose:
      return EIO;
    case CallKind::kRename:  // to another file system
    case CallKind::kLink:
      return EXDEV;
    case CallKind::kUnlink:
      return EACCES;
  }
  return EIO;
}

const char* ErrorName(int error) {
  switch (error) {
    case EACCES:
      return "EACCES";
    case EIO:
      return "EIO";
    case ENOSPC:
      return "ENOSPC";
    case EPERM:
      return "EPERM";
    case EXDEV:
      return "EXDEV";
    case ENOSYS:
      return "ENOSYS";
  }
  return "EIO";
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Calls whose failure has a sound way round: the run must succeed with all its work done. One
// failure leaves a file behind that does no harm: the settings tool's backup, which the next run
// replaces and removes.
struct Tolerance {
  const char* call;
  const char* reason;
  bool (*matches)(const FileCall&);
  bool leavesBackup = false;  // the settings file's ".old" backup may stay until the next run
};

const Tolerance kTolerated[] = {
    {"open of the model's inf folder for the lock", "the run goes on unlocked",
     [](const FileCall& c) { return c.kind == CallKind::kOpen && c.onFolder && c.forLock; }},
    {"open of a folder to sync it", "the rename is done; syncing its folder is best effort",
     [](const FileCall& c) { return c.kind == CallKind::kOpen && c.onFolder && !c.forLock; }},
    {"fsync of a folder", "some file systems refuse to sync a folder; the rename stands",
     [](const FileCall& c) { return c.kind == CallKind::kSync && c.onFolder; }},
    {"close of a descriptor that was only read", "nothing written through it can be lost",
     [](const FileCall& c) { return c.kind == CallKind::kClose && !c.writtenDescriptor; }},
    {"hard link of the settings file to its backup", "the backup is made by copying instead",
     [](const FileCall& c) { return c.kind == CallKind::kLink; }},
    // In a freshly laid folder the only removal of the backup that finds one is the last.
    {"removal of the settings backup once the new settings file is in place",
     "the new settings stand; the next run replaces the stale backup and removes it",
     [](const FileCall& c) {
       return c.kind == CallKind::kUnlink && c.succeeded && EndsWith(c.path, ".old");
     },
     true},
};

const Tolerance* ToleranceFor(const FileCall& call) {
  for (const Tolerance& tolerance : kTolerated)
    if (tolerance.matches(call)) return &tolerance;
  return nullptr;
}

// ---- Files ----

using Files = std::map<std::string, std::string>;  // path -> content ("<missing>" when absent)

std::string Describe(const Files& files) {
  std::ostringstream out;
  for (const auto& [path, content] : files) out << "\n--- " << path << "\n" << content;
  return out.str();
}

class FaultInjectionTest : public testing::TestWithParam<std::tuple<int, Mode>> {
 protected:
  void SetUp() override {
    // Elsewhere a machine without strace skips these tests; in CI they must not vanish.
    strace_ = FindStrace();
    if (strace_.empty()) {
      if (InCi()) FAIL() << "strace is not installed: the fault tests need it";
      GTEST_SKIP() << "strace is not installed: the fault tests need it";
    }
    const ProcessResult probe = RunProcess(strace_, "strace", {"-o", "/dev/null", "true"});
    if (probe.status != 0) {
      if (InCi()) FAIL() << "strace cannot trace here (ptrace refused?): " << probe.err;
      GTEST_SKIP() << "strace cannot trace here (ptrace refused?): " << probe.err;
    }

    scratch_ = CV_TEST_SCRATCH "/faults";
    RemoveTree(scratch_);
    MakeFolders(scratch_ + "/bin");
    MakeFolders(RcFolder());
    // The tools learn their model from the name they are run under.
    fs::create_symlink(CV_SETTOOL_EXE, scratch_ + "/bin/cvsettool_kx230");
    fs::create_symlink(CV_LABELSIZER_EXE, scratch_ + "/bin/labelsizer_kx230");
  }

  void TearDown() override {
    RemoveTree(model_.Folder());
    RemoveTree(scratch_);
  }

  const WritePath& Path() const { return kPaths[std::get<0>(GetParam())]; }
  Mode TestMode() const { return std::get<1>(GetParam()); }

  std::string RcFolder() const { return scratch_ + "/rc"; }
  std::string SettingsPath() const {
    return Path().rcFile ? RcFolder() + "/desk.rc" : model_.Settings();
  }
  std::string ProgramName() const {
    return Path().tool == Tool::kSettingsTool ? "cvsettool_kx230" : "labelsizer_kx230";
  }
  std::vector<std::string> Args() const {
    std::vector<std::string> args = Path().args;
    if (Path().rcFile) args.insert(args.end(), {"-rcfile", SettingsPath()});
    return args;
  }
  // The folders whose files the runs may change: calls on files in them are recorded.
  std::vector<std::string> Folders() const {
    std::vector<std::string> folders = {model_.Folder()};
    if (Path().rcFile) folders.push_back(RcFolder());
    return folders;
  }
  // The folders that must hold the expected files and nothing else (the companion program
  // keeps its own files in lpd/).
  std::vector<std::string> ListedFolders() const {
    std::vector<std::string> folders = {model_.InfFolder()};
    if (Path().rcFile) folders.push_back(RcFolder());
    return folders;
  }

  // Runs in CI: the CI variable is set to anything but "" or "false".
  static bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::strcmp(ci, "false") != 0;
  }

  static std::string FindStrace() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
      std::string candidate = folder + "/strace";
      if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
  }

  // The files as laid before each run.
  Files OldFiles() const {
    Files files = {{model_.Capability(), kCapability},
                   {model_.Settings(), Settings()},
                   {model_.PaperTable(), kPaperTable},
                   {model_.ImagingArea(), kImagingArea}};
    if (Path().rcFile) files[SettingsPath()] = Settings();
    return files;
  }

  // The files after a successful run, custom label identifiers replaced by kIdPlaceholder.
  Files NewFiles() const {
    Files files = OldFiles();
    switch (Path().change) {
      case Change::kCopies:
        files[SettingsPath()] = Settings({{"Copies", "5"}});
        break;
      case Change::kAdd:
        files[model_.Capability()] =
            ReplaceOnce(kCapability, "[CustomTape]\n",
                        "[CustomTape]\n" + std::string(kIdPlaceholder) + "/" + kNewName + "\n");
        files[model_.PaperTable()] =
            kPaperTable + kIdPlaceholder + "/" + kNewName + ":\t306\t754\n";
        files[model_.ImagingArea()] =
            kImagingArea + kIdPlaceholder + ":\t4.32\t8.40\t77.76\t189.72\n";
        break;
      case Change::kDeleteSelected:
      case Change::kDeleteOther: {
        const std::string id = Path().change == Change::kDeleteSelected ? kSelected : kOther;
        files[model_.Capability()] = WithoutLinesHolding(kCapability, id);
        files[model_.PaperTable()] = WithoutLinesHolding(kPaperTable, id);
        files[model_.ImagingArea()] = WithoutLinesHolding(kImagingArea, id);
        if (Path().change == Change::kDeleteSelected)
          files[model_.Settings()] = Settings({{"MediaSize", "29x90"}});
        break;
      }
    }
    return files;
  }

  void Lay() const {
    Files old = OldFiles();
    std::map<std::string, std::string> relative;
    for (const auto& [path, content] : old)
      if (path.rfind(model_.Folder() + "/", 0) == 0)
        relative[path.substr(model_.Folder().size() + 1)] = content;
    model_.Lay(relative);
    if (Path().tool == Tool::kLabelTool) WriteCompanionDouble(model_);
    if (Path().rcFile) {
      RemoveTree(RcFolder());
      WriteFileOrDie(SettingsPath(), old.at(SettingsPath()));
    }
  }

  // The files as they stand, the new format's identifier (taken from the capability file)
  // replaced by kIdPlaceholder wherever it appears.
  Files CurrentFiles() const {
    Files files;
    for (const auto& [path, content] : OldFiles()) files[path] = ContentOrMissing(path);
    const std::string id = IdentifierOf(files[model_.Capability()], kNewName);
    if (!id.empty())
      for (auto& [path, content] : files)
        for (size_t at = content.find(id); at != std::string::npos; at = content.find(id, at))
          content.replace(at, id.size(), kIdPlaceholder);
    return files;
  }

  // Every file holds its whole old or its whole new content.
  void ExpectOldOrNew(const std::string& context) const {
    const Files old = OldFiles(), now = NewFiles(), current = CurrentFiles();
    for (const auto& [path, content] : current)
      EXPECT_TRUE(content == old.at(path) || content == now.at(path))
          << context << "\n"
          << path << " is neither old nor new:\n"
          << content;
  }

  // A run that reports a failure has left the file it failed on as it was: the settings tool
  // every file, the label tool the file it was rewriting (those it finished keep their changes).
  void ExpectFailedFileUntouched(const FileCall& call, const std::string& context) const {
    const Files old = OldFiles(), current = CurrentFiles();
    if (Path().tool == Tool::kSettingsTool) {
      EXPECT_EQ(current, old) << context << Describe(current);
      return;
    }
    // The file a call works on: itself, or the one whose name its copy's name extends.
    for (const auto& [path, content] : old) {
      if (call.path == path || call.target == path || call.path.rfind(path + ".", 0) == 0) {
        EXPECT_EQ(current.at(path), content) << context << "\n" << path << " was changed";
      }
    }
  }

  // The listed folders hold the model's files and nothing else (but `extra`, when given).
  void ExpectNothingLeft(const std::string& context, const std::string& extra = "") const {
    Files files = OldFiles();
    if (!extra.empty()) files[extra] = "";
    for (const std::string& folder : ListedFolders()) {
      std::vector<std::string> expected;
      for (const auto& [path, content] : files)
        if (fs::path(path).parent_path() == folder) expected.push_back(fs::path(path).filename());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(FolderEntries(folder), expected) << context << "\nin " << folder;
    }
  }

  void ExpectNewFiles(const std::string& context) const {
    EXPECT_EQ(CurrentFiles(), NewFiles()) << context << Describe(CurrentFiles());
    ExpectNothingLeft(context);
  }

  // Runs the path under strace, writing its log to `log`, with the given injections on top of
  // those the path always makes.
  ProcessResult RunTraced(const std::string& log, const std::string& injection) const {
    std::vector<std::string> args = {"-o", log, "-y", "-e",
                                     std::string("trace=") + kTracedSyscalls};
    if (Path().linkRefused) args.insert(args.end(), {"-e", "inject=link,linkat:error=EXDEV"});
    if (Path().copyRefused != 0)
      args.insert(args.end(), {"-e", std::string("inject=copy_file_range:error=") +
                                         ErrorName(Path().copyRefused)});
    if (!injection.empty()) args.insert(args.end(), {"-e", "inject=" + injection});
    args.push_back("--");
    args.push_back("./" + ProgramName());
    for (const std::string& arg : Args()) args.push_back(arg);
    ProcessOptions options;
    options.workingFolder = scratch_ + "/bin";
    // The leak checker stops the process with ptrace at exit, which a traced process cannot.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env = {std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                   "detect_leaks=0"};
    return RunProcess(strace_, "strace", args, options);
  }

  ProcessResult RunPlain() const {
    return RunProcess(Path().tool == Tool::kSettingsTool ? CV_SETTOOL_EXE : CV_LABELSIZER_EXE,
                      ProgramName(), Args());
  }

  TraceLog ReadLog(const std::string& log) const { return ParseTraceLog(ReadFileOrDie(log)); }

  // What a successful run prints and returns.
  void ExpectSuccess(const ProcessResult& result, const std::string& context) const {
    EXPECT_EQ(result.status, 0) << context << "\n" << result.out << result.err;
    EXPECT_EQ(result.out, "") << context;
    if (Path().tool == Tool::kSettingsTool) {
      EXPECT_EQ(result.err, "") << context;
    }
  }

  // What a run should print and return when `call` (the index-th recorded call) fails.
  void ExpectFailure(const ProcessResult& result, const std::vector<FileCall>& calls, size_t index,
                     int error, const std::string& context) const {
    const FileCall& call = calls[index];
    if (Path().tool == Tool::kSettingsTool) {
      EXPECT_EQ(result.status, 1) << context << "\n" << result.err;
      EXPECT_EQ(result.out, "") << context;
      EXPECT_EQ(result.err, settool_e2e::CannotOpen(SettoolFailurePath(calls, index))) << context;
      return;
    }
    EXPECT_EQ(result.status, 255) << context << "\n" << result.out << result.err;
    // A delete prints the failing call's error text; so does an add whose first step, the
    // delete of the same name, failed. The add step itself prints nothing.
    const bool inDelete = Path().change != Change::kAdd || call.spawnsBefore <= 1;
    EXPECT_EQ(result.out, inDelete ? std::string(std::strerror(error)) + "\n" : "") << context;
  }

  // The path the settings tool names when a call fails: the file being read while the files
  // are read, the backup while the backup is being made, the settings file after that.
  std::string SettoolFailurePath(const std::vector<FileCall>& calls, size_t index) const {
    std::string backup = SettingsPath() + ".old";
    size_t backupStart = calls.size(), backupDone = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
      const FileCall& c = calls[i];
      if (backupStart == calls.size() && (c.path == backup || c.target == backup)) backupStart = i;
      if (backupDone == calls.size() && c.target == backup && c.succeeded &&
          (c.kind == CallKind::kLink || c.kind == CallKind::kRename))
        backupDone = i;
    }
    if (index >= backupStart && index <= backupDone) return backup;
    if (index < backupStart && calls[index].kind == CallKind::kRead) return calls[index].path;
    return SettingsPath();
  }

  // Records the path's calls on freshly laid files, and checks that the run did its work.
  std::vector<FileCall> Record() const {
    Lay();
    const std::string log = scratch_ + "/record.log";
    const ProcessResult result = RunTraced(log, "");
    ExpectSuccess(result, "the recording run");
    ExpectNewFiles("the recording run");
    std::vector<FileCall> calls = FileCallsIn(ReadLog(log), Folders());
    if (Path().copyRefused != 0) ExpectCopiedThroughTheBuffer(calls);
    // A recording that missed the renames that put the files in place would test nothing.
    const Files old = OldFiles();
    for (const auto& file : NewFiles()) {
      const std::string& path = file.first;
      if (file.second == old.at(path)) continue;
      EXPECT_TRUE(std::any_of(
          calls.begin(), calls.end(),
          [&](const FileCall& c) { return c.kind == CallKind::kRename && c.target == path; }))
          << "no rename onto " << path << " recorded";
    }
    return calls;
  }

  // Each refused copy_file_range was followed by the copy through the buffer: reads of the file
  // it was to copy from and writes to the new file. (Whether the copy came out right, the
  // recording run's comparison of every file shows.)
  static void ExpectCopiedThroughTheBuffer(const std::vector<FileCall>& calls) {
    int refused = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
      const FileCall& copy = calls[i];
      if (copy.syscall != "copy_file_range") continue;
      EXPECT_FALSE(copy.succeeded) << copy.line;
      ++refused;
      const auto read = std::find_if(
          calls.begin() + static_cast<std::ptrdiff_t>(i), calls.end(),
          [&](const FileCall& c) { return c.kind == CallKind::kRead && c.path == copy.source; });
      EXPECT_NE(read, calls.end()) << "no read of " << copy.source << " after " << copy.line;
      EXPECT_TRUE(std::any_of(
          read, calls.end(),
          [&](const FileCall& c) { return c.syscall == "write" && c.path == copy.path; }))
          << "no write of the copy " << copy.path << " after " << copy.line;
    }
    EXPECT_GT(refused, 0) << "the path made no bulk copy: the copy_file_range fallback never ran";
  }

  std::string strace_;
  std::string scratch_;
  const ModelFiles model_{CV_TEST_ROOT, "kx230"};
};

std::string Describe(const FileCall& call, const std::string& what) {
  return what + " at call " + call.syscall + " #" + std::to_string(call.ordinal) + ": " + call.line;
}

TEST_P(FaultInjectionTest, EveryCallOnTheModelFiles) {
  const std::vector<FileCall> recorded = Record();
  ASSERT_FALSE(HasFailure()) << "the path does not run cleanly under strace";
  const std::string log = scratch_ + "/run.log";
  int tried = 0, tolerated = 0;

  for (size_t i = 0; i < recorded.size(); ++i) {
    const FileCall& call = recorded[i];
    if (TestMode() == Mode::kReadFail ? call.ChangesFiles() : !call.ChangesFiles()) continue;
    if (Path().linkRefused && call.kind == CallKind::kLink) continue;  // refused in every run
    if (Path().copyRefused != 0 && call.syscall == "copy_file_range") continue;  // the same
    ++tried;
    Lay();

    if (TestMode() == Mode::kCrash) {
      const std::string context = Describe(call, "killed");
      const ProcessResult crashed = RunTraced(
          log, call.syscall + ":error=EIO:signal=SIGKILL:when=" + std::to_string(call.ordinal));
      ASSERT_EQ(crashed.status, 128 + SIGKILL) << context << "\n" << crashed.out << crashed.err;
      // The process died in the very call that was recorded, before it ran.
      const TraceLog trace = ReadLog(log);
      ASSERT_TRUE(trace.killed && !trace.calls.empty()) << context;
      EXPECT_TRUE(SameCall(trace.calls.back(), call) && trace.calls.back().result == "?")
          << context << "\nthe log ends in another call: " << trace.calls.back().name;
      ExpectOldOrNew(context);
      const ProcessResult rerun = RunPlain();
      EXPECT_EQ(rerun.status, 0) << context << ", then run again:\n" << rerun.out << rerun.err;
      ExpectNewFiles(context + ", then run again");
      continue;
    }

    const int error = ErrorFor(call.kind);
    const std::string context = Describe(call, std::string("failing with ") + ErrorName(error));
    const ProcessResult result = RunTraced(
        log, call.syscall + ":error=" + ErrorName(error) + ":when=" + std::to_string(call.ordinal));
    const TraceLog trace = ReadLog(log);
    EXPECT_TRUE(std::any_of(trace.calls.begin(), trace.calls.end(),
                            [&](const TracedCall& c) { return c.injected && SameCall(c, call); }))
        << context << "\nthe failure went into another call";

    if (const Tolerance* tolerance = ToleranceFor(call)) {
      ++tolerated;
      const std::string why =
          context + " (tolerated: " + tolerance->call + ": " + tolerance->reason + ")";
      ExpectSuccess(result, why);
      if (!tolerance->leavesBackup) {
        ExpectNewFiles(why);
        continue;
      }
      const std::string backup = SettingsPath() + ".old";
      EXPECT_EQ(CurrentFiles(), NewFiles()) << why;
      EXPECT_EQ(ContentOrMissing(backup), OldFiles().at(SettingsPath())) << why;
      ExpectNothingLeft(why, backup);
      const ProcessResult next = RunPlain();
      ExpectSuccess(next, why + ", then the next run");
      ExpectNewFiles(why + ", then the next run");
      continue;
    }
    ExpectFailure(result, recorded, i, error, context);
    ExpectOldOrNew(context);
    ExpectFailedFileUntouched(call, context);
    ExpectNothingLeft(context);
  }

  std::cout << "[ faults   ] " << Path().name << ", " << ModeName(TestMode()) << ": " << tried
            << " calls tried";
  if (TestMode() != Mode::kCrash) std::cout << ", " << tolerated << " of them tolerated";
  std::cout << "\n";
  RecordProperty("calls_tried", tried);
  RecordProperty("calls_tolerated", tolerated);
  // Every path reads its files and changes at least one: a mode that tried nothing recorded
  // wrongly.
  EXPECT_GT(tried, 0) << "no calls recorded for this mode";
}

std::string TestName(const testing::TestParamInfo<std::tuple<int, Mode>>& info) {
  const Mode mode = std::get<1>(info.param);
  return std::string(kPaths[std::get<0>(info.param)].name) + (mode == Mode::kCrash  ? "_Crash"
                                                              : mode == Mode::kFail ? "_Fail"
                                                                                    : "_ReadFail");
}

INSTANTIATE_TEST_SUITE_P(WritePaths, FaultInjectionTest,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(kPaths))),
                                          testing::Values(Mode::kCrash, Mode::kFail,
                                                          Mode::kReadFail)),
                         TestName);

}  // namespace
