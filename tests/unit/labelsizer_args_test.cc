// The label tool's command line: what the record holds after a run that adds or deletes. The
// command lines that show the usage text are checked end to end.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "label_tool.h"
#include "settings_test_util.h"

namespace {

struct ParseOutcome {
  PaperToolAction action;
  PaperToolArgs args;
};

ParseOutcome Parse(const std::vector<std::string>& words) {
  std::vector<std::string> storage{"labelsizer_kx230"};
  storage.insert(storage.end(), words.begin(), words.end());
  ArgVector argv(std::move(storage));
  // Value-initialises the record so fields the parse never sets read as empty or zero; szModel is
  // filled in first because the record is expected to arrive with it already set and to keep it.
  ParseOutcome outcome{};
  std::snprintf(outcome.args.szModel, sizeof outcome.args.szModel, "kx230");
  outcome.action = ParsePaperToolArgs(argv.argc(), argv.argv(), &outcome.args);
  return outcome;
}

// Named texts at the lengths the limits test accepts: a 32-character label name and a
// 1023-character printer name.
const std::string kName32(32, 'n');
const std::string kPrinter1023(1023, 'p');

// Pairs may come in any order, so width and height land by option, not by position; szPath remains
// empty because no option sets it.
TEST(LabelToolArgs, AddTakesPairsInAnyOrder) {
  const ParseOutcome outcome =
      Parse({"-h", "70", "-w", "29", "-n", "New Label Format", "-P", "KX230"});
  ASSERT_EQ(outcome.action, PaperToolAction::kAdd);
  EXPECT_STREQ(outcome.args.szPrinter, "KX230");
  EXPECT_STREQ(outcome.args.szLabelName, "New Label Format");
  EXPECT_EQ(outcome.args.lWidth, 29);
  EXPECT_EQ(outcome.args.lHeight, 70);
  EXPECT_STREQ(outcome.args.szModel, "kx230");
  EXPECT_STREQ(outcome.args.szPath, "");
}

// The -w and -h values after -d still have to pass the parse, yet the action stays kDelete.
TEST(LabelToolArgs, DeleteValidatesButIgnoresSizes) {
  const ParseOutcome outcome = Parse({"-P", "KX230", "-d", "Old", "-w", "62", "-h", "100"});
  ASSERT_EQ(outcome.action, PaperToolAction::kDelete);
  EXPECT_STREQ(outcome.args.szLabelName, "Old");
  EXPECT_STREQ(outcome.args.szPrinter, "KX230");
}

// Only the first two characters pick an option, so "-Printer" acts as -P and "-delete" as -d.
TEST(LabelToolArgs, OptionsAreKnownByTheirFirstTwoCharacters) {
  const ParseOutcome outcome = Parse({"-Printer", "KX230", "-delete", "Old"});
  ASSERT_EQ(outcome.action, PaperToolAction::kDelete);
  EXPECT_STREQ(outcome.args.szPrinter, "KX230");
  EXPECT_STREQ(outcome.args.szLabelName, "Old");
}

// A short value after a longer one must leave no tail of the longer one, e.g. "B" after
// "A-much-longer-printer"; the second case swaps a short value for one at the 1023 limit.
TEST(LabelToolArgs, ALaterValueReplacesTheEarlierOneWhole) {
  ParseOutcome outcome =
      Parse({"-P", "A-much-longer-printer", "-d", "Long name", "-P", "B", "-d", "C"});
  ASSERT_EQ(outcome.action, PaperToolAction::kDelete);
  EXPECT_STREQ(outcome.args.szPrinter, "B");
  EXPECT_STREQ(outcome.args.szLabelName, "C");

  outcome = Parse({"-P", "B", "-P", kPrinter1023, "-d", "A"});
  ASSERT_EQ(outcome.action, PaperToolAction::kDelete);
  EXPECT_EQ(outcome.args.szPrinter, kPrinter1023);
}

TEST(LabelToolArgs, LimitsThemselvesAreAccepted) {
  const ParseOutcome outcome =
      Parse({"-P", kPrinter1023, "-n", kName32, "-w", "255", "-h", "182000000"});
  ASSERT_EQ(outcome.action, PaperToolAction::kAdd);
  EXPECT_EQ(outcome.args.szLabelName, kName32);
  EXPECT_EQ(outcome.args.lWidth, 255);
  EXPECT_EQ(outcome.args.lHeight, 182000000);
}

// Leading white space and a plus sign are skipped and reading stops at the first non-digit, as
// atol does; only 1 to 2147483647 is accepted, text over 32 characters is refused, and a refusal
// leaves the output at -1.
TEST(LabelToolArgs, NumbersAreReadLikeAtol) {
  struct NumberCase {
    const char* text;
    int64_t value;
  };
  const NumberCase cases[] = {
      {"29", 29},   {"29mm", 29},
      {"  29", 29}, {"\t\n29", 29},
      {"+29", 29},  {"029", 29},
      {"1", 1},     {"2147483647", 2147483647},
      {"7 8", 7},   {"00000000000000000000000000000029", 29},  // 32 characters
  };
  for (const NumberCase& c : cases) {
    int64_t value = -1;
    EXPECT_TRUE(ParseLabelMillimetres(c.text, &value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  for (const char* refused : {"", "0", "-1", "abc", "mm29", "+-3", "- 3", "2147483648",
                              "000000000000000000000000000000029"}) {
    int64_t value = -1;
    EXPECT_FALSE(ParseLabelMillimetres(refused, &value)) << refused;
    EXPECT_EQ(value, -1) << refused;
  }
}

// Blanks, tabs, '%' and '/' pass through unchanged in both the printer and the label name.
TEST(LabelToolArgs, NameKeepsBlanksAndOtherCharacters) {
  const ParseOutcome outcome = Parse({"-P", "KX 230", "-n", " a%s\tb/c ", "-w", "1", "-h", "1"});
  ASSERT_EQ(outcome.action, PaperToolAction::kAdd);
  EXPECT_STREQ(outcome.args.szLabelName, " a%s\tb/c ");
  EXPECT_STREQ(outcome.args.szPrinter, "KX 230");
}

}  // namespace
