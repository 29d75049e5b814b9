// The settings tool's operations: capability file loading, range entries, option handling, the
// short usage with a printer name and the settings file writer. The media selection, refused
// options, the usage listings and the settings backups are checked end to end, where the program
// shows them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "cvfiletool.h"
#include "sandbox.h"
#include "settings_test_util.h"
#include "settings_tool.h"

namespace {

// The indexes of the item's enabled choices.
std::vector<int> Enabled(int index) {
  // A choice counts as enabled when its nEnabled flag is set; only the first nChoiceCount flags
  // are read.
  std::vector<int> enabled;
  for (int c = 0; c < Item(index).nChoiceCount; ++c)
    if (Item(index).nEnabled[c]) enabled.push_back(c);
  return enabled;
}

using Ints = std::vector<int>;

class SettingsToolOpsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The settings are globals that LoadFuncFile and ApplyCommandParameters write into, so each
    // test clears them first to avoid seeing values left by an earlier test.
    ResetSettings();
    folder_ = FreshScratchFolder(CV_TEST_SCRATCH, "settings_tool_ops");
  }

  // Writes a capability file and loads it; returns LoadFuncFile's result.
  int Load(const std::string& content) {
    // Every Load writes to the same file name, so a later Load in the same test replaces the
    // earlier content instead of adding to it.
    const std::string path = folder_ + "/cvkx230func";
    WriteFileOrDie(path, content);
    testing::internal::CaptureStderr();
    const int result = LoadFuncFile(path.c_str());
    err_ = testing::internal::GetCapturedStderr();
    return result;
  }

  int Apply(std::vector<std::string> args) {
    // ArgVector holds the strings and hands out argc and argv in the form a main function receives
    // them.
    ArgVector argv(std::move(args));
    testing::internal::CaptureStderr();
    const int result = ApplyCommandParameters(argv.argc(), argv.argv());
    err_ = testing::internal::GetCapturedStderr();
    return result;
  }

  std::string folder_;
  std::string err_;
};

// ---- LoadFuncFile ----

TEST_F(SettingsToolOpsTest, LoadsTheIllustratedCapabilityFile) {
  // Ranges are stored smallest first, so "35~0" gives min 0 and max 35. Collate={On,OFF} enables
  // only choice 0, because name matching is case-sensitive and "On" is not a choice name.
  // Language={us} enables three choices at once.
  ASSERT_EQ(Load("#capability file of one model\n"
                 "[SelectionItem]\n"
                 "Copies={\"1~999\"}\n"
                 "CutLabel = {\"1~99\"}\n"
                 "CutAtEnd={OFF,ON}\n"
                 "Halftone = { ERROR, BINARY, DITHER }\n"
                 "MediaSize={17x54,29x90,62x29,62X1}\n"
                 "Feed={\"35~0\"}\n"
                 "Quality={SPEED}\n"
                 "Language={us}\n"
                 "Collate={On,OFF}\n"
                 "[CustomTape]\n"
                 "CvL101D0463E240/New Label Format\n"),
            0);
  EXPECT_EQ(err_, "");
  EXPECT_EQ(Item(kCopies).nMin, 1);
  EXPECT_EQ(Item(kCopies).nMax, 999);
  EXPECT_EQ(Item(kCutLabel).nMin, 1);
  EXPECT_EQ(Item(kCutLabel).nMax, 99);
  EXPECT_EQ(Item(kFeed).nMin, 0);
  EXPECT_EQ(Item(kFeed).nMax, 35);
  EXPECT_EQ(Enabled(kCutAtEnd), (Ints{0, 1}));
  EXPECT_EQ(Enabled(kHalftone), (Ints{0, 1, 2}));
  EXPECT_EQ(Enabled(kMediaSize), (Ints{0, 4, 10, 20}));
  EXPECT_EQ(Enabled(kQuality), (Ints{0}));
  EXPECT_EQ(Enabled(kCollate), (Ints{0}));
  EXPECT_EQ(Enabled(kLanguage), (Ints{0, 1, 2}));
  // Items that the file does not name keep no enabled choices, and range items it does not name
  // keep 0 for both limits.
  for (int item : {kTrimtape, kCompress, kMirror, kResolution}) EXPECT_EQ(Enabled(item), Ints{});
  for (int item : {kBrightness, kContrast}) {
    EXPECT_EQ(Item(item).nMin, 0);
    EXPECT_EQ(Item(item).nMax, 0);
  }
  // A custom tape line is split at the "/": the identifier comes before it and the name after it.
  ASSERT_EQ(g_CustomMediaList.nCount, 1);
  EXPECT_STREQ(g_CustomMediaList.pMedia[0].szName, "New Label Format");
  EXPECT_STREQ(g_CustomMediaList.pMedia[0].szIdentifier, "CvL101D0463E240");
  // Loading reads no current values.
  EXPECT_EQ(Item(kCopies).nValue, 1);
  EXPECT_EQ(Item(kMediaSize).nIndex, 0);
}

TEST_F(SettingsToolOpsTest, OnlyTheSelectionSectionCounts) {
  ASSERT_EQ(Load("CutAtEnd={ON}\n"                     // before any header
                 "[Other]\nTrimtape={ON}\n"            // other section
                 "[SelectionItem]\r\nCompress={ON}\n"  // header with a carriage return
                 "[selectionitem]\nMirrorPrinting={ON}\n"
                 "[ Selection Item ]\nCollate={ON}\n"
                 "[SelectionItem]junk\nQuality={QUALITY}\n"
                 "  [ SelectionItem ]  \nHalftone={DITHER}\n"
                 "[CustomTape]\nResolution={300}\n"
                 "[SelectionItem]\nCopies={\"2~3\"}\n"),
            0);
  // Trace of the headers: a header followed by a carriage return, the lower-case header and the
  // header with trailing "junk" do not open the selection section. "[CustomTape]" closes the
  // section, and the last "[SelectionItem]" opens it again, which is why Copies is still read.
  for (int item : {kCutAtEnd, kTrimtape, kCompress, kMirror, kQuality, kResolution})
    EXPECT_EQ(Enabled(item), Ints{}) << item;
  EXPECT_EQ(Enabled(kCollate), Ints{1});  // blanks are removed before the comparison
  EXPECT_EQ(Enabled(kHalftone), Ints{2});
  EXPECT_EQ(Item(kCopies).nMin, 2);
  EXPECT_EQ(Item(kCopies).nMax, 3);
}

// Each case starts from reset settings. Item names and choice names must match exactly in case,
// "=" is the only separator, empty names between commas are skipped, and a value that does not
// begin with "{" enables nothing.
TEST_F(SettingsToolOpsTest, ChoiceEntries) {
  const struct {
    const char* entry;
    int item;
    Ints enabled;
  } cases[] = {
      {"CutAtEnd={OFF,ON", kCutAtEnd, {0}},
      {"CutAtEnd={ON", kCutAtEnd, {}},
      {"CutAtEnd=OFF", kCutAtEnd, {}},
      {"CutAtEnd={}", kCutAtEnd, {}},
      {"CutAtEnd=OFF,ON}", kCutAtEnd, {}},
      {"Collate={OFF}x,ON}", kCollate, {1}},
      {"Collate={on,Off,ON}", kCollate, {1}},
      {"Collate={,,ON,}", kCollate, {1}},
      {"Collate={ON}}", kCollate, {1}},
      {"MediaSize={29x1,29X1,12Dia,62x100}", kMediaSize, {11, 12, 16}},
      {"Resolution={300}", kResolution, {0}},
      {"Language={us}", kLanguage, {0, 1, 2}},
      {"Halftone={DITHER}\nHalftone={ERROR}", kHalftone, {0, 2}},  // entries add up
      {"Halftone: {DITHER}", kHalftone, {}},
      {"halftone={DITHER}", kHalftone, {}},
      {"Halftone={DITHER}x={ERROR}", kHalftone, {2}},  // split at the first "=" and "}"
  };
  for (const auto& c : cases) {
    ResetSettings();
    ASSERT_EQ(Load(std::string("[SelectionItem]\n") + c.entry + "\n"), 0);
    EXPECT_EQ(Enabled(c.item), c.enabled) << c.entry;
  }
}

// Worked numbers: 40000 does not fit an int16_t and becomes 40000 - 65536 = -25536. 4294967297
// keeps its low 32 bits, which gives 1. A missing or non-numeric number reads as 0.
TEST_F(SettingsToolOpsTest, EntrySelectRange) {
  const struct {
    const char* value;
    bool changes;
    int16_t min, max;
  } cases[] = {
      {"{\"1~999\"}", true, 1, 999},
      {"{\"-5~5\"}", true, -5, 5},
      {"{\"5~1\"}", true, 1, 5},
      {"{\"35~0\"}", true, 0, 35},
      {"{\"~\"}", true, 0, 0},
      {"{\"1~99\"", true, 1, 99},     // no closing brace
      {"{\"1~99\"x}", true, 1, 99},   // after the closing quote nothing counts
      {"{\" 7 ~ 9 \"}", true, 7, 9},  // leading white space of a number is skipped
      {"{\"3x~12y\"}", true, 3, 12},
      {"{\"abc~x9\"}", true, 0, 0},
      {"{\"1~2~3\"}", true, 1, 2},
      {"{\"0~40000\"}", true, 0, -25536},  // ordered first, narrowed after
      {"{\"4294967297~3\"}", true, 1, 3},  // low 32 bits of each number
      {"{\"\"~5\"}", true, 0, 5},
      {"{1~99}", false, 0, 0},
      {"\"1~99\"", false, 0, 0},
      {"{'1~99'}", false, 0, 0},   // the quote is the double quote
      {"{\"1~99}", false, 0, 0},   // no quote after the "~"
      {"{\"199\"}", false, 0, 0},  // no "~"
      {"{~\"5\"}", false, 0, 0},
      {"{", false, 0, 0},
      {"", false, 0, 0},
      {"1~99", false, 0, 0},
  };
  for (const auto& c : cases) {
    // Seeding the limits with -7 and 7 before each call shows whether the call wrote anything: a
    // rejected value leaves both seeds in place.
    Item(kFeed).nMin = -7;
    Item(kFeed).nMax = 7;
    EntrySelectRange(kFeed, c.value);
    EXPECT_EQ(Item(kFeed).nMin, c.changes ? c.min : -7) << c.value;
    EXPECT_EQ(Item(kFeed).nMax, c.changes ? c.max : 7) << c.value;
  }
}

TEST_F(SettingsToolOpsTest, LastRangeEntryCounts) {
  // The second Copies entry replaces the first one, even with blanks inside the braces and the
  // quotes. A single-quoted Brightness range is rejected, and the quoted range on Language leaves
  // its maximum at 0.
  ASSERT_EQ(Load("[SelectionItem]\nCopies={\"1~999\"}\nCopies = { \"2 ~ 20\" }\n"
                 "Brightness={'1~3'}\nLanguage={\"1~3\"}\n"),
            0);
  EXPECT_EQ(Item(kCopies).nMin, 2);
  EXPECT_EQ(Item(kCopies).nMax, 20);
  EXPECT_EQ(Item(kBrightness).nMax, 0);
  EXPECT_EQ(Item(kLanguage).nMax, 0);
}

TEST_F(SettingsToolOpsTest, BlankAndCommentLines) {
  ASSERT_EQ(
      Load("[SelectionItem]\n   \n\t\n   #x Collate={ON}\n#CutAtEnd={ON}\nHalftone={BINARY}\n"), 0);
  EXPECT_EQ(Enabled(kCollate), Ints{});
  EXPECT_EQ(Enabled(kCutAtEnd), Ints{});
  EXPECT_EQ(Enabled(kHalftone), Ints{1});
}

TEST_F(SettingsToolOpsTest, CustomLabelEntriesAnywhere) {
  // Custom label entries are picked up on any line: before any header, in a comment, after a range
  // entry and after other characters. An entry with no "/" is dropped, a 33-character name is
  // refused while a 32-character one is kept, and a repeated name or identifier keeps the entry
  // that came first.
  ASSERT_EQ(Load("CvL031D0463E240/Top  label\n"
                 "[SelectionItem]\n"
                 "# CvL051D0463E241/A b c\n"
                 "Copies={\"1~9\"} CvL011D0463E242/Z\n"
                 "[CustomTape]\n"
                 "CvL101D0463E240/New Label Format\n"
                 "CvL101D0463E243/New Label Format\n"  // same name: the first stays
                 "CvL101D0463E240/Dupe\n"              // same identifier: the first stays
                 "  xCvL051D0463E244/Blank\n"
                 "CvL061D0463E245-Broken\n"
                 "CvL211D0463E246/" +
                 std::string(33, 'L') +
                 "\n"  // name over 32
                 "CvL201D0463E247/" +
                 std::string(32, 'K') + "\n"),
            0);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Top", "CvL031D0463E240"},  // the name keeps only what the length states
      {"A b c", "CvL051D0463E241"},
      {"Z", "CvL011D0463E242"},
      {"New Label Format", "CvL101D0463E240"},
      {"Blank", "CvL051D0463E244"},
      {std::string(32, 'K'), "CvL201D0463E247"},
  };
  // The list order follows the order of the lines in the file.
  ASSERT_EQ(g_CustomMediaList.nCount, static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(g_CustomMediaList.pMedia[i].szName, expected[i].first) << i;
    EXPECT_EQ(g_CustomMediaList.pMedia[i].szIdentifier, expected[i].second) << i;
  }
  // The entry on the Copies line does not spoil its range entry: nothing after the closing
  // quote counts.
  EXPECT_EQ(Item(kCopies).nMin, 1);
  EXPECT_EQ(Item(kCopies).nMax, 9);
}

TEST_F(SettingsToolOpsTest, MissingCapabilityFileIsReported) {
  // The parent folder does not exist, so the open fails. The call returns 1, prints the
  // cannot-open-file message with the path as its text, and adds no custom media.
  const std::string path = folder_ + "/absent/cvkx230func";
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadFuncFile(path.c_str()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: " + path + " :cannot open file !!\n");
  EXPECT_EQ(g_CustomMediaList.nCount, 0);
}

TEST_F(SettingsToolOpsTest, ReadErrorIsReportedLikeAFileThatCannotBeOpened) {
  const std::string path = folder_ + "/folder-at-the-capability-path";
  // A folder at the path gives the same return value and message as a missing file.
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadFuncFile(path.c_str()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: " + path + " :cannot open file !!\n");
}

TEST_F(SettingsToolOpsTest, FileWithoutSelectionSectionChangesNothing) {
  ASSERT_EQ(Load("# nothing here\n"), 0);
  // Indexes 3 to 14 all stay without enabled choices when the file has only a comment and no
  // selection section.
  for (int i = 3; i < 15; ++i) EXPECT_EQ(Enabled(i), Ints{}) << i;
  ASSERT_EQ(Load(""), 0);
  EXPECT_EQ(Item(kCopies).nMax, 0);
}

TEST_F(SettingsToolOpsTest, LongCapabilityLinesAreReadInPieces) {
  // A 1,100-character comment: its second piece is an entry of its own.
  std::string comment = "#" + std::string(1022, 'c');
  ASSERT_EQ(Load("[SelectionItem]\n" + comment + "Halftone={DITHER}\n"), 0);
  EXPECT_EQ(Enabled(kHalftone), Ints{2});
}

// ---- ApplyCommandParameters ----

class SettingsApplyTest : public SettingsToolOpsTest {
 protected:
  void SetUp() override {
    SettingsToolOpsTest::SetUp();
    // Every test in this fixture starts from the same loaded capability file, with MediaSize index
    // 10 preset as the selection that the options may change.
    ASSERT_EQ(Load("[SelectionItem]\nCopies={\"1~999\"}\nFeed={\"3~35\"}\nCutAtEnd={OFF,ON}\n"
                   "Halftone={ERROR,DITHER}\nMediaSize={29x90,62x29}\nCollate={OFF,ON}\n"
                   "[CustomTape]\nCvL101D0463E240/New Label Format\nCvL031D0463E241/Abc\n"),
              0);
    Item(kMediaSize).nIndex = 10;
  }
  static std::vector<std::string> Args(std::initializer_list<std::string> pairs) {
    // Each command line starts with the program name and a "-P" printer pair, and the option pairs
    // follow.
    std::vector<std::string> args{"cvsettool_kx230", "-P", "KX230"};
    args.insert(args.end(), pairs);
    return args;
  }
};

TEST_F(SettingsApplyTest, AppliesEveryPairInOrder) {
  // "-copy" is given twice, and the value 3 from the later pair is kept. The "-rcfile" pair names
  // a path that does not exist, yet it is accepted without any message. nSelected stays at -1, so
  // no custom label is selected.
  EXPECT_EQ(Apply(Args({"-copy", "2", "-copy", "3", "-half", "DITHER", "-feed", "35", "-rcfile",
                        "/nowhere/x.rc", "-cutend", "ON", "-collate", "ON"})),
            0);
  EXPECT_EQ(err_, "");
  EXPECT_EQ(Item(kCopies).nValue, 3);
  EXPECT_EQ(Item(kHalftone).nIndex, 2);
  EXPECT_EQ(Item(kFeed).nValue, 35);
  EXPECT_EQ(Item(kCutAtEnd).nIndex, 1);
  EXPECT_EQ(Item(kCollate).nIndex, 1);
  EXPECT_EQ(g_CustomMediaList.nSelected, -1);
}

TEST_F(SettingsApplyTest, LongMessageArgumentIsCut) {
  const std::string value(2000, '9');
  // A 2000-digit copy count is out of range and gives code 12. The message text is the option and
  // its value joined by a space, then cut to 1024 characters.
  EXPECT_EQ(Apply(Args({"-copy", value})), 12);
  const std::string argument = ("-copy " + value).substr(0, 1024);
  EXPECT_EQ(err_, "Error: " + argument + " :out of setting range !!\n");
}

// ---- ShowUsage ----

// The listings themselves are checked end to end (tests/e2e/settool_entry_test.cc); the program
// never asks for the short form with a printer name, which shows the name in place of the
// placeholder.
TEST_F(SettingsToolOpsTest, ShortUsageWithAPrinterName) {
  // With the flag 1 and a printer name, the listing shows the name in both the heading and the
  // command line, and the call returns 0.
  const std::string named = CaptureStream(
      [](FILE* f) { EXPECT_EQ(ShowUsage("/usr/bin/cvsettool_230", f, "Desk 1", 1), 0); });
  EXPECT_EQ(named,
            "Usage on Desk 1:\n/usr/bin/cvsettool_230 -P Desk 1 <[option command] "
            "[setting]>...\n\n");
}

// ---- WriteRcFile ----

TEST_F(SettingsToolOpsTest, WritesTheSettingsFormat) {
  const std::string path = folder_ + "/cvkx230rc";
  // The old content and the 0600 mode are set up so the test can show that both are replaced.
  WriteFileOrDie(path, "[old]\nLanguage=us\n# gone\n");
  chmod(path.c_str(), 0600);
  std::strcpy(g_RcInfo.szModelName, "kx150");
  Item(kCopies).nValue = 12;
  Item(kBrightness).nValue = -3;
  // -32768 is the smallest int16_t and is written with its sign.
  Item(kFeed).nValue = -32768;
  Item(kHalftone).nIndex = 2;
  Item(kLanguage).nIndex = 1;
  AddCustomMedia(&g_CustomMediaList, "Abc", "CvL031D0463E241");
  g_CustomMediaList.nSelected = 0;
  // MediaSize is written as the selected custom label's identifier even though nIndex points to a
  // built-in size.
  Item(kMediaSize).nIndex = 4;  // the selected row wins
  testing::internal::CaptureStderr();
  EXPECT_EQ(WriteRcFile(path.c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The header is the model name, and all fourteen items follow in a fixed order. Choice items are
  // written by name, and range items by their number.
  EXPECT_EQ(ReadFileOrDie(path),
            "[kx150]\nCopies=12\nCutLabel=0\nCutAtEnd=OFF\nTrimtape=OFF\nCompress=OFF\n"
            "Brightness=-3\nContrast=0\nHalftone=DITHER\nMirrorPrinting=OFF\nQuality=SPEED\n"
            "Resolution=300\nFeed=-32768\nMediaSize=CvL031D0463E241\nCollate=OFF\n");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The file ends with mode 0666 even though it was 0600 before the write.
  EXPECT_EQ(st.st_mode & 07777, 0666u);
  // No backup or temporary file is left next to the settings file.
  EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"cvkx230rc"});
}

}  // namespace
