// The label tool as a user starts it: model from the program name, usage text, and
// command lines that must change nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "label_tool_fixture.h"

namespace {

// Lays the sample files instead of hand-made ones, so every run checks against the real tables.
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
  // The model comes from a token in the program name, searched even in its folder part. When
  // several model numbers appear, the one tried first wins wherever it sits: "270_130" gives kx130
  // and "190_170" gives kx170. The four lower models have no example printer.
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

// Without a known model token the tool prints "<name> is invalid." and a blank line, exits 0 and
// ignores its arguments. It neither calls the companion nor changes any file.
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

// Every fault in the arguments shows the usage text, starts no companion program and changes
// no file.
TEST_F(LabelToolEntry, ArgumentFaultsShowTheUsageAndTouchNothing) {
  // Built one short of the tested lengths; the cases add one character to reach 33 and 1024.
  const std::string name32(32, 'n');
  const std::string printer1023(1023, 'p');
  // Width must be 1 to 255 and height above zero. Numeric text over 32 characters, values that
  // wrap to valid ones in 32 bits and heights whose dots overflow 32 bits are all refused before
  // any work. Sizes given with -d are checked too.
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"no arguments", {}},
      {"-P without value", {"-P"}},
      {"printer only", {"-P", "KX230"}},
      {"extra word at the end", {"-P", "KX230", "-d", "A", "extra"}},
      {"no printer", {"-n", "A", "-w", "29", "-h", "70"}},
      {"name without sizes", {"-P", "KX230", "-n", "A"}},
      {"name without height", {"-P", "KX230", "-n", "A", "-w", "29"}},
      {"name without width", {"-P", "KX230", "-n", "A", "-h", "70"}},
      {"add and delete together", {"-P", "KX230", "-n", "A", "-d", "A", "-w", "29", "-h", "70"}},
      {"unknown option", {"-P", "KX230", "-x", "y", "-d", "A"}},
      {"option without dash", {"P", "KX230", "-d", "A"}},
      {"lone dash", {"-P", "KX230", "-", "A"}},
      {"empty option", {"-P", "KX230", "", "A"}},
      {"empty printer", {"-P", "", "-d", "A"}},
      {"printer of 1024 characters", {"-P", printer1023 + "p", "-d", "A"}},
      {"empty name", {"-P", "KX230", "-d", ""}},
      {"name of 33 characters", {"-P", "KX230", "-d", name32 + "n"}},
      {"name holding a newline", {"-P", "KX230", "-n", "A\nB", "-w", "29", "-h", "70"}},
      {"name that is only a newline", {"-P", "KX230", "-d", "\n"}},
      {"width 0", {"-P", "KX230", "-n", "A", "-w", "0", "-h", "70"}},
      {"negative width", {"-P", "KX230", "-n", "A", "-w", "-29", "-h", "70"}},
      {"width of letters", {"-P", "KX230", "-n", "A", "-w", "abc", "-h", "70"}},
      {"empty width", {"-P", "KX230", "-n", "A", "-w", "", "-h", "70"}},
      {"blank width", {"-P", "KX230", "-n", "A", "-w", "  ", "-h", "70"}},
      {"minus zero", {"-P", "KX230", "-n", "A", "-w", "-0", "-h", "70"}},
      {"width text of 33 characters",
       {"-P", "KX230", "-n", "A", "-w", std::string(31, '0') + "29", "-h", "70"}},
      {"width above 255", {"-P", "KX230", "-n", "A", "-w", "256", "-h", "70"}},
      {"width wrapping to 29 in 32 bits",
       {"-P", "KX230", "-n", "A", "-w", "4294967325", "-h", "70"}},
      {"height 0", {"-P", "KX230", "-n", "A", "-w", "29", "-h", "0"}},
      {"height beyond 32 bits", {"-P", "KX230", "-n", "A", "-w", "29", "-h", "2147483648"}},
      {"height wrapping to 70 in 32 bits",
       {"-P", "KX230", "-n", "A", "-w", "29", "-h", "4294967366"}},
      {"height of twenty digits",
       {"-P", "KX230", "-n", "A", "-w", "29", "-h", "99999999999999999999"}},
      {"height whose dots pass 32 bits", {"-P", "KX230", "-n", "A", "-w", "29", "-h", "183000000"}},
      {"delete with width 0", {"-P", "KX230", "-d", "A", "-w", "0"}},
      {"delete with width above 255", {"-P", "KX230", "-d", "A", "-w", "300"}},
      {"name of 33 characters, add",
       {"-P", "KX230", "-n", std::string(33, 'n'), "-w", "29", "-h", "70"}},
      {"name holding a newline, two lines",
       {"-P", "KX230", "-n", "Two\nLines", "-w", "29", "-h", "70"}},
      {"width above 255, add", {"-P", "KX230", "-n", "Wide", "-w", "256", "-h", "70"}},
      {"height wrapping to 70 in 32 bits, add",
       {"-P", "KX230", "-n", "Tall", "-w", "29", "-h", "4294967366"}},
      {"add and delete together, existing name",
       {"-P", "KX230", "-n", "A", "-d", "Cable Flag", "-w", "29", "-h", "70"}},
      {"extra word after a delete", {"-P", "KX230", "-d", "Cable Flag", "extra"}},
      {"name without sizes, existing name", {"-P", "KX230", "-n", "Cable Flag"}},
      {"delete with width 0, existing name", {"-P", "KX230", "-d", "Cable Flag", "-w", "0"}},
      {"wrong first option", {"-x", "KX230", "-d", "Cable Flag"}},
  };
  // One snapshot before all cases is compared once after the loop, so a change made by any single
  // case fails the test.
  const ModelSnapshot before = Snapshot(files_);
  for (const auto& c : cases) {
    const ProcessResult result = RunLabelSizer(c.args);
    // Argument faults exit 0, just like a plain usage request.
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(result.out, LabelToolUsage("kx230", "KX230")) << c.what;
    EXPECT_EQ(result.err, "") << c.what;
  }
  EXPECT_EQ(CompanionCalls(files_), "");
  EXPECT_EQ(Snapshot(files_), before);
  EXPECT_TRUE(LeftoverCopies(files_).empty());
}

}  // namespace
