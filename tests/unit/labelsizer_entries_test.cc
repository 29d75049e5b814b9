// The lines the label tool writes for a format, and FindCustomEntry's reading of entries.
#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "label_tool.h"
#include "sandbox.h"

namespace {

const std::string kScratch = std::string(CV_TEST_SCRATCH) + "/labelsizer_entries";

TEST(LabelToolLines, PaperAndImagingAreaLines) {
  struct LineCase {
    int64_t width, height;
    const char* paper;    // the numbers after "<entry>:"
    const char* imaging;  // the numbers after "<identifier>:"
  };
  // Each case fixes both lines for one width x height in millimetres. 1 x 1 shows that tiny sizes
  // give negative numbers with no clamping, and 3 x 6 lands on exactly zero. The last case shows
  // that a very tall label is still written out in full.
  const LineCase cases[] = {
      {29, 70, "\t306\t754\n", "\t4.32\t8.40\t77.76\t189.72\n"},
      {62, 100, "\t695\t1108\n", "\t4.32\t8.40\t171.16\t274.63\n"},
      {54, 100, "\t590\t1108\n", "\t5.76\t8.40\t147.08\t274.63\n"},  // 54 mm has its own margins
      {53, 100, "\t589\t1108\n", "\t4.32\t8.40\t145.69\t274.63\n"},
      {1, 1, "\t-23\t-58\n", "\t4.32\t8.40\t-1.49\t-5.57\n"},
      {3, 6, "\t0\t0\n", "\t4.32\t8.40\t4.17\t8.58\n"},
      {255, 182000000, "\t2971\t2146344756\n", "\t4.32\t8.40\t717.42\t515122750.25\n"},
  };
  for (const LineCase& c : cases) {
    // Both formatters write into this one buffer, and each call replaces the whole text, so each
    // EXPECT sees only the line just formatted.
    char line[kPathBufferSize];
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
    FormatPaperTableLine(line, sizeof line, "CvL101D0463E240", "New Label Format", c.width,
                         c.height);
    EXPECT_EQ(line, std::string("CvL101D0463E240/New Label Format:") + c.paper) << what;
    FormatImagingAreaLine(line, sizeof line, "CvL101D0463E240", c.width, c.height);
    EXPECT_EQ(line, std::string("CvL101D0463E240:") + c.imaging) << what;
  }
}

struct FindCase {
  const char* what;
  std::string content;
  std::string name;
  const char* identifier;  // null: not found
};

TEST(LabelToolFindCustomEntry, ReadsEntriesByTheirStatedLength) {
  const std::string longText(3000, 'x');
  // As the case names show, the two characters after "CvL" are read as a hexadecimal length of the
  // name that follows the identifier. "10" takes 16 characters, exactly "New Label Format". "03"
  // takes "New" or "abc". "11" takes 17 characters, so it swallows the newline and no name
  // matches. "FF" (255) is above the limit of 99, and "0a" (10) covers "abcdefghij".
  const FindCase cases[] = {
      {"capability entry", "[CustomTape]\nCvL101D0463E240/New Label Format\n", "New Label Format",
       "CvL101D0463E240"},
      {"paper table line", "CvL101D0463E240/New Label Format:\t306\t754\n", "New Label Format",
       "CvL101D0463E240"},
      {"last line without newline", "a\nCvL101D0463E240/New Label Format", "New Label Format",
       "CvL101D0463E240"},
      {"case counts", "CvL101D0463E240/New Label Format\n", "new label format", nullptr},
      {"name is a prefix of the wanted one", "CvL101D0463E240/New Label Format\n", "New Label",
       nullptr},
      {"length cuts the name", "CvL031D0463E240/New Label Format\n", "New", "CvL031D0463E240"},
      {"length running past the name takes the newline", "CvL111D0463E240/New Label Format\n",
       "New Label Format", nullptr},
      {"lower-case length digits", "CvL0a1D0463E240/abcdefghij\n", "abcdefghij", "CvL0a1D0463E240"},
      {"slash is not tested", "CvL031D0463E240-abc\n", "abc", "CvL031D0463E240"},
      {"text before the marker", "  x CvL031D0463E240/abc\n", "abc", "CvL031D0463E240"},
      {"length not hexadecimal", "CvLZ31D0463E240/abc\n", "abc", nullptr},
      {"length above 99", "CvLFF1D0463E240/abc\n", "abc", nullptr},
      {"only the first marker counts", "CvLxx CvL031D0463E240/abc\n", "abc", nullptr},
      {"line ending inside the identifier", "CvL03\n", "abc", nullptr},
      {"marker at the very end", "abc CvL", "abc", nullptr},
      {"first match in file order wins", "CvL03AAAAAAAAAA/abc\nCvL03BBBBBBBBBB/abc\n", "abc",
       "CvL03AAAAAAAAAA"},
      {"entry after a line longer than any buffer", longText + "\nCvL031D0463E240/abc\n", "abc",
       "CvL031D0463E240"},
      {"entry far into a long line", longText + " CvL031D0463E240/abc\n", "abc", "CvL031D0463E240"},
      {"entry line longer than any buffer", "CvL031D0463E240/abc" + longText + "\n", "abc",
       "CvL031D0463E240"},
      {"empty file", "", "abc", nullptr},
  };
  // The scratch folder is made here. MissingFileIsNotFound looks for a file in it, and
  // ReadErrorIsAnError creates its own subfolder.
  MakeFolders(kScratch);
  const std::string path = kScratch + "/file";
  for (const FindCase& c : cases) {
    WriteFileOrDie(path, c.content);
    // The buffer is pre-filled, so a found entry must overwrite it. The extra byte holds the
    // terminating NUL after the identifier.
    char identifier[kIdentifierLength + 1] = "untouched";
    const int found = FindCustomEntry(path.c_str(), c.name.c_str(), identifier);
    // A null expected identifier means the call must return 0. The buffer is then not checked,
    // because nothing promises it stays "untouched".
    if (c.identifier) {
      EXPECT_EQ(found, 1) << c.what;
      EXPECT_STREQ(identifier, c.identifier) << c.what;
    } else {
      EXPECT_EQ(found, 0) << c.what;
    }
  }
}

TEST(LabelToolFindCustomEntry, MissingFileIsNotFound) {
  char identifier[kIdentifierLength + 1] = "";
  // A file that cannot be opened counts as "not found" (0). Only a failed read of an opened file
  // gives -1.
  EXPECT_EQ(FindCustomEntry((kScratch + "/no such file").c_str(), "abc", identifier), 0);
}

// A read that fails is no answer: "not found" would let a delete report success.
TEST(LabelToolFindCustomEntry, ReadErrorIsAnError) {
  const std::string folder = kScratch + "/read-error-folder";
  MakeFolders(folder);
  char identifier[kIdentifierLength + 1] = "";
  // errno is cleared first, so EISDIR can only come from this call. A folder opens, but reading it
  // fails.
  errno = 0;
  EXPECT_EQ(FindCustomEntry(folder.c_str(), "abc", identifier), -1);
  EXPECT_EQ(errno, EISDIR);
}

}  // namespace
