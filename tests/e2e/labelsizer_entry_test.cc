// The label tool as a user starts it: model from the program name, usage text, and
// command lines that must change nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "label_tool_fixture.h"

namespace {

class LabelToolEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.LaySample(CV_SAMPLES_DIR);
    WriteCompanionDouble(files_);
  }
  const ModelFiles files_{CV_TEST_ROOT, "kx230"};
};

TEST_F(LabelToolEntry, UsageTextNamesTheModelAndItsExamplePrinter) {
  struct UsageCase {
    const char* programName;
    const char* modelId;
    const char* printer;
  };
  const UsageCase cases[] = {
      {"labelsizer_kx130", "kx130", ""},
      {"labelsizer_kx150", "kx150", ""},
      {"labelsizer_kx170", "kx170", ""},
      {"labelsizer_kx190ps", "kx190ps", ""},
      {"labelsizer_kx230", "kx230", "KX230"},
      {"labelsizer_kx250e", "kx250e", "KX250E"},
      {"labelsizer_kx270ne", "kx270ne", "KX270NE"},
      {"/opt/driver/kx230/lpd/labelsizer", "kx230", "KX230"},  // token in the folder part
      {"labelsizer_270_130", "kx130", ""},                     // earlier in the order of trial
      {"labelsizer_190_170", "kx170", ""},                     // 170 before 190 for this tool
      {"labelsizer_250_230", "kx230", "KX230"},
  };
  for (const UsageCase& c : cases) {
    const ProcessResult result = RunLabelSizer({}, c.programName);
    EXPECT_EQ(result.status, 0) << c.programName;
    EXPECT_EQ(result.out, LabelToolUsage(c.modelId, c.printer)) << c.programName;
    EXPECT_EQ(result.err, "") << c.programName;
  }
  // The example printer line for a model without one has two blanks after "-P".
  EXPECT_NE(RunLabelSizer({}, "labelsizer_kx130").out.find("labelsizer_kx130 -P  -n New"),
            std::string::npos);
}

TEST_F(LabelToolEntry, ProgramNameWithoutModelTokenLooksAtNothingElse) {
  const ModelSnapshot before = Snapshot(files_);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"-P", "KX230", "-d", "Cable Flag"}, {"-P"}}) {
    const ProcessResult result = RunLabelSizer(args, "labelsizer");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "labelsizer is invalid.\n\n");
    EXPECT_EQ(result.err, "");
  }
  EXPECT_EQ(RunLabelSizer({}, "/usr/bin/labelsizer_kx999").out,
            "/usr/bin/labelsizer_kx999 is invalid.\n\n");
  EXPECT_EQ(CompanionCalls(files_), "");
  EXPECT_EQ(Snapshot(files_), before);
}

TEST_F(LabelToolEntry, ArgumentFaultsShowTheUsageAndTouchNothing) {
  const ModelSnapshot before = Snapshot(files_);
  const std::vector<std::vector<std::string>> faults = {
      {"-P"},
      {"-P", "KX230"},
      {"-P", "KX230", "-d", "Cable Flag", "extra"},
      {"-P", "KX230", "-n", "Cable Flag"},
      {"-P", "KX230", "-n", "A", "-d", "Cable Flag", "-w", "29", "-h", "70"},
      {"-P", "KX230", "-n", std::string(33, 'n'), "-w", "29", "-h", "70"},
      {"-P", "KX230", "-n", "Two\nLines", "-w", "29", "-h", "70"},
      {"-P", "KX230", "-n", "Wide", "-w", "256", "-h", "70"},
      {"-P", "KX230", "-n", "Tall", "-w", "29", "-h", "4294967366"},
      {"-P", "KX230", "-d", "Cable Flag", "-w", "0"},
      {"-P", "KX230", "-d", ""},
      {"-x", "KX230", "-d", "Cable Flag"},
  };
  for (const std::vector<std::string>& args : faults) {
    const ProcessResult result = RunLabelSizer(args);
    EXPECT_EQ(result.status, 0) << args.size();
    EXPECT_EQ(result.out, LabelToolUsage("kx230", "KX230")) << args.size();
    EXPECT_EQ(result.err, "");
  }
  EXPECT_EQ(CompanionCalls(files_), "");
  EXPECT_EQ(Snapshot(files_), before);
  EXPECT_TRUE(LeftoverCopies(files_).empty());
}

}  // namespace
