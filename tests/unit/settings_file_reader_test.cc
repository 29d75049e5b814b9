// The settings file reader and its line operations.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "cvfiletool.h"
#include "settings_test_util.h"

namespace {

// ---- ReadLine ----

TEST(SettingsReadLineTest, SplitsLinesAndLongLines) {
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(ReadLinePieces("a\nbb\n\nccc", 1024), (Pieces{"a", "bb", "", "ccc"}));
  EXPECT_EQ(ReadLinePieces("x\r\ny\r\n", 1024), (Pieces{"x\r", "y\r"}));
  EXPECT_EQ(ReadLinePieces("", 1024), Pieces{});
  // At most size - 1 characters a call; the newline may come back alone as an empty piece.
  EXPECT_EQ(ReadLinePieces("abcdefgh\n", 4), (Pieces{"abc", "def", "gh"}));
  EXPECT_EQ(ReadLinePieces("abcdef\nz\n", 4), (Pieces{"abc", "def", "", "z"}));
  const std::string longLine(1100, 'k');
  EXPECT_EQ(ReadLinePieces(longLine + "\n", kLineBufferSize),
            (Pieces{std::string(1023, 'k'), std::string(77, 'k')}));
}

// ---- StripBlanks ----

TEST(SettingsStripBlanksTest, RemovesSpacesAndTabsOnly) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"\t \t", ""},
      {"  [ kx230 ]  ", "[kx230]"},
      {"Copies = 7", "Copies=7"},
      {"Half\ttone=DI THER", "Halftone=DITHER"},
      {"a\rb\fc\vd\n", "a\rb\fc\vd\n"},  // other white space stays
      {" #x ", "#x"},
      {"no-blanks", "no-blanks"},
  };
  for (const auto& c : cases) {
    std::string buffer = c.in;
    EXPECT_EQ(StripBlanks(buffer.data()), buffer.data());
    EXPECT_STREQ(buffer.c_str(), c.out.c_str()) << '"' << c.in << '"';
  }
  // The longest line the buffers allow.
  std::string longest(1024, ' ');
  for (size_t i = 0; i < longest.size(); i += 3) longest[i] = 'z';
  StripBlanks(longest.data());
  EXPECT_EQ(std::strlen(longest.c_str()), 342u);
}

// ---- SplitKeyValue ----

TEST(SettingsSplitKeyValueTest, FindsTheItemAndTheValue) {
  ResetSettings();
  const struct {
    const char* line;
    int result;
    const char* value;  // expected value text; null: left untouched
  } cases[] = {
      {"Copies=3", 0, "3"},
      {"Copies=1=2", 0, "1=2"},
      {"MediaSize=", 13, ""},
      {"Collate=ON", 14, "ON"},
      {"Language=us", 1, "us"},
      {"copies=3", -1, "3"},  // keys are case-sensitive; value filled all the same
      {"Foo=bar", -1, "bar"},
      {"=ON", -1, "ON"},
      {"CopiesX=1", -1, "1"},
      {"Copie=1", -1, "1"},
      {"Copies", -2, nullptr},
      {"", -2, nullptr},
  };
  for (const auto& c : cases) {
    char value[kMessageBufferSize];
    std::strcpy(value, "untouched");
    EXPECT_EQ(SplitKeyValue(c.line, value), c.result) << c.line;
    EXPECT_STREQ(value, c.value ? c.value : "untouched") << c.line;
  }
}

TEST(SettingsSplitKeyValueTest, NoItemsFindNothing) {
  ResetSettings();
  g_RcInfo.nItemCount = 0;
  char value[16];
  EXPECT_EQ(SplitKeyValue("Copies=3", value), -1);
  EXPECT_STREQ(value, "3");
  ResetSettings();
}

// ---- ReadRcFile ----

class SettingsReadRcFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    std::strcpy(g_RcInfo.szModelName, "kx230");
    folder_ = FreshScratchFolder(CV_TEST_SCRATCH, "settings_file_reader");
  }

  // Writes `content` as the settings file and reads it; stderr is kept in err_.
  int Read(const std::string& content) {
    const std::string path = folder_ + "/cvkx230rc";
    WriteFileOrDie(path, content);
    testing::internal::CaptureStderr();
    const int result = ReadRcFile(path.c_str(), &g_RcInfo);
    err_ = testing::internal::GetCapturedStderr();
    return result;
  }

  std::string folder_;
  std::string err_;
};

constexpr char kMalformed[] = "Error: invalid printer name at rc-file !!\n";

TEST_F(SettingsReadRcFileTest, ReadsTheWrittenFormat) {
  const int result = Read(
      "[kx230]\nCopies=4\nCutLabel=2\nCutAtEnd=OFF\nTrimtape=ON\nCompress=ON\nBrightness=-3\n"
      "Contrast=5\nHalftone=BINARY\nMirrorPrinting=ON\nQuality=QUALITY\nResolution=300\n"
      "Feed=12\nMediaSize=29x90\nCollate=ON\n");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(err_, "");
  EXPECT_STREQ(g_RcInfo.szModelName, "kx230");
  const int16_t numbers[][2] = {{0, 4}, {2, 2}, {6, -3}, {7, 5}, {12, 12}};
  for (const auto& n : numbers) EXPECT_EQ(Item(n[0]).nValue, n[1]) << n[0];
  const int16_t choices[][2] = {{3, 0},  {4, 1},  {5, 1},  {8, 1}, {9, 1},
                                {10, 1}, {11, 0}, {13, 4}, {14, 1}};
  for (const auto& c : choices) EXPECT_EQ(Item(c[0]).nIndex, c[1]) << c[0];
  EXPECT_STREQ(g_RcInfo.szCustomMedia, "");
}

TEST_F(SettingsReadRcFileTest, HeaderRules) {
  const std::string name31(31, 'n'), name32(32, 'n');
  const struct {
    std::string content;
    int result;
    std::string model;  // szModelName afterwards
  } cases[] = {
      {"[kx150]\n", 0, "kx150"},
      {"  [ kx 150 ]  \n", 0, "kx150"},
      {"[kx150\n", 0, "kx150"},
      {"[kx150]#x\n", 0, "kx150"},
      {"[kx150]]\n", 0, "kx150"},
      {"# comment\n\n   \n\t#x\n[kx150]\n", 0, "kx150"},
      {"[" + name31 + "]\n", 0, name31},
      {"[" + name32 + "]\n", 5, "kx230"},
      {"[" + name32 + "\n", 5, "kx230"},
      {"[\n", 5, "kx230"},
      {"[]\n", 5, "kx230"},
      {"[]kx150\n", 5, "kx230"},
      {"Copies=2\n[kx150]\n", 5, "kx230"},
      {"\r\n[kx150]\n", 5, "kx230"},  // a lone carriage return is no empty line
      {"#Copies=2\n[kx150]\n", 0, "kx150"},
      {"[kx150]\n[kx150]\n", 5, "kx150"},
      {"[kx150]\n[other]\n", 5, "kx150"},
      {"", 0, "kx230"},
      {"# only a comment\n\n", 0, "kx230"},
  };
  for (const auto& c : cases) {
    ResetSettings();
    std::strcpy(g_RcInfo.szModelName, "kx230");
    EXPECT_EQ(Read(c.content), c.result) << c.content;
    EXPECT_EQ(err_, c.result == 5 ? kMalformed : "") << c.content;
    EXPECT_STREQ(g_RcInfo.szModelName, c.model.c_str()) << c.content;
  }
}

TEST_F(SettingsReadRcFileTest, SettingsBeforeASecondHeaderStay) {
  EXPECT_EQ(Read("[kx230]\nCopies=7\n[kx230]\nCopies=9\n"), 5);
  EXPECT_EQ(err_, kMalformed);
  EXPECT_EQ(Item(kCopies).nValue, 7);
}

TEST_F(SettingsReadRcFileTest, SettingLines) {
  const struct {
    const char* line;
    int item;
    int16_t value;  // nValue of a numeric item, nIndex of a choice item, afterwards
  } cases[] = {
      {"Copies = 7", kCopies, 7},
      {"Copies=abc", kCopies, 0},
      {"Copies=3x", kCopies, 3},
      {"Copies=1=2", kCopies, 1},
      {"Copies=65539", kCopies, 3},
      {"Copies=-40000", kCopies, 25536},
      {"Copies", kCopies, 1},    // no "=": passed over
      {"copies=5", kCopies, 1},  // key case matters
      {"Foo=1", kCopies, 1},
      {"Brightness=99", kBrightness, 99},  // no range check
      {"Halftone=dither", kHalftone, 0},   // no such keyword: kept
      {"Halftone=DITHER", kHalftone, 2},   // not enabled, taken all the same
      {"CutAtEnd=ON", kCutAtEnd, 1},
      {"CutAtEnd=ON\r", kCutAtEnd, 0},    // carriage return: no keyword
      {"Language=canada", kLanguage, 0},  // fixed item: passed over
      {"MediaSize=29x90", kMediaSize, 4},
      {"MediaSize = 62 x 100", kMediaSize, 11},
  };
  for (const auto& c : cases) {
    ResetSettings();
    EXPECT_EQ(Read(std::string("[kx230]\n") + c.line + "\n"), 0) << c.line;
    const SettingItem& item = Item(c.item);
    EXPECT_EQ(GetParamType(c.item, &g_RcInfo) == kTypeNumeric ? item.nValue : item.nIndex, c.value)
        << c.line;
    EXPECT_STREQ(g_RcInfo.szCustomMedia, "") << c.line;
  }
}

TEST_F(SettingsReadRcFileTest, LaterLinesOverrideEarlierOnes) {
  EXPECT_EQ(Read("[kx230]\nCopies=2\nHalftone=BINARY\nCopies=5\nHalftone=ERROR\n"), 0);
  EXPECT_EQ(Item(kCopies).nValue, 5);
  EXPECT_EQ(Item(kHalftone).nIndex, 0);
  // Absent settings keep what the catalogue held.
  EXPECT_EQ(Item(kCutLabel).nValue, 0);
}

TEST_F(SettingsReadRcFileTest, MediaSizeThatIsNoKeywordIsKeptAsCustomMedia) {
  const std::string long512(512, 'M'), long1000(1000, 'Q');
  const struct {
    std::string value;
    std::string custom;
  } cases[] = {
      {"CvL101D0463E240", "CvL101D0463E240"},
      {"", ""},
      {"29X1 ", "29X1"},  // blanks removed, then a keyword: not custom (checked below)
      {"62x29\r", "62x29\r"},
      {std::string(511, 'M'), std::string(511, 'M')},
      {long512, std::string(511, 'M')},
      {long1000, std::string(511, 'Q')},
  };
  for (const auto& c : cases) {
    ResetSettings();
    std::strcpy(g_RcInfo.szCustomMedia, "previous");
    ASSERT_EQ(Read("[kx230]\nMediaSize=" + c.value + "\n"), 0);
    if (c.value == "29X1 ") {
      EXPECT_EQ(Item(kMediaSize).nIndex, 16);
      EXPECT_STREQ(g_RcInfo.szCustomMedia, "previous");
      continue;
    }
    EXPECT_EQ(Item(kMediaSize).nIndex, -1) << c.value.size();
    EXPECT_EQ(std::string(g_RcInfo.szCustomMedia), c.custom) << c.value.size();
  }
}

TEST_F(SettingsReadRcFileTest, CarriageReturnLineEnds) {
  EXPECT_EQ(Read("[kx230]\r\nCopies=3\r\nCutAtEnd=ON\r\nHalftone=DITHER\r\n"), 0);
  EXPECT_STREQ(g_RcInfo.szModelName, "kx230");
  EXPECT_EQ(Item(kCopies).nValue, 3);
  EXPECT_EQ(Item(kCutAtEnd).nIndex, 0);
  EXPECT_EQ(Item(kHalftone).nIndex, 0);
}

TEST_F(SettingsReadRcFileTest, HeaderOfCarriageReturnFileKeepsNoCarriageReturn) {
  // "[kx150]\r": the name ends at "]".
  EXPECT_EQ(Read("[kx150]\r\n"), 0);
  EXPECT_STREQ(g_RcInfo.szModelName, "kx150");
  // Without "]" the carriage return is part of the name.
  EXPECT_EQ(Read("[kx150\r\n"), 0);
  EXPECT_STREQ(g_RcInfo.szModelName, "kx150\r");
}

TEST_F(SettingsReadRcFileTest, LongLineIsReadInTwoPieces) {
  // 1,100 characters: "Copies=" and digits, so the second piece (77 characters) is a line of
  // its own; here it is a setting line that sets Brightness.
  std::string first = "Copies=7" + std::string(1023 - 8, 'x');
  std::string second = "Brightness=4" + std::string(77 - 12, 'y');
  ASSERT_EQ(first.size() + second.size(), 1100u);
  EXPECT_EQ(Read("[kx230]\n" + first + second + "\n"), 0);
  EXPECT_EQ(Item(kCopies).nValue, 7);
  EXPECT_EQ(Item(kBrightness).nValue, 4);

  // A second piece that begins with "[" is a second header.
  ResetSettings();
  std::string bracketed = "[x" + std::string(75, 'y');
  EXPECT_EQ(Read("[kx230]\n" + first + bracketed + "\n"), 5);
  EXPECT_EQ(err_, kMalformed);
}

TEST_F(SettingsReadRcFileTest, LastLineWithoutNewline) {
  EXPECT_EQ(Read("[kx230]\nCopies=8"), 0);
  EXPECT_EQ(Item(kCopies).nValue, 8);
}

TEST_F(SettingsReadRcFileTest, MissingFileIsReportedWithItsPath) {
  const std::string path = folder_ + "/absent/cvkx230rc";
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadRcFile(path.c_str(), &g_RcInfo), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: " + path + " :cannot open file !!\n");
  EXPECT_STREQ(g_RcInfo.szModelName, "kx230");
}

// A read that fails (here: a folder, which opens but cannot be read) is no end of file: the run
// must not go on to write settings rebuilt from what it read.
TEST_F(SettingsReadRcFileTest, ReadErrorIsReportedLikeAFileThatCannotBeOpened) {
  const std::string path = folder_ + "/folder-at-the-settings-path";
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadRcFile(path.c_str(), &g_RcInfo), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: " + path + " :cannot open file !!\n");
}

TEST_F(SettingsReadRcFileTest, EveryPrefixOfAFileReadsCleanly) {
  // Cut anywhere, a valid file gives 0 or 5 and never more than the catalogue can hold.
  const std::string full =
      "# settings\n[kx230]\nCopies=4\nHalftone=BINARY\nMediaSize=CvL101D0463E240\nCollate=ON\n";
  for (size_t length = 0; length <= full.size(); ++length) {
    ResetSettings();
    std::strcpy(g_RcInfo.szModelName, "kx230");
    const int result = Read(full.substr(0, length));
    EXPECT_TRUE(result == 0 || result == 5) << length;
    EXPECT_LE(std::strlen(g_RcInfo.szCustomMedia), 15u);
  }
}

}  // namespace
