// The settings tool changing settings: the file it writes, values it refuses, custom labels
// across runs, the backup file, failures while writing, and runs that overlap.
#include <gtest/gtest.h>

#include <map>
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

// Values the program refuses: the status, the one message, and not one file changed. The
// capability file is the tests' usual one, or a narrower one where a case needs a choice left
// out or a range that holds only 0.
TEST_F(SettoolWriteTest, RefusedValuesLeaveEveryFileAsItWas) {
  // No Brightness entry (its range stays 0..0), Resolution not enabled, Halftone without BINARY.
  const std::string narrow =
      "[SelectionItem]\nCopies={\"1~999\"}\nFeed={\"3~35\"}\nCutAtEnd={OFF,ON}\n"
      "Halftone={ERROR,DITHER}\nMediaSize={29x90,62x29}\nCollate={OFF,ON}\n"
      "[CustomTape]\nCvL101D0463E240/New Label Format\nCvL031D0463E241/Abc\n";
  const struct {
    std::vector<std::string> pairs;
    int status;
    std::string err;
    std::string capability = kCapability;
  } cases[] = {
      {{"-cutend", "on"}, 2, "Error: -cutend on :invalid option !!\n"},
      {{"-copy", "2", "-foo", "1"}, 2, "Error: -foo 1 :invalid option !!\n"},
      {{"-mirror", "ON"}, 2, "Error: -mirror ON :invalid option !!\n"},
      {{"-copy", "5000"}, 12, "Error: -copy 5000 :out of setting range !!\n"},
      {{"-copy", "2", "-copy", "0"}, 12, "Error: -copy 0 :out of setting range !!\n"},
      {{"-feed", "2"}, 12, "Error: -feed 2 :out of setting range !!\n"},
      {{"-brit", "65536"}, 12, "Error: -brit 65536 :out of setting range !!\n"},
      {{"-half", "BINARY", "-cont", "6", "-foo", "1"},
       12,
       "Error: -cont 6 :out of setting range !!\n"},
      {{"-foo", "1"}, 2, "Error: -foo 1 :invalid option !!\n", narrow},
      {{"-copy", "1000"}, 12, "Error: -copy 1000 :out of setting range !!\n", narrow},
      {{"-copy", "0"}, 12, "Error: -copy 0 :out of setting range !!\n", narrow},
      {{"-copy", "abc"}, 12, "Error: -copy abc :out of setting range !!\n", narrow},
      {{"-copy", "65537"}, 12, "Error: -copy 65537 :out of setting range !!\n", narrow},
      {{"-brit", "1"}, 12, "Error: -brit 1 :out of setting range !!\n", narrow},  // range 0..0
      {{"-reso", "300"}, 11, "Error: -reso 300 :prohibited item is selected !!\n", narrow},
      {{"-half", "BINARY"}, 11, "Error: -half BINARY :prohibited item is selected !!\n", narrow},
      {{"-Language", "us"}, 2, "Error: -Language us :invalid option !!\n", narrow},
      {{"-P", "KX230"}, 2, "Error: -P KX230 :invalid option !!\n", narrow},
      // The first refusal ends the run.
      {{"-copy", "5", "-half", "BINARY", "-foo", "1"},
       11,
       "Error: -half BINARY :prohibited item is selected !!\n",
       narrow},
  };
  for (const auto& c : cases) {
    LayModel(c.capability, SettingsText("kx230", {{"MediaSize", kCustomIdentifier}}));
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

// Choosing the media size: "-media" with a keyword or a custom label's name, and a settings file
// whose MediaSize is no keyword, which stays selected only while the capability file lists that
// identifier and otherwise falls back to 62x29. A refused run writes nothing.
TEST_F(SettoolWriteTest, MediaSelection) {
  const std::string newLabel = "CvL101D0463E240/New Label Format\n";
  const std::string abc = newLabel + "CvL031D0463E241/Abc\n";
  const std::string firstSecond = "CvL051D0463E240/First\nCvL061D0463E241/Second\n";
  const std::string customSelected = SettingsText("kx230", {{"MediaSize", kCustomIdentifier}});
  const auto media = [](const std::string& value) {
    return SettingsText("kx230", {{"MediaSize", value}});
  };
  const auto mediaAndCollate = [](const std::string& value) {
    return SettingsText("kx230", {{"MediaSize", value}, {"Collate", "ON"}});
  };
  const struct {
    const char* what;
    std::string labels;  // the custom label entries after "[CustomTape]"
    std::string settings;
    std::vector<std::string> pairs;
    int status;
    std::string err;
    std::string written;  // the settings file afterwards (a refused run leaves every file)
  } cases[] = {
      {"a custom label by name",
       abc,
       SettingsText("kx230"),
       {"-media", "Abc"},
       0,
       "",
       media("CvL031D0463E241")},
      {"a later keyword replaces a custom label",
       abc,
       SettingsText("kx230"),
       {"-media", "New Label Format", "-media", "29x90"},
       0,
       "",
       media("29x90")},
      {"a later keyword replaces a custom label, another keyword",
       newLabel,
       SettingsText("kx230"),
       {"-media", "New Label Format", "-media", "17x54"},
       0,
       "",
       media("17x54")},
      {"a later name replaces a keyword",
       abc,
       SettingsText("kx230"),
       {"-media", "62x29", "-media", "New Label Format"},
       0,
       "",
       media(kCustomIdentifier)},
      {"a later name replaces a keyword, another keyword",
       newLabel,
       SettingsText("kx230"),
       {"-media", "17x54", "-media", "New Label Format"},
       0,
       "",
       media(kCustomIdentifier)},
      {"a keyword replaces the selected custom label",
       newLabel,
       customSelected,
       {"-media", "29x90"},
       0,
       "",
       media("29x90")},
      {"a forbidden keyword while a custom label is selected",
       abc,
       customSelected,
       {"-media", "12Dia"},
       11,
       "Error: -media 12Dia :prohibited item is selected !!\n",
       ""},
      {"a keyword the capability file does not enable",
       newLabel,
       customSelected,
       {"-media", "38x90"},
       11,
       "Error: -media 38x90 :prohibited item is selected !!\n",
       ""},
      {"a forbidden keyword after another change",
       newLabel,
       customSelected,
       {"-copy", "2", "-media", "12Dia"},
       11,
       "Error: -media 12Dia :prohibited item is selected !!\n",
       ""},
      {"a keyword the capability file leaves out",
       abc,
       customSelected,
       {"-media", "29X1"},
       11,
       "Error: -media 29X1 :prohibited item is selected !!\n",
       ""},
      {"a keyword in the wrong case is no keyword",
       abc,
       customSelected,
       {"-media", "29x1"},
       2,
       "Error: -media 29x1 :invalid option !!\n",
       ""},
      {"an identifier is no name",
       abc,
       customSelected,
       {"-media", kCustomIdentifier},
       2,
       "Error: -media CvL101D0463E240 :invalid option !!\n",
       ""},
      {"names are case-sensitive",
       abc,
       customSelected,
       {"-media", "new label format"},
       2,
       "Error: -media new label format :invalid option !!\n",
       ""},
      {"a custom name is no choice of another option",
       abc,
       customSelected,
       {"-half", "Abc"},
       2,
       "Error: -half Abc :invalid option !!\n",
       ""},
      {"a name with no custom labels at all",
       "",
       SettingsText("kx230"),
       {"-media", "Abc"},
       2,
       "Error: -media Abc :invalid option !!\n",
       ""},
      // The settings file's MediaSize, when it is no keyword.
      {"a listed identifier stays selected",
       firstSecond,
       media("CvL061D0463E241"),
       {"-collate", "ON"},
       0,
       "",
       mediaAndCollate("CvL061D0463E241")},
      {"the first listed identifier stays selected",
       firstSecond,
       media("CvL051D0463E240"),
       {"-collate", "ON"},
       0,
       "",
       mediaAndCollate("CvL051D0463E240")},
      {"an identifier in the wrong case falls back",
       firstSecond,
       media("cvl051d0463e240"),
       {"-collate", "ON"},
       0,
       "",
       mediaAndCollate("62x29")},
      {"a name is no identifier",
       firstSecond,
       media("Second"),
       {"-collate", "ON"},
       0,
       "",
       mediaAndCollate("62x29")},
      {"empty falls back",
       firstSecond,
       media(""),
       {"-collate", "ON"},
       0,
       "",
       mediaAndCollate("62x29")},
      {"an identifier with more after it falls back",
       firstSecond,
       media("CvL051D0463E240x"),
       {"-collate", "ON"},
       0,
       "",
       mediaAndCollate("62x29")},
      {"empty, no custom labels at all",
       "",
       media(""),
       {"-collate", "ON"},
       0,
       "",
       mediaAndCollate("62x29")},
      {"an identifier cut short falls back",
       newLabel,
       media("CvL101D0463E24"),
       {"-collate", "ON"},
       0,
       "",
       mediaAndCollate("62x29")},
      {"a lower-case identifier falls back",
       newLabel,
       media("cvl101d0463e240"),
       {"-collate", "ON"},
       0,
       "",
       mediaAndCollate("62x29")},
      {"empty falls back, one custom label",
       newLabel,
       media(""),
       {"-collate", "ON"},
       0,
       "",
       mediaAndCollate("62x29")},
      {"no identifier at all falls back",
       newLabel,
       media("bogus"),
       {"-collate", "ON"},
       0,
       "",
       mediaAndCollate("62x29")},
      {"a value longer than the field falls back",
       newLabel,
       media(std::string(600, 'C')),
       {"-collate", "ON"},
       0,
       "",
       mediaAndCollate("62x29")},
      // A later keyword line wins over an identifier read before it: nothing custom is selected.
      {"a keyword read after an identifier",
       firstSecond,
       media("CvL061D0463E241") + "MediaSize=29x90\n",
       {"-collate", "ON"},
       0,
       "",
       mediaAndCollate("29x90")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LayModel(std::string(kCapabilityWithoutLabels) + c.labels, c.settings);
    std::vector<std::string> args{"-P", "KX230"};
    args.insert(args.end(), c.pairs.begin(), c.pairs.end());
    const Snapshot before = TakeSnapshot(model_.Folder());
    const ProcessResult r = Run(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    if (c.status == 0) {
      EXPECT_EQ(Settings(), c.written);
      ExpectOnlyModelFiles();
    } else {
      EXPECT_EQ(TakeSnapshot(model_.Folder()), before);
    }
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

// What earlier runs left beside the settings file, and a backup that cannot be made. The new
// file (".new") left by a run cut short before its rename, and a stale backup (".old"), are
// replaced and removed by the next run; a backup that can be neither removed nor replaced (a
// non-empty folder at its name) stops the run before anything changes. The same holds for a
// settings file named with "-rcfile" in another folder.
TEST_F(SettoolWriteTest, LeftoversAndBackups) {
  const struct {
    const char* what;
    bool rcFile;  // the settings file is scratch_/settings.rc, named with "-rcfile"
    std::string settings;
    std::map<std::string, std::string> beside;  // suffix of the settings path -> content
    std::vector<std::string> pairs;
    int status;
    std::string written;  // the settings file afterwards, when the run succeeds
  } cases[] = {
      {"new file left by a run cut short",
       false,
       SettingsText("kx230"),
       {{".new", "[half"}, {".old", SettingsText("kx230")}},
       {"-copy", "7"},
       0,
       SettingsText("kx230", {{"Copies", "7"}})},
      {"stale backup",
       false,
       SettingsText("kx230"),
       {{".old", "[stale]\nCopies=9\n"}},
       {"-copy", "6"},
       0,
       SettingsText("kx230", {{"Copies", "6"}})},
      {"stale backup, -rcfile",
       true,
       "[kx230]\nCopies=1\n",
       {{".old", "stale backup\n"}},
       {"-copy", "2"},
       0,
       StartingSettings("kx230", {{"Copies", "2"}})},
      {"backup that cannot be made",
       false,
       SettingsText("kx230"),
       {{".old/keep", "keep me\n"}},
       {"-copy", "6"},
       1,
       ""},
      {"backup that cannot be made, -rcfile",
       true,
       "[kx230]\nCopies=1\n",
       {{".old/keep", "x"}},
       {"-copy", "6"},
       1,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LayModel(kCapability, c.rcFile ? SettingsText("kx230") : c.settings);
    RemoveTree(scratch_);
    MakeFolders(scratch_);
    const std::string path = c.rcFile ? scratch_ + "/settings.rc" : model_.Settings();
    const std::string folder = c.rcFile ? scratch_ : model_.InfFolder();
    if (c.rcFile) WriteFileOrDie(path, c.settings);
    for (const auto& [suffix, content] : c.beside) WriteFileOrDie(path + suffix, content);
    const Snapshot before = TakeSnapshot(folder);
    const Snapshot model = TakeSnapshot(model_.Folder());
    std::vector<std::string> args{"-P", "KX230"};
    if (c.rcFile) args.insert(args.end(), {"-rcfile", path});
    args.insert(args.end(), c.pairs.begin(), c.pairs.end());
    const ProcessResult r = Run(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    if (c.status != 0) {
      EXPECT_EQ(r.err, CannotOpen(path + ".old"));
      EXPECT_EQ(TakeSnapshot(folder), before);
      continue;
    }
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFileOrDie(path), c.written);
    const std::vector<std::string> expected =
        c.rcFile ? std::vector<std::string>{"settings.rc"}
                 : std::vector<std::string>{"cvkx230func", "cvkx230rc"};
    EXPECT_EQ(FolderEntries(folder), expected);
    if (c.rcFile) {
      EXPECT_EQ(TakeSnapshot(model_.Folder()), model);
    }
  }
}

TEST_F(SettoolWriteTest, WriteFailureKeepsTheOldFileAndLeavesNothingBehind) {
  const std::string before = Settings();
  const unsigned modeBefore = FileMode(model_.Settings());
  ProcessOptions options;
  options.fileSizeLimit = 64;  // the new file (about 200 bytes) cannot be written
  const ProcessResult r = Run({"-P", "KX230", "-copy", "6"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, CannotOpen(model_.Settings()));
  EXPECT_EQ(Settings(), before);
  EXPECT_EQ(FileMode(model_.Settings()), modeBefore);
  ExpectOnlyModelFiles();

  // The same through "-rcfile", in another folder.
  const std::string other = scratch_ + "/other.rc";
  WriteFileOrDie(other, before);
  const ProcessResult r2 = Run({"-P", "KX230", "-rcfile", other, "-copy", "6"}, options);
  EXPECT_EQ(r2.status, 1);
  EXPECT_EQ(r2.err, CannotOpen(other));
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
  const std::string golden =
      ReadFileOrDie(CV_SAMPLES_DIR "/../tests/e2e/golden/settool_kx230_sample_full_usage.txt");
  EXPECT_EQ(r.out, golden);
  // The golden file is the listing the other tests expect, with the sample's two custom labels.
  EXPECT_EQ(golden, FullListing("cvsettool_kx230", "KX230",
                                "   Address Small : Address Small\n   Cable Flag : Cable Flag\n"));
  EXPECT_EQ(TakeSnapshot(model.Folder()), before);
  RemoveTree(model.Folder());
}

TEST(SettoolSampleTest, Kx230SampleSession) {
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
