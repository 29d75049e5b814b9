// The label tool's block reading: runs of whole lines, and the lookups and rewrites built on them,
// on files many blocks long where lines and matches fall across every block edge.
#include "line_blocks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "label_tool.h"
#include "sandbox.h"

namespace {

const std::string kScratch = std::string(CV_TEST_SCRATCH) + "/labelsizer_blocks";
constexpr char kTarget[] = "CvL0B1D0460BEEF";  // the identifier the rewrites look for

class LabelToolBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveTree(kScratch);
    MakeFolders(kScratch);
  }
  const std::string path_ = kScratch + "/paperinfkx230";
};

// A table of about `size` bytes: lines of many lengths, the target identifier on some of them
// (one of those far longer than a block), and no newline at the end.
std::string BigTable(size_t size) {
  std::string content;
  for (int row = 0; content.size() < size; ++row) {
    if (row % 37 == 5) {
      content += std::string(static_cast<size_t>(row % 50), ' ') + kTarget + "/Target:\t306\t754\n";
    } else if (row == 2000) {
      content += std::string(150000, 'L') + kTarget + "\n";
    } else {
      char line[64];
      std::snprintf(line, sizeof line, "CvL0B1D046%05X/Label%06d:\t306\t754\n", row, row);
      content += std::string(line) + std::string(static_cast<size_t>(row % 13), '\t');
      content += "\n";
    }
  }
  return content + "CvL0B1D04600000/last:\t1\t2";
}

// The file's lines, each with its newline (the last one may have none).
std::vector<std::string> Lines(const std::string& content) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < content.size();) {
    const size_t newline = content.find('\n', at);
    const size_t end = newline == std::string::npos ? content.size() : newline + 1;
    lines.push_back(content.substr(at, end - at));
    at = end;
  }
  return lines;
}

TEST_F(LabelToolBlocks, RunsHoldWholeLinesAndTheWholeFile) {
  const std::string content = BigTable(size_t{600} * 1024);
  WriteFileOrDie(path_, content);
  const int fd = open(path_.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  LineBlockReader reader(fd);
  std::string joined;
  std::string_view run;
  int runs = 0;
  int got = 0;
  while ((got = reader.Next(&run)) > 0) {
    ASSERT_FALSE(run.empty());
    // Every run but the last ends with a newline: no line is ever split between two runs.
    if (joined.size() + run.size() < content.size()) {
      ASSERT_EQ(run.back(), '\n') << runs;
    }
    joined += run;
    ++runs;
  }
  close(fd);
  EXPECT_EQ(got, 0);
  EXPECT_GT(runs, 5);
  EXPECT_EQ(joined, content);
}

TEST_F(LabelToolBlocks, ReadErrorIsNoEndOfFile) {
  const int fd = open(kScratch.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  LineBlockReader reader(fd);
  std::string_view run;
  errno = 0;
  EXPECT_EQ(reader.Next(&run), -1);
  EXPECT_EQ(errno, EISDIR);
  close(fd);
}

TEST_F(LabelToolBlocks, RewritesEditExactlyTheLinesThatHoldTheMatch) {
  const std::string content = BigTable(size_t{400} * 1024);
  const std::vector<std::string> lines = Lines(content);
  const struct {
    RewriteEdit edit;
    const char* text;
  } rules[] = {
      {RewriteEdit::kInsertAfter, "NEW/n\n"},
      {RewriteEdit::kDrop, ""},
      {RewriteEdit::kReplace, "MediaSize=29x90\n"},
  };
  for (const auto& rule : rules) {
    // The edit as the rule states it, line by line.
    std::string expected;
    for (const std::string& line : lines) {
      const bool hit = line.find(kTarget) != std::string::npos;
      if (!hit || rule.edit == RewriteEdit::kInsertAfter) expected += line;
      if (hit && rule.edit != RewriteEdit::kDrop) expected += rule.text;
    }
    expected += "appended\n";
    ASSERT_NE(expected, content + "appended\n");

    WriteFileOrDie(path_, content);
    ASSERT_EQ(RewriteFile(
                  path_.c_str(),
                  {.match = kTarget, .edit = rule.edit, .text = rule.text, .append = "appended\n"}),
              0)
        << std::strerror(errno);
    EXPECT_EQ(ReadFileOrDie(path_), expected) << static_cast<int>(rule.edit);
  }

  // No match: a bulk copy and the appended line.
  WriteFileOrDie(path_, content);
  ASSERT_EQ(RewriteFile(path_.c_str(), {.append = "CvL0B1D046FFFFF/x:\t1\t2\n"}), 0);
  EXPECT_EQ(ReadFileOrDie(path_), content + "CvL0B1D046FFFFF/x:\t1\t2\n");
}

TEST_F(LabelToolBlocks, AMatchHoldsANewlineOnlyAtItsEnd) {
  // A line keeps its newline, so a match ending in one is found at a line's end; a newline
  // anywhere else in the match could only be found across two lines, which no line holds.
  const struct {
    std::string match;
    std::string after;
  } cases[] = {
      {"x\n", "x"},
      {"\n", "x"},
      {"x\nx", "x\nx\nyx\nx"},
  };
  for (const auto& c : cases) {
    WriteFileOrDie(path_, "x\nx\nyx\nx");
    ASSERT_EQ(RewriteFile(path_.c_str(), {.match = c.match, .edit = RewriteEdit::kDrop}), 0);
    EXPECT_EQ(ReadFileOrDie(path_), c.after) << c.match;
  }
  WriteFileOrDie(path_, "a\nbx\nc\n");
  ASSERT_EQ(RewriteFile(path_.c_str(),
                        {.match = "x\n", .edit = RewriteEdit::kInsertAfter, .text = "NEW\n"}),
            0);
  EXPECT_EQ(ReadFileOrDie(path_), "a\nbx\nNEW\nc\n");
}

TEST_F(LabelToolBlocks, FindsTheFirstEntryWhereverItFalls) {
  // The named entry first appears on a line that straddles the first block edge, then again
  // later with another identifier.
  std::string content;
  for (int row = 0; content.size() < 65536 - 20; ++row) {
    char line[64];
    std::snprintf(line, sizeof line, "CvL0B1D046%05X/Label%06d:\t306\t754\n", row, row);
    content += line;
  }
  content += "CvL061D0460AAAA/Needle:\t306\t754\n";
  ASSERT_LT(content.size() - 33, 65536u);
  ASSERT_GT(content.size(), 65536u);
  content += std::string(200000, 'x') + "\nCvL061D0460BBBB/Needle\n";

  WriteFileOrDie(path_, content);
  char identifier[kIdentifierLength + 1] = {};
  EXPECT_EQ(FindCustomEntry(path_.c_str(), "Needle", identifier), 1);
  EXPECT_STREQ(identifier, "CvL061D0460AAAA");
  EXPECT_EQ(FindCustomEntry(path_.c_str(), "Label001000", identifier), 1);
  EXPECT_STREQ(identifier, "CvL0B1D046003E8");
  EXPECT_EQ(FindCustomEntry(path_.c_str(), "Absent", identifier), 0);

  // Past a line longer than a block.
  WriteFileOrDie(path_, std::string(300000, 'y') + "\nCvL061D0460CCCC/Needle");
  EXPECT_EQ(FindCustomEntry(path_.c_str(), "Needle", identifier), 1);
  EXPECT_STREQ(identifier, "CvL061D0460CCCC");
}

}  // namespace
