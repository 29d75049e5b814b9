// A custom label format's road through both tools and concurrent runs on one model, with the
// recording double as the companion program (tests/cups runs the real one against a scheduler).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "label_tool_fixture.h"

namespace {

// Counts occurrences, not lines. The search restarts one character after each hit, so overlapping
// matches are counted too.
int CountLinesHolding(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Equals the line count only for text ending in a newline.
int CountLines(const std::string& text) { return CountLinesHolding(text, "\n"); }

// Runs the add, the settings tool's selection by name, an unrelated settings change, the delete,
// and a lookup that must now fail, all on the sample files of kx230.
TEST(LabelToolRoad, OneFormatThroughBothTools) {
  const ModelFiles files{CV_TEST_ROOT, "kx230"};
  files.LaySample(CV_SAMPLES_DIR);
  WriteCompanionDouble(files);
  const ModelSnapshot sample = Snapshot(files);
  const std::string name = "New Label Format";

  // 1. The label tool adds the format.
  ProcessResult result = RunLabelSizer({"-P", "KX230", "-n", name, "-w", "29", "-h", "70"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string id = IdentifierOf(Snapshot(files).capability, name);
  ASSERT_EQ(id.size(), 15u);

  // 2. The settings tool finds it by name and stores its identifier.
  result = RunProcess(CV_SETTOOL_EXE, "cvsettool_kx230", {"-P", "KX230", "-media", name});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  const std::string selected = Snapshot(files).settings;
  EXPECT_EQ(CountLinesHolding(selected, "MediaSize="), 1) << selected;
  EXPECT_EQ(CountLinesHolding(selected, "MediaSize=" + id + "\n"), 1) << selected;

  // 3. A later settings run keeps it selected.
  result = RunProcess(CV_SETTOOL_EXE, "cvsettool_kx230", {"-P", "KX230", "-copy", "2"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string kept = Snapshot(files).settings;
  EXPECT_EQ(CountLinesHolding(kept, "MediaSize=" + id + "\n"), 1) << kept;

  // 4. The label tool deletes it: every file is as before, and the settings fall back to 29x90.
  result = RunLabelSizer({"-P", "KX230", "-d", name});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  const ModelSnapshot deleted = Snapshot(files);
  EXPECT_EQ(deleted.capability, sample.capability);
  EXPECT_EQ(deleted.paper, sample.paper);
  EXPECT_EQ(deleted.imaging, sample.imaging);
  // The delete changes only the MediaSize line, turning the custom identifier into 29x90; the
  // copies setting from step 3 stays.
  EXPECT_EQ(deleted.settings, ReplaceOnce(kept, "MediaSize=" + id + "\n", "MediaSize=29x90\n"));

  // 5. The settings tool no longer knows the name.
  result = RunProcess(CV_SETTOOL_EXE, "cvsettool_kx230", {"-P", "KX230", "-media", name});
  // An unknown name makes the settings tool exit 2 without touching the settings file.
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(Snapshot(files).settings, deleted.settings);
}

// Twenty adds started at once must each keep the four existing entries and every other run's
// entry. A lost update from overlapping rewrites would show as a missing line or a wrong count.
TEST(LabelToolRoad, ConcurrentAddsLoseNothing) {
  const ModelFiles files{CV_TEST_ROOT, "kx230"};
  std::string capability = "[SelectionItem]\nCollate={OFF,ON}\n[CustomTape]\n";
  std::string paper = "# paper\n", imaging = "# imaging\n";
  const char* const existing[] = {"CvL011D04600001/A", "CvL011D04600002/B", "CvL011D04600003/C",
                                  "CvL011D04600004/D"};
  for (const char* entry : existing) {
    capability += std::string(entry) + "\n";
    paper += std::string(entry) + ":\t306\t754\n";
    // The first 15 characters are the identifier without its "/name" part, which is the form
    // imaging-area lines use.
    imaging += std::string(entry, 15) + ":\t4.32\t8.40\t77.76\t189.72\n";
  }
  files.Lay({{"inf/cvkx230func", capability},
             {"inf/cvkx230rc", "[kx230]\nMediaSize=62x29\n"},
             {"inf/paperinfkx230", paper},
             {"inf/ImagingArea", imaging}});
  WriteCompanionDouble(files);

  constexpr int kRuns = 20;
  std::vector<std::string> names;
  names.reserve(kRuns);
  for (int i = 0; i < kRuns; ++i) names.push_back("Concurrent " + std::to_string(100 + i));
  const std::vector<ProcessResult> results = RunAtOnce(kRuns, [&](int i) {
    // Widths run from 10 to 29, so every run asks for a different size.
    return RunLabelSizer({"-P", "KX230", "-n", names[i], "-w", std::to_string(10 + i), "-h", "40"});
  });

  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ(results[i].status, 0) << names[i] << results[i].out;
    EXPECT_EQ(results[i].out, "") << names[i];
  }
  const ModelSnapshot after = Snapshot(files);
  for (const char* entry : existing) {
    EXPECT_EQ(CountLinesHolding(after.capability, std::string(entry) + "\n"), 1) << entry;
    EXPECT_EQ(CountLinesHolding(after.paper, std::string(entry) + ":"), 1) << entry;
    EXPECT_EQ(CountLinesHolding(after.imaging, std::string(entry, 15).append(":")), 1) << entry;
  }
  for (const std::string& name : names) {
    const std::string id = IdentifierOf(after.capability, name);
    ASSERT_EQ(id.size(), 15u) << name << after;
    EXPECT_EQ(
        CountLinesHolding(after.paper, std::string(id).append("/").append(name).append(":\t")), 1)
        << name;
    EXPECT_EQ(CountLinesHolding(after.imaging, id + ":\t"), 1) << name;
  }
  // The capability file has 3 header lines, 4 existing entries and 20 added ones: 27 in all. Each
  // table has 1 comment line plus 24 entries: 25.
  EXPECT_EQ(CountLines(after.capability), 3 + 4 + kRuns);
  EXPECT_EQ(CountLines(after.paper), 1 + 4 + kRuns);
  EXPECT_EQ(CountLines(after.imaging), 1 + 4 + kRuns);
  // Expects two companion records per run, one for the delete step and one for the add.
  EXPECT_EQ(CountLinesHolding(CompanionCalls(files), "--\n"), 2 * kRuns);
  EXPECT_TRUE(LeftoverCopies(files).empty());
}

}  // namespace
