// Every sample model file cut at every length, read by the settings reader, the capability file
// loading and the label tool's entry lookup. A cut file is what a full disk or an interrupted
// copy leaves behind: reading it must not crash, and must give what its complete lines give, so
// a cut that does not end in a newline reads exactly like the same cut with one added.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "label_tool.h"
#include "settings_state_dump.h"
#include "settings_test_util.h"
#include "settings_tool.h"

namespace {

namespace fs = std::filesystem;

// A name that no sample holds, and no prefix of one either: a prefix would match the entry cut
// right after it, which the lookup takes for a whole name at the file's very end.
constexpr char kAbsentName[] = "Absent Label";

// Sends what the library prints on the C stderr stream into a scratch file, so that the reports
// of many thousand reads can be compared and do not flood the log. Only the stream variable is
// switched: a sanitizer's report, written to descriptor 2, still shows.
class StderrCapture {
 public:
  explicit StderrCapture(const std::string& path) : saved_(stderr) {
    file_ = std::fopen(path.c_str(), "w+e");
    if (!file_) std::abort();
    stderr = file_;
  }
  ~StderrCapture() {
    stderr = saved_;
    std::fclose(file_);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // What was printed since the last call.
  std::string Take() {
    std::fflush(file_);
    const long size = std::ftell(file_);
    std::string text(static_cast<size_t>(size), '\0');
    std::rewind(file_);
    if (std::fread(text.data(), 1, text.size(), file_) != text.size()) std::abort();
    std::rewind(file_);
    if (ftruncate(fileno(file_), 0) != 0) std::abort();
    return text;
  }

 private:
  FILE* saved_;
  FILE* file_;
};

// The sample files, sorted: <model>/inf/<file> below the samples folder.
std::vector<std::string> SampleFiles() {
  std::vector<std::string> files;
  for (const auto& model : fs::directory_iterator(CV_SAMPLES_DIR)) {
    if (!fs::is_directory(model.path() / "inf")) continue;
    for (const auto& file : fs::directory_iterator(model.path() / "inf"))
      files.push_back(fs::relative(file.path(), CV_SAMPLES_DIR).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The custom label names that a model's files hold: in each line with an entry (marker, twelve
// more identifier characters, "/"), the text after the "/" up to a ":" or the end of the line.
std::set<std::string> LabelNames(const fs::path& infFolder) {
  std::set<std::string> names;
  for (const auto& file : fs::directory_iterator(infFolder)) {
    const std::string content = ReadFileOrDie(file.path().string());
    size_t start = 0;
    while (start < content.size()) {
      const size_t end = std::min(content.find('\n', start), content.size());
      const std::string line = content.substr(start, end - start);
      const size_t marker = line.find(kIdentifierMarker);
      if (marker != std::string::npos && line.size() > marker + 15 && line[marker + 15] == '/')
        names.insert(line.substr(marker + 16, line.find(':', marker) - (marker + 16)));
      start = end + 1;
    }
  }
  return names;
}

class SampleTruncationTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    folder_ = FreshScratchFolder(CV_TEST_SCRATCH, "sample_truncation");
    cutPath_ = folder_ + "/cut";
    sample_ = ReadFileOrDie(std::string(CV_SAMPLES_DIR) + "/" + GetParam());
    names_ = LabelNames((fs::path(CV_SAMPLES_DIR) / GetParam()).parent_path());
  }
  void TearDown() override { ResetSettings(); }

  // Everything the three readers make of the file at cutPath_: each reader's result, messages
  // and the whole settings state, and the lookup's answer for each name.
  std::string ReadAll(StderrCapture& messages) {
    ResetSettings();
    std::string out = "settings reader: " + std::to_string(ReadRcFile(cutPath_.c_str(), &g_RcInfo));
    out += "\n" + messages.Take() + DumpSettingsState();
    ResetSettings();
    out += "capability loading: " + std::to_string(LoadFuncFile(cutPath_.c_str()));
    out += "\n" + messages.Take() + DumpSettingsState();
    for (const std::string& name : names_) out += Lookup(name);
    out += Lookup(kAbsentName);
    return out;
  }

  std::string Lookup(const std::string& name) const {
    char identifier[kIdentifierLength + 1] = "";
    const int found = FindCustomEntry(cutPath_.c_str(), name.c_str(), identifier);
    return "lookup " + name + ": " + (found ? std::string(identifier) : "none") + "\n";
  }

  std::string folder_;
  std::string cutPath_;
  std::string sample_;
  std::set<std::string> names_;
};

TEST_P(SampleTruncationTest, EveryCutReadsLikeItsCompleteLines) {
  ASSERT_FALSE(sample_.empty());
  StderrCapture messages(folder_ + "/messages");
  // One scratch file holds each cut in turn: a byte put back and a truncation make the next one.
  const int fd = open(cutPath_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  std::string whole;
  for (size_t length = 0; length <= sample_.size(); ++length) {
    if (length > 0) {
      ASSERT_EQ(pwrite(fd, &sample_[length - 1], 1, static_cast<off_t>(length - 1)), 1);
    }
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(length)), 0);
    const std::string asCut = ReadAll(messages);
    if (length == sample_.size()) whole = asCut;
    if (length == 0 || sample_[length - 1] == '\n') continue;
    ASSERT_EQ(pwrite(fd, "\n", 1, static_cast<off_t>(length)), 1);
    const std::string completed = ReadAll(messages);
    if (asCut != completed) {
      // One report per file: the first cut that differs.
      EXPECT_EQ(asCut, completed) << GetParam() << " cut after " << length << " bytes";
      break;
    }
  }
  close(fd);
  EXPECT_EQ(ReadFileOrDie(cutPath_).substr(0, sample_.size()), sample_);  // the cuts were real

  // The whole file is read for real, so the comparisons above compared something: the file kind's
  // own reader accepts it, and the lookup finds the names the model's capability file lists.
  const fs::path param(GetParam());
  const std::string model = param.begin()->string();
  const std::string file = param.filename().string();
  if (file == "cv" + model + "rc") {
    EXPECT_NE(whole.find("settings reader: 0\n"), std::string::npos) << whole;
  }
  if (file == "cv" + model + "func") {
    EXPECT_NE(whole.find("capability loading: 0\n"), std::string::npos) << whole;
    for (const std::string& name : names_)
      EXPECT_NE(whole.find("] [" + name + "]\n"), std::string::npos) << "not loaded: " << name;
    for (const std::string& name : names_)
      EXPECT_EQ(whole.find("lookup " + name + ": none\n"), std::string::npos)
          << "not found: " << name;
  }
  EXPECT_NE(whole.find(std::string("lookup ") + kAbsentName + ": none\n"), std::string::npos);
}

// "kx230/inf/cvkx230func" becomes "kx230_cvkx230func".
std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string name = fs::path(info.param).parent_path().parent_path().string() + "_" +
                     fs::path(info.param).filename().string();
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
      '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleTruncationTest, testing::ValuesIn(SampleFiles()), TestName);

}  // namespace
