// The settings tool changing settings: the file it writes, values it refuses, custom labels
// across runs, the backup file, failures while writing, and runs that overlap.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "settings_test_util.h"
#include "settool_e2e_support.h"

namespace settool_e2e {
namespace {

class SettoolWriteTest : public SettoolTest {
 protected:
  // The inf folder holds exactly the capability and settings files, nothing left behind.
  void ExpectOnlyModelFiles() {
    EXPECT_EQ(FolderEntries(model_.InfFolder()),
              (std::vector<std::string>{"cvkx230func", "cvkx230rc"}));
  }
};

TEST_F(SettoolWriteTest, WritesTheSettingsFileInItsFormat) {
  LayModel(kCapability,
           "# written by hand\n"
           "\n"
           "  [ kx230 ]  \n"
           "Language=canada\n"
           "Copies = 2\n"
           "Unknown=1\n"
           "# a comment after the header\n"
           "Brightness=-2\n"
           "Halftone=ERROR\n"
           "MediaSize=29x90\n");
  const ProcessResult r = Run({"-P", "KX230", "-copy", "3", "-media", "62x29", "-half", "DITHER"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  // Comments, Language and unknown keys are gone; absent settings take the starting values.
  EXPECT_EQ(Settings(),
            "[kx230]\nCopies=3\nCutLabel=0\nCutAtEnd=OFF\nTrimtape=OFF\nCompress=OFF\n"
            "Brightness=-2\nContrast=0\nHalftone=DITHER\nMirrorPrinting=OFF\nQuality=SPEED\n"
            "Resolution=300\nFeed=0\nMediaSize=62x29\nCollate=OFF\n");
  ExpectOnlyModelFiles();
}

TEST_F(SettoolWriteTest, SettingsFilesFromOtherHands) {
  const struct {
    const char* what;
    std::string content;
    std::string written;  // after "-collate ON"
  } cases[] = {
      {"empty: the model id is the section", "", StartingSettings("kx230", {{"Collate", "ON"}})},
      {"comments only", "# nothing yet\n\n  \n", StartingSettings("kx230", {{"Collate", "ON"}})},
      {"carriage-return line ends", "[kx230]\r\nCopies=3\r\nCutAtEnd=ON\r\nMediaSize=29x90\r\n",
       StartingSettings("kx230", {{"Copies", "3"}, {"MediaSize", "62x29"}, {"Collate", "ON"}})},
      {"blanks in the name, no last newline", "[ Desk  Printer ]\nCopies=2",
       StartingSettings("DeskPrinter", {{"Copies", "2"}, {"Collate", "ON"}})},
      {"31-character name", "[" + std::string(31, 'n') + "]\nHalftone=BINARY\n",
       StartingSettings(std::string(31, 'n'), {{"Halftone", "BINARY"}, {"Collate", "ON"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LayModel(kCapability, c.content);
    const ProcessResult r = Run({"-P", "KX230", "-collate", "ON"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Settings(), c.written);
  }
}

TEST_F(SettoolWriteTest, EveryOptionReachesItsLine) {
  const ProcessResult r =
      Run({"-P",        "KX230",  "-copy",     "999",  "-cutlabel", "99",      "-cutend", "OFF",
           "-trimtape", "ON",     "-compress", "ON",   "-brit",     "-5",      "-cont",   "5",
           "-half",     "BINARY", "-mirro",    "ON",   "-quality",  "QUALITY", "-reso",   "300",
           "-feed",     "35",     "-media",    "62X1", "-collate",  "ON"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Settings(),
            "[kx230]\nCopies=999\nCutLabel=99\nCutAtEnd=OFF\nTrimtape=ON\n"
            "Compress=ON\nBrightness=-5\nContrast=5\nHalftone=BINARY\n"
            "MirrorPrinting=ON\nQuality=QUALITY\nResolution=300\nFeed=35\n"
            "MediaSize=62X1\nCollate=ON\n");
}

TEST_F(SettoolWriteTest, KeepsSectionNameAndValuesTheCapabilityFileWouldRefuse) {
  // The section name is not the model id; Brightness and MediaSize lie outside what the
  // capability file allows; only command-line values are checked.
  LayModel(kCapability,
           SettingsText("kx150", {{"Brightness", "99"}, {"MediaSize", "12Dia"}, {"Copies", "0"}}));
  const ProcessResult r = Run({"-P", "KX230", "-copy", "2", "-copy", "3"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Settings(),
            SettingsText("kx150", {{"Brightness", "99"}, {"MediaSize", "12Dia"}, {"Copies", "3"}}));
}

TEST_F(SettoolWriteTest, RefusedValuesLeaveEveryFileAsItWas) {
  LayModel(kCapability, SettingsText("kx230", {{"MediaSize", kCustomIdentifier}}));
  const struct {
    std::vector<std::string> pairs;
    int status;
    std::string err;
  } cases[] = {
      {{"-media", "38x90"}, 11, "Error: -media 38x90 :prohibited item is selected !!\n"},
      {{"-copy", "2", "-media", "12Dia"},
       11,
       "Error: -media 12Dia :prohibited item is selected !!\n"},
      {{"-cutend", "on"}, 2, "Error: -cutend on :invalid option !!\n"},
      {{"-copy", "2", "-foo", "1"}, 2, "Error: -foo 1 :invalid option !!\n"},
      {{"-media", kCustomIdentifier}, 2, "Error: -media CvL101D0463E240 :invalid option !!\n"},
      {{"-media", "new label format"}, 2, "Error: -media new label format :invalid option !!\n"},
      {{"-mirror", "ON"}, 2, "Error: -mirror ON :invalid option !!\n"},
      {{"-copy", "5000"}, 12, "Error: -copy 5000 :out of setting range !!\n"},
      {{"-copy", "2", "-copy", "0"}, 12, "Error: -copy 0 :out of setting range !!\n"},
      {{"-feed", "2"}, 12, "Error: -feed 2 :out of setting range !!\n"},
      {{"-brit", "65536"}, 12, "Error: -brit 65536 :out of setting range !!\n"},
      {{"-half", "BINARY", "-cont", "6", "-foo", "1"},
       12,
       "Error: -cont 6 :out of setting range !!\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"-P", "KX230"};
    args.insert(args.end(), c.pairs.begin(), c.pairs.end());
    SCOPED_TRACE(c.err);
    const Snapshot before = TakeSnapshot(model_.Folder());
    const ProcessResult r = Run(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(TakeSnapshot(model_.Folder()), before);
  }
}

TEST_F(SettoolWriteTest, CustomLabelByNameIsKeptAcrossRunsAndFallsBack) {
  ProcessResult r = Run({"-P", "KX230", "-media", "New Label Format"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Settings(), SettingsText("kx230", {{"MediaSize", kCustomIdentifier}}));

  // A later run that changes something else keeps it selected.
  r = Run({"-P", "KX230", "-copy", "4"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Settings(), SettingsText("kx230", {{"MediaSize", kCustomIdentifier}, {"Copies", "4"}}));

  // The usage run writes nothing.
  r = Run({"-P", "KX230"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Settings(), SettingsText("kx230", {{"MediaSize", kCustomIdentifier}, {"Copies", "4"}}));

  // The capability file no longer lists it: the next rewrite falls back to 62x29.
  std::string capability = kCapability;
  capability.erase(capability.find("CvL101D0463E240/New Label Format\n"));
  WriteFileOrDie(model_.Capability(), capability + "CvL031D0463E241/Tag\n");
  r = Run({"-P", "KX230", "-copy", "5"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Settings(), SettingsText("kx230", {{"MediaSize", "62x29"}, {"Copies", "5"}}));
  ExpectOnlyModelFiles();
}

TEST_F(SettoolWriteTest, MediaKeywordReplacesTheCustomLabel) {
  LayModel(kCapability, SettingsText("kx230", {{"MediaSize", kCustomIdentifier}}));
  const ProcessResult r = Run({"-P", "KX230", "-media", "29x90"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Settings(), SettingsText("kx230", {{"MediaSize", "29x90"}}));
}

TEST_F(SettoolWriteTest, LaterMediaPairWins) {
  ProcessResult r = Run({"-P", "KX230", "-media", "New Label Format", "-media", "17x54"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Settings(), SettingsText("kx230", {{"MediaSize", "17x54"}}));
  r = Run({"-P", "KX230", "-media", "17x54", "-media", "New Label Format"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Settings(), SettingsText("kx230", {{"MediaSize", kCustomIdentifier}}));
}

TEST_F(SettoolWriteTest, MediaSizeNoCapabilityFileNamesFallsBack) {
  const std::string values[] = {"CvL101D0463E24", "cvl101d0463e240", "", "bogus",
                                std::string(600, 'C')};
  for (const std::string& value : values) {
    LayModel(kCapability, SettingsText("kx230", {{"MediaSize", value}}));
    const ProcessResult r = Run({"-P", "KX230", "-collate", "ON"});
    EXPECT_EQ(r.status, 0) << value;
    EXPECT_EQ(Settings(), SettingsText("kx230", {{"MediaSize", "62x29"}, {"Collate", "ON"}}))
        << value;
  }
}

// An identifier holding a blank could be selected but never read back (the settings reader drops
// blanks): such an entry is no custom label, neither listed nor selectable.
TEST_F(SettoolWriteTest, EntryWhoseIdentifierHoldsABlankIsNoCustomLabel) {
  for (const std::string odd : {"CvL031D04 3E241/Odd", "CvL031D0463E24\t/Odd"}) {
    LayModel(std::string(kCapability) + odd + "\n", SettingsText("kx230"));
    ProcessResult r = Run({"-P", "KX230"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("Odd"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("New Label Format"), std::string::npos) << r.out;
    r = Run({"-P", "KX230", "-media", "Odd"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Error: -media Odd :invalid option !!\n");
    EXPECT_EQ(Settings(), SettingsText("kx230"));
  }
}

// A run cut short before its rename leaves its new file under a fixed name; the next run
// replaces it and leaves nothing behind.
TEST_F(SettoolWriteTest, NewFileLeftByACutShortRunIsReplacedAndRemoved) {
  WriteFileOrDie(model_.Settings() + ".new", "[half");
  WriteFileOrDie(model_.Settings() + ".old", SettingsText("kx230"));
  const ProcessResult r = Run({"-P", "KX230", "-copy", "7"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Settings(), SettingsText("kx230", {{"Copies", "7"}}));
  ExpectOnlyModelFiles();
}

TEST_F(SettoolWriteTest, OldBackupFromAnEarlierRunIsReplacedAndRemoved) {
  WriteFileOrDie(model_.Settings() + ".old", "[stale]\nCopies=9\n");
  const ProcessResult r = Run({"-P", "KX230", "-copy", "6"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Settings(), SettingsText("kx230", {{"Copies", "6"}}));
  ExpectOnlyModelFiles();
}

TEST_F(SettoolWriteTest, BackupThatCannotBeMadeChangesNothing) {
  // A non-empty folder where the backup goes: it can be neither removed nor replaced.
  WriteFileOrDie(model_.Settings() + ".old/keep", "keep me\n");
  const Snapshot before = TakeSnapshot(model_.Folder());
  const ProcessResult r = Run({"-P", "KX230", "-copy", "6"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: " + model_.Settings() + ".old :cannot open file !!\n");
  EXPECT_EQ(TakeSnapshot(model_.Folder()), before);
}

TEST_F(SettoolWriteTest, WriteFailureKeepsTheOldFileAndLeavesNothingBehind) {
  const std::string before = Settings();
  const unsigned modeBefore = FileMode(model_.Settings());
  ProcessOptions options;
  options.fileSizeLimit = 64;  // the new file (about 200 bytes) cannot be written
  const ProcessResult r = Run({"-P", "KX230", "-copy", "6"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: " + model_.Settings() + " :cannot open file !!\n");
  EXPECT_EQ(Settings(), before);
  EXPECT_EQ(FileMode(model_.Settings()), modeBefore);
  ExpectOnlyModelFiles();

  // The same through "-rcfile", in another folder.
  const std::string other = scratch_ + "/other.rc";
  WriteFileOrDie(other, before);
  const ProcessResult r2 = Run({"-P", "KX230", "-rcfile", other, "-copy", "6"}, options);
  EXPECT_EQ(r2.status, 1);
  EXPECT_EQ(r2.err, "Error: " + other + " :cannot open file !!\n");
  EXPECT_EQ(ReadFileOrDie(other), before);
  EXPECT_EQ(FolderEntries(scratch_), std::vector<std::string>{"other.rc"});

  // With room enough, the same run succeeds.
  options.fileSizeLimit = 4096;
  EXPECT_EQ(Run({"-P", "KX230", "-copy", "6"}, options).status, 0);
  EXPECT_EQ(Settings(), SettingsText("kx230", {{"Copies", "6"}}));
}

TEST_F(SettoolWriteTest, RewrittenFileHasMode0666) {
  ASSERT_EQ(chmod(model_.Settings().c_str(), 0600), 0);
  const ProcessResult r = Run({"-P", "KX230", "-quality", "QUALITY"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(FileMode(model_.Settings()), 0666u);
  EXPECT_EQ(Settings(), SettingsText("kx230", {{"Quality", "QUALITY"}}));
}

TEST_F(SettoolWriteTest, OverlappingRunsLoseNothing) {
  // Each run changes one item of its own from its starting value. If two runs read the file
  // before either wrote it, one change would be missing at the end.
  const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> changes = {
      {"-copy", {"Copies", "7"}},
      {"-cutlabel", {"CutLabel", "9"}},
      {"-cutend", {"CutAtEnd", "OFF"}},
      {"-trimtape", {"Trimtape", "ON"}},
      {"-compress", {"Compress", "ON"}},
      {"-brit", {"Brightness", "-4"}},
      {"-cont", {"Contrast", "4"}},
      {"-half", {"Halftone", "BINARY"}},
      {"-mirro", {"MirrorPrinting", "ON"}},
      {"-quality", {"Quality", "QUALITY"}},
      {"-feed", {"Feed", "30"}},
      {"-media", {"MediaSize", "17x54"}},
      {"-collate", {"Collate", "ON"}},
  };
  std::map<std::string, std::string> expected;
  for (const auto& [option, line] : changes) expected[line.first] = line.second;

  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    LayModel(kCapability, SettingsText("kx230"));
    std::vector<ProcessResult> results(changes.size());
    std::vector<std::thread> runs;
    for (size_t i = 0; i < changes.size(); ++i) {
      runs.emplace_back([&, i] {
        results[i] = Run({"-P", "KX230", changes[i].first, changes[i].second.second});
      });
    }
    for (std::thread& run : runs) run.join();
    for (const ProcessResult& r : results) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(Settings(), SettingsText("kx230", expected));
    ExpectOnlyModelFiles();
  }
}

// ---- The sample files ----

TEST(SettoolSampleTest, Kx230SampleListsItsCustomLabels) {
  ModelFiles model{CV_TEST_ROOT, "kx230"};
  model.LaySample(CV_SAMPLES_DIR);
  const Snapshot before = TakeSnapshot(model.Folder());
  const ProcessResult r = RunSettool("cvsettool_kx230", {"-P", "KX230"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, ReadFileOrDie(CV_SAMPLES_DIR
                                 "/../tests/e2e/golden/settool_kx230_sample_full_usage.txt"));
  EXPECT_EQ(TakeSnapshot(model.Folder()), before);
  RemoveTree(model.Folder());
}

TEST(SettoolSampleTest, Kx230SampleSessionAsInTheIssue) {
  ModelFiles model{CV_TEST_ROOT, "kx230"};
  model.LaySample(CV_SAMPLES_DIR);
  const std::string sample = ReadFileOrDie(model.Settings());
  EXPECT_EQ(sample, SettingsText("kx230"));

  ProcessResult r = RunSettool("cvsettool_kx230",
                               {"-P", "KX230", "-copy", "3", "-media", "29x90", "-half", "BINARY"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      ReadFileOrDie(model.Settings()),
      SettingsText("kx230", {{"Copies", "3"}, {"MediaSize", "29x90"}, {"Halftone", "BINARY"}}));

  r = RunSettool("cvsettool_kx230", {"-P", "KX230", "-media", "Cable Flag"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(ReadFileOrDie(model.Settings()).find("\nMediaSize=CvL0A170280D41E\n"),
            std::string::npos);

  // The sample's limits: up to 999 copies, no round labels.
  const std::string current = ReadFileOrDie(model.Settings());
  r = RunSettool("cvsettool_kx230", {"-P", "KX230", "-copy", "5000"});
  EXPECT_EQ(r.status, 12);
  EXPECT_EQ(r.err, "Error: -copy 5000 :out of setting range !!\n");
  r = RunSettool("cvsettool_kx230", {"-P", "KX230", "-media", "12Dia"});
  EXPECT_EQ(r.status, 11);
  EXPECT_EQ(r.err, "Error: -media 12Dia :prohibited item is selected !!\n");
  EXPECT_EQ(ReadFileOrDie(model.Settings()), current);
  RemoveTree(model.Folder());
}

TEST(SettoolSampleTest, EverySampleSettingsFileIsInTheWritersFormat) {
  // Rewriting each sample with its own Copies value gives the sample back byte for byte: the
  // samples are in the writer's format, and kx250e keeps its custom label selected.
  const char* models[][2] = {{"kx130", "130"},   {"kx150", "150"}, {"kx170", "170"},
                             {"kx190ps", "190"}, {"kx230", "230"}, {"kx250e", "250"},
                             {"kx270ne", "270"}};
  for (const auto& [id, token] : models) {
    SCOPED_TRACE(id);
    ModelFiles model{CV_TEST_ROOT, id};
    model.LaySample(CV_SAMPLES_DIR);
    const std::string sample = ReadFileOrDie(model.Settings());
    const size_t at = sample.find("\nCopies=") + 8;
    const std::string copies = sample.substr(at, sample.find('\n', at) - at);
    const ProcessResult r =
        RunSettool(std::string("cvsettool_") + token, {"-P", "P", "-copy", copies});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFileOrDie(model.Settings()), sample);
    EXPECT_EQ(FileMode(model.Settings()), 0666u);
    RemoveTree(model.Folder());
  }
}

}  // namespace
}  // namespace settool_e2e
