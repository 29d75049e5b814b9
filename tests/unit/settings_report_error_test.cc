// Error messages and the trace point.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "cvfiletool.h"

namespace {

// Calls ReportError and returns what it printed on standard error; checks the code comes back.
std::string Report(unsigned code, const char* text) {
  testing::internal::CaptureStderr();
  const unsigned result = ReportError(code, text);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, code);
  return err;
}

// Only codes 1, 2, 6, 7, 8, 11 and 12 put the text in their message; codes 3, 4, 5, 9 and 10 print
// the same line whether or not text is given. Codes 7 and 8 put the colon right after the text,
// and the others put a space before it.
TEST(SettingsReportErrorTest, EveryCodeWithAndWithoutText) {
  const struct {
    unsigned code;
    const char* withText;     // message for the text "TEXT"
    const char* withoutText;  // message for a null text
  } cases[] = {
      {1, "Error: TEXT :cannot open file !!\n", "Error: cannot open file !!\n"},
      {2, "Error: TEXT :invalid option !!\n", "Error: invalid option !!\n"},
      {3, "Error: exception handling !!\n", "Error: exception handling !!\n"},
      {4, "Error: section not found !!\n", "Error: section not found !!\n"},
      {5, "Error: invalid printer name at rc-file !!\n",
       "Error: invalid printer name at rc-file !!\n"},
      {6, "Error: TEXT :invalid format found in paperinf !!\n",
       "Error: invalid format found in paperinf !!\n"},
      {7, "Error: TEXT: paper info not found in paperinf !!\n",
       "Error: paper info not found in paperinf !!\n"},
      {8, "Error: TEXT: this model is not supported !!\n",
       "Error: this model is not supported !!\n"},
      {9, "Error: memory allocation failed !!\n", "Error: memory allocation failed !!\n"},
      {10, "Error: error occurred at print phase !!\n",
       "Error: error occurred at print phase !!\n"},
      {11, "Error: TEXT :prohibited item is selected !!\n",
       "Error: prohibited item is selected !!\n"},
      {12, "Error: TEXT :out of setting range !!\n", "Error: out of setting range !!\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Report(c.code, "TEXT"), c.withText) << c.code;
    EXPECT_EQ(Report(c.code, nullptr), c.withoutText) << c.code;
  }
}

TEST(SettingsReportErrorTest, CodesOutsideTheTablePrintNothing) {
  // Code 0 and code 13 sit just outside the 1 to 12 table on each side. static_cast<unsigned>(-1)
  // is the same value as UINT_MAX.
  const unsigned codes[] = {0, 13, 14, 100, static_cast<unsigned>(-1), UINT_MAX - 5};
  for (unsigned code : codes) {
    EXPECT_EQ(Report(code, "TEXT"), "") << code;
    EXPECT_EQ(Report(code, nullptr), "") << code;
  }
  // A code that prints nothing is still returned as given; with a 32-bit unsigned, -1 comes back
  // as 4294967295.
  EXPECT_EQ(ReportError(static_cast<unsigned>(-1), nullptr), 4294967295u);
}

TEST(SettingsReportErrorTest, TextIsPrintedAsItStands) {
  EXPECT_EQ(Report(12, "-copy 5000"), "Error: -copy 5000 :out of setting range !!\n");
  // Percent signs come out literally, so the text is printed as data and is not used as a format
  // string.
  EXPECT_EQ(Report(2, "%s %d %n"), "Error: %s %d %n :invalid option !!\n");
  // An empty text is not treated like a null one: the text slot is still printed, which leaves two
  // spaces between "Error:" and the colon.
  EXPECT_EQ(Report(1, ""), "Error:  :cannot open file !!\n");
  EXPECT_EQ(Report(5, "[kx230]"), "Error: invalid printer name at rc-file !!\n");
}

TEST(SettingsReportErrorTest, LongTextIsCutTo1024Characters) {
  // With 1024 characters plus "overflow", the first 1024 characters are kept; the exact
  // 1024-character case below shows that the limit itself is not cut.
  const std::string text = std::string(1024, 'a') + "overflow";
  EXPECT_EQ(Report(1, text.c_str()),
            "Error: " + std::string(1024, 'a') + " :cannot open file !!\n");
  const std::string exact(1024, 'b');
  EXPECT_EQ(Report(11, exact.c_str()), "Error: " + exact + " :prohibited item is selected !!\n");
}

TEST(SettingsTraceTest, ReturnsZeroAndPrintsNothing) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Each call returns 0 whatever the format and arguments, and both streams stay empty across all
  // three calls.
  EXPECT_EQ(Trace("LoadFuncFile: file(%s)\n", "/x"), 0);
  EXPECT_EQ(Trace("EntrySelectRange error: ([0]=%c) (~=%d) (\"=%d)\n", 'x', 0, 3), 0);
  EXPECT_EQ(Trace("plain"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
