// Shared parts of the CUPS tests: one private scheduler per test suite, queues made from the
// sample PPDs, the built mediareg run against it, and readers for what the print system offers.
#pragma once

#include <sys/stat.h>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "private_cupsd.h"
#include "process.h"
#include "sandbox.h"

// The sample PPD of a model: samples/<model>/ppd/<MODEL>.ppd.
inline std::string SamplePpd(const std::string& model) {
  std::string upper = model;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return std::string(CV_SAMPLES_DIR) + "/" + model + "/ppd/" + upper + ".ppd";
}

// A test suite that shares one scheduler, started with the open policy. Without the scheduler
// program the suite is skipped on a developer's machine but fails under CI (CI=true), where
// tests/run-all.sh has installed it.
class CupsSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cupsd_ = std::make_unique<PrivateCupsd>();
    startError_ = cupsd_->Start();
  }
  static void TearDownTestSuite() { cupsd_.reset(); }

  void SetUp() override {
    if (access("/usr/sbin/cupsd", X_OK) != 0) {
      const char* ci = std::getenv("CI");
      if (ci && std::string(ci) == "true")
        FAIL() << "/usr/sbin/cupsd is missing: tests/run-all.sh installs cups-daemon";
      GTEST_SKIP() << "/usr/sbin/cupsd is missing (Debian package cups-daemon)";
    }
    ASSERT_EQ(startError_, "") << "the private scheduler did not start";
    if (!cupsd_->Running()) {
      // A test before this one stopped it.
      const std::string error = cupsd_->Start();
      ASSERT_EQ(error, "");
    }
  }

  static PrivateCupsd& Cupsd() { return *cupsd_; }

  // Makes a queue from a PPD, printing to `deviceUri`, enabled and accepting jobs.
  static void MakeQueue(const std::string& queue, const std::string& ppd,
                        const std::string& deviceUri = "file:///dev/null") {
    const ProcessResult made =
        Cupsd().RunClient("lpadmin", {"-p", queue, "-E", "-v", deviceUri, "-P", ppd});
    ASSERT_EQ(made.status, 0) << made.err << Cupsd().ErrorLogTail();
    ASSERT_NE(Cupsd().ServedPpd(queue), "") << "no PPD served for " << queue;
  }

  static ProcessResult RunMediareg(const std::vector<std::string>& args,
                                   const ProcessOptions& options) {
    return RunProcess(CV_MEDIAREG_EXE, "mediareg", args, options);
  }
  static ProcessResult RunMediareg(const std::vector<std::string>& args) {
    return RunMediareg(args, Cupsd().ClientOptions());
  }
  static std::vector<std::string> AddArgs(const std::string& queue, const std::string& name,
                                          int width, int height, const std::string& identifier) {
    return {"-P",      queue,
            "-n",      name,
            "-w",      std::to_string(width),
            "-h",      std::to_string(height),
            "-specid", identifier,
            "-show",   "0"};
  }
  static std::vector<std::string> DeleteArgs(const std::string& queue, const std::string& name) {
    return {"-P", queue, "-d", name, "-show", "0"};
  }

 private:
  static inline std::unique_ptr<PrivateCupsd> cupsd_;
  static inline std::string startError_;
};

// The lines of a text.
inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The choices `lpoptions -p <queue> -l` lists for PageSize, the default marked with "*";
// empty when there is no PageSize line.
inline std::vector<std::string> PageSizeChoices(const PrivateCupsd& cupsd,
                                                const std::string& queue) {
  const ProcessResult listed = cupsd.RunClient("lpoptions", {"-p", queue, "-l"});
  for (const std::string& line : LinesOf(listed.out)) {
    if (line.rfind("PageSize/", 0) != 0) continue;
    std::vector<std::string> choices;
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string word; words >> word;) choices.push_back(word);
    return choices;
  }
  return {};
}

inline bool Contains(const std::vector<std::string>& list, const std::string& item) {
  for (const std::string& entry : list)
    if (entry == item) return true;
  return false;
}

// How many lines of a PPD define a size under one keyword: "*PageSize k/", "*PageSize k:",
// and the same for PageRegion, ImageableArea and PaperDimension.
struct SizeEntries {
  int pageSize = 0, pageRegion = 0, imageableArea = 0, paperDimension = 0;
  bool operator==(const SizeEntries&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SizeEntries& e) {
  return out << "{PageSize " << e.pageSize << ", PageRegion " << e.pageRegion << ", ImageableArea "
             << e.imageableArea << ", PaperDimension " << e.paperDimension << "}";
}

inline SizeEntries CountSizeEntries(const std::string& ppd, const std::string& keyword) {
  SizeEntries entries;
  auto defines = [&](const std::string& line, const std::string& main) {
    const std::string start = "*" + main + " " + keyword;
    return line.rfind(start, 0) == 0 && line.size() > start.size() &&
           (line[start.size()] == '/' || line[start.size()] == ':');
  };
  for (const std::string& line : LinesOf(ppd)) {
    entries.pageSize += defines(line, "PageSize");
    entries.pageRegion += defines(line, "PageRegion");
    entries.imageableArea += defines(line, "ImageableArea");
    entries.paperDimension += defines(line, "PaperDimension");
  }
  return entries;
}

// The value of a "*Default<main>: value" line ("" when there is none).
inline std::string DefaultOf(const std::string& ppd, const std::string& main) {
  const std::string start = "*Default" + main + ": ";
  for (const std::string& line : LinesOf(ppd))
    if (line.rfind(start, 0) == 0) return line.substr(start.size());
  return "";
}

// The quoted value of "*<main> <keyword>...: "value"" ("" when there is none).
inline std::string QuotedValueOf(const std::string& ppd, const std::string& main,
                                 const std::string& keyword) {
  const std::string start = "*" + main + " " + keyword;
  for (const std::string& line : LinesOf(ppd)) {
    if (line.rfind(start, 0) != 0 || line.size() <= start.size()) continue;
    if (line[start.size()] != '/' && line[start.size()] != ':') continue;
    const size_t open = line.find('"', line.find(':', start.size()));
    const size_t close = line.rfind('"');
    if (open != std::string::npos && close > open) return line.substr(open + 1, close - open - 1);
  }
  return "";
}

// Numbers of a blank-separated text.
inline std::vector<double> NumbersOf(const std::string& text) {
  std::vector<double> numbers;
  std::istringstream in(text);
  for (double value; in >> value;) numbers.push_back(value);
  return numbers;
}

// Writes a PPD's text to a file in the scheduler's folder and runs cupstestppd on it.
inline ProcessResult CupsTestPpd(const PrivateCupsd& cupsd, const std::string& ppd) {
  const std::string path = cupsd.Folder() + "/checked.ppd";
  WriteFileOrDie(path, ppd);
  return cupsd.RunClient("cupstestppd", {"-W", "none", path});
}

// The refusal mediareg gives: the exit status of its class (mediareg(8)), a single line on
// standard error naming the queue, nothing on standard output.
inline ::testing::AssertionResult IsRefusal(const ProcessResult& result, const std::string& queue,
                                            int status) {
  if (result.status != status)
    return ::testing::AssertionFailure()
           << "status " << result.status << ", not " << status << "; stderr " << result.err;
  if (!result.out.empty()) return ::testing::AssertionFailure() << "stdout: " << result.out;
  if (result.err.empty() || result.err.back() != '\n' ||
      result.err.find('\n') != result.err.size() - 1)
    return ::testing::AssertionFailure() << "not one line on stderr: [" << result.err << "]";
  if (result.err.find(queue) == std::string::npos)
    return ::testing::AssertionFailure()
           << "the queue " << queue << " is not named: " << result.err;
  return ::testing::AssertionSuccess();
}

// The inode of the scheduler's copy of a queue's PPD: a PPD sent to the scheduler replaces the
// file, so an unchanged inode shows that nothing was sent.
inline ino_t QueuePpdInode(const PrivateCupsd& cupsd, const std::string& queue) {
  struct stat st {};
  return stat(cupsd.QueuePpdPath(queue).c_str(), &st) == 0 ? st.st_ino : 0;
}
