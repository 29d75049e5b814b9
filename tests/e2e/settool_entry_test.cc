// The settings tool as a user runs it: program names, the shape of the command line, the order
// in which its checks report, the usage listings, and the choice of the settings file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_test_util.h"
#include "settool_e2e_support.h"

namespace settool_e2e {
namespace {

const std::string kRoot = CV_TEST_ROOT;
const std::string kCapabilityPath = kRoot + "/kx230/inf/cvkx230func";
const std::string kSettingsPath = kRoot + "/kx230/inf/cvkx230rc";
const std::string kInvalidOption = "Error: invalid option !!\n";
const std::string kMalformed = "Error: invalid printer name at rc-file !!\n";

std::string CannotOpen(const std::string& path) {
  return "Error: " + path + " :cannot open file !!\n";
}

std::string ShortUsage(const std::string& program) {
  return "Usage:\n" + program + " -P [printer name] <[option command] [setting]>...\n\n";
}

// The full listing for the test capability file (one custom label), from the golden file of the
// sample with its two custom label lines replaced.
std::string FullUsage(const std::string& program, const std::string& printer,
                      const std::vector<std::string>& customNames) {
  std::string golden =
      ReadFileOrDie(CV_SAMPLES_DIR "/../tests/e2e/golden/settool_kx230_sample_full_usage.txt");
  const std::string sampleHead =
      "Usage on KX230:\ncvsettool_kx230 -P KX230 <[option command] [setting]>...\n";
  const std::string sampleCustom = "   Address Small : Address Small\n   Cable Flag : Cable Flag\n";
  EXPECT_EQ(golden.compare(0, sampleHead.size(), sampleHead), 0);
  const size_t custom = golden.find(sampleCustom);
  EXPECT_NE(custom, std::string::npos);
  std::string lines;
  for (const std::string& name : customNames) {
    std::string padded = name;
    if (padded.size() < 9) padded.resize(9, ' ');
    lines += "   " + padded + " : " + name + "\n";
  }
  golden.replace(custom, sampleCustom.size(), lines);
  return "Usage on " + printer + ":\n" + program + " -P " + printer +
         " <[option command] [setting]>...\n" + golden.substr(sampleHead.size());
}

class SettoolEntryTest : public SettoolTest {};

// One run and everything it should show; files must be as they were before it.
struct EntryCase {
  const char* what;
  std::string program;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
  enum Layout { kBoth, kNoCapability, kNoSettings, kMalformedSettings, kNoModel } layout = kBoth;
};

TEST_F(SettoolEntryTest, ChecksInOrderAndTouchesNoFile) {
  const std::string longRcFile = scratch_ + "/" + std::string(1021 - scratch_.size() - 1, 'r');
  ASSERT_EQ(longRcFile.size(), 1021u);
  const std::string missingRc = scratch_ + "/missing.rc";
  const EntryCase cases[] = {
      {"no token", "cvsettool", {}, 0, "cvsettool is invalid.\n\n", ""},
      {"no token, with options",
       "cvsettool",
       {"-P", "KX230", "-copy", "2"},
       0,
       "cvsettool is invalid.\n\n",
       ""},
      {"no token, no files",
       "cvsettool_kx2x30",
       {"-P"},
       0,
       "cvsettool_kx2x30 is invalid.\n\n",
       "",
       EntryCase::kNoModel},
      {"no token in a path",
       "/usr/lib/kx/cvsettool_kx23",
       {"-P", "KX230"},
       0,
       "/usr/lib/kx/cvsettool_kx23 is invalid.\n\n",
       ""},
      {"no argument",
       "cvsettool_kx230",
       {},
       0,
       ShortUsage("cvsettool_kx230"),
       "",
       EntryCase::kNoModel},
      {"count 2", "cvsettool_kx230", {"-P"}, 2, "", kInvalidOption, EntryCase::kNoModel},
      {"count 2, other text", "cvsettool_kx230", {"KX230"}, 2, "", kInvalidOption},
      {"wrong first option",
       "cvsettool_kx230",
       {"-p", "KX230"},
       2,
       "",
       "Error: -p KX230 :invalid option !!\n",
       EntryCase::kNoModel},
      {"first option with a blank",
       "cvsettool_kx230",
       {"-P ", "KX230"},
       2,
       "",
       "Error: -P  KX230 :invalid option !!\n"},
      {"first option run together",
       "cvsettool_kx230",
       {"-PKX230", "-copy", "2"},
       2,
       "",
       "Error: -PKX230 -copy :invalid option !!\n"},
      {"wrong first option before count 4",
       "cvsettool_kx230",
       {"-x", "KX230", "-copy"},
       2,
       "",
       "Error: -x KX230 :invalid option !!\n"},
      {"capability file missing",
       "cvsettool_kx230",
       {"-P", "KX230"},
       1,
       "",
       CannotOpen(kCapabilityPath),
       EntryCase::kNoCapability},
      {"capability file missing before count 4",
       "cvsettool_kx230",
       {"-P", "KX230", "-copy"},
       1,
       "",
       CannotOpen(kCapabilityPath),
       EntryCase::kNoCapability},
      {"capability file missing before a long -rcfile",
       "cvsettool_kx230",
       {"-P", "KX230", "-rcfile", longRcFile},
       1,
       "",
       CannotOpen(kCapabilityPath),
       EntryCase::kNoCapability},
      {"model folder missing",
       "cvsettool_kx230",
       {"-P", "KX230", "-copy", "2"},
       1,
       "",
       CannotOpen(kCapabilityPath),
       EntryCase::kNoModel},
      {"settings file missing",
       "cvsettool_kx230",
       {"-P", "KX230"},
       1,
       "",
       CannotOpen(kSettingsPath),
       EntryCase::kNoSettings},
      {"settings file missing before count 4",
       "cvsettool_kx230",
       {"-P", "KX230", "-copy"},
       1,
       "",
       CannotOpen(kSettingsPath),
       EntryCase::kNoSettings},
      {"settings file missing before a bad option",
       "cvsettool_kx230",
       {"-P", "KX230", "-foo", "1"},
       1,
       "",
       CannotOpen(kSettingsPath),
       EntryCase::kNoSettings},
      {"settings file malformed",
       "cvsettool_kx230",
       {"-P", "KX230"},
       5,
       "",
       kMalformed,
       EntryCase::kMalformedSettings},
      {"settings file malformed before count 4",
       "cvsettool_kx230",
       {"-P", "KX230", "-copy"},
       5,
       "",
       kMalformed,
       EntryCase::kMalformedSettings},
      {"count 4", "cvsettool_kx230", {"-P", "KX230", "-copy"}, 2, "", kInvalidOption},
      {"count 6", "cvsettool_kx230", {"-P", "KX230", "-copy", "2", "-half"}, 2, "", kInvalidOption},
      {"count 8",
       "cvsettool_kx230",
       {"-P", "KX230", "-copy", "2", "-half", "ERROR", "-x"},
       2,
       "",
       kInvalidOption},
      {"-rcfile without a value",
       "cvsettool_kx230",
       {"-P", "KX230", "-rcfile"},
       2,
       "",
       kInvalidOption},
      {"-rcfile names a missing file",
       "cvsettool_kx230",
       {"-P", "KX230", "-rcfile", missingRc, "-copy", "2"},
       1,
       "",
       CannotOpen(missingRc)},
      {"-rcfile is read before count 6 is refused",
       "cvsettool_kx230",
       {"-P", "KX230", "-rcfile", missingRc, "-copy"},
       1,
       "",
       CannotOpen(missingRc)},
      {"-rcfile too long",
       "cvsettool_kx230",
       {"-P", "KX230", "-rcfile", longRcFile},
       2,
       "",
       kInvalidOption},
      {"-rcfile too long, with options",
       "cvsettool_kx230",
       {"-P", "KX230", "-copy", "2", "-rcfile", longRcFile},
       2,
       "",
       kInvalidOption},
      {"-rcfile too long, then a good one",
       "cvsettool_kx230",
       {"-P", "KX230", "-rcfile", longRcFile, "-rcfile", kSettingsPath, "-copy", "2"},
       2,
       "",
       kInvalidOption},
      {"-rcfile too long, settings missing",
       "cvsettool_kx230",
       {"-P", "KX230", "-rcfile", longRcFile, "-copy", "2"},
       2,
       "",
       kInvalidOption,
       EntryCase::kNoSettings},
      {"-rcfile at a value position is not looked at",
       "cvsettool_kx230",
       {"-P", "KX230", "-feed", "-rcfile", missingRc, "-copy"},
       12,
       "",
       "Error: -feed -rcfile :out of setting range !!\n"},
      {"refused option names both texts",
       "cvsettool_kx230",
       {"-P", "KX230", "-rcfile", kSettingsPath, "-copy", "1000"},
       12,
       "",
       "Error: -copy 1000 :out of setting range !!\n"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.what);
    switch (c.layout) {
      case EntryCase::kBoth:
        LayModel(kCapability, SettingsText("kx230"));
        break;
      case EntryCase::kNoCapability:
        model_.Lay({{"inf/cvkx230rc", SettingsText("kx230")}});
        break;
      case EntryCase::kNoSettings:
        model_.Lay({{"inf/cvkx230func", kCapability}});
        break;
      case EntryCase::kMalformedSettings:
        LayModel(kCapability, "Copies=2\n[kx230]\n");
        break;
      case EntryCase::kNoModel:
        RemoveTree(model_.Folder());
        break;
    }
    const Snapshot root = TakeSnapshot(kRoot);
    const Snapshot scratch = TakeSnapshot(scratch_);
    const ProcessResult r = RunSettool(c.program, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(TakeSnapshot(kRoot), root);
    EXPECT_EQ(TakeSnapshot(scratch_), scratch);
  }
}

TEST_F(SettoolEntryTest, FullUsage) {
  const Snapshot before = TakeSnapshot(model_.Folder());
  ProcessResult r = Run({"-P", "KX230"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, FullUsage("cvsettool_kx230", "KX230", {"New Label Format"}));
  // The printer name is shown as typed and looked up nowhere.
  r = Run({"-P", "Office printer %s"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, FullUsage("cvsettool_kx230", "Office printer %s", {"New Label Format"}));
  EXPECT_EQ(TakeSnapshot(model_.Folder()), before);
}

TEST_F(SettoolEntryTest, FullUsageWithoutCustomLabelsEndsAfterCollate) {
  LayModel("[SelectionItem]\nCopies={\"1~9\"}\n", SettingsText("kx230"));
  const ProcessResult r = Run({"-P", "KX230"});
  EXPECT_EQ(r.status, 0);
  const std::string out = FullUsage("cvsettool_kx230", "KX230", {});
  EXPECT_EQ(r.out, out);
  EXPECT_NE(out.find("   ON        : ON\n -rcfile \n   The rc file full path\n"),
            std::string::npos);
}

TEST_F(SettoolEntryTest, FullUsageListsCustomLabelsInFileOrder) {
  LayModel(std::string(kCapability) +
               "CvL0E1D0463E241/Second  label!\n"
               "CvL101D0463E242/New Label Format\n"  // same name: only the first
               "# CvL031D0463E243/Tag\n",
           SettingsText("kx230"));
  const ProcessResult r = Run({"-P", "KX230"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            FullUsage("cvsettool_kx230", "KX230", {"New Label Format", "Second  label!", "Tag"}));
}

// A list long enough to cross the reader's blocks and the listing's buffer several times, with
// repeated names and identifiers and a long line among the entries: the listing keeps the first
// of each in file order, and a late format is selected by name and read back by identifier.
TEST_F(SettoolEntryTest, LongCustomLabelListing) {
  std::string capability = kCapability;
  std::vector<std::string> names = {"New Label Format"};
  std::string lateName;
  std::string lateId;
  for (int row = 0; row < 6000; ++row) {
    char id[16];
    std::snprintf(id, sizeof id, "CvL0B1D046%05X", row);
    char name[12];
    std::snprintf(name, sizeof name, "Label%06d", row);
    if (row % 500 == 7) {
      capability += std::string(id) + "/Label000000\n";  // a repeated name
    } else if (row % 500 == 9) {
      capability +=
          "CvL0B1D04600000/Other" + std::to_string(row).substr(0, 6) + "\n";  // repeated identifier
    } else {
      capability += std::string(id) + "/" + name + "\n";
      names.push_back(name);
      lateName = name;
      lateId = id;
    }
    if (row == 3000) capability += std::string(5000, '#') + "\n";
  }
  LayModel(capability, SettingsText("kx230"));
  const ProcessResult listing = Run({"-P", "KX230"});
  EXPECT_EQ(listing.status, 0);
  EXPECT_EQ(listing.out, FullUsage("cvsettool_kx230", "KX230", names));

  const ProcessResult select = Run({"-P", "KX230", "-media", lateName});
  EXPECT_EQ(select.status, 0) << select.err;
  EXPECT_EQ(ReadFileOrDie(kSettingsPath), SettingsText("kx230", {{"MediaSize", lateId}}));
  const ProcessResult keep = Run({"-P", "KX230", "-copy", "2"});
  EXPECT_EQ(keep.status, 0) << keep.err;
  EXPECT_EQ(ReadFileOrDie(kSettingsPath),
            SettingsText("kx230", {{"Copies", "2"}, {"MediaSize", lateId}}));
}

TEST_F(SettoolEntryTest, ProgramNameWithFolderPart) {
  // The token in the folder part is enough, and the name is shown as received.
  const std::string program = "/usr/local/corvane/kx230/lpd/cvsettool";
  ProcessResult r = RunSettool(program, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, ShortUsage(program));
  r = RunSettool(program, {"-P", "KX230"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, FullUsage(program, "KX230", {"New Label Format"}));
}

TEST_F(SettoolEntryTest, EachTokenNamesItsModel) {
  const std::pair<const char*, const char*> models[] = {
      {"130", "kx130"}, {"150", "kx150"},  {"170", "kx170"},   {"190", "kx190ps"},
      {"230", "kx230"}, {"250", "kx250e"}, {"270", "kx270ne"},
  };
  for (const auto& [token, id] : models) {
    const std::string program = std::string("cvsettool_") + token;
    const std::string capability = kRoot + "/" + id + "/inf/cv" + id + "func";
    RemoveTree(kRoot + "/" + id);
    const ProcessResult r = RunSettool(program, {"-P", "X", "-copy", "2"});
    EXPECT_EQ(r.status, 1) << program;
    EXPECT_EQ(r.err, CannotOpen(capability)) << program;
  }
}

TEST_F(SettoolEntryTest, TwoTokensServeTheFirstInTheToolsOrder) {
  ModelFiles ps{kRoot, "kx190ps"};
  ps.Lay({{"inf/cvkx190psfunc", "[CustomTape]\nCvL051D0463E240/PS190\n"},
          {"inf/cvkx190psrc", "[kx190ps]\n"}});
  ModelFiles kx170{kRoot, "kx170"};
  kx170.Lay({{"inf/cvkx170func", "[CustomTape]\nCvL051D0463E241/KX170\n"},
             {"inf/cvkx170rc", "[kx170]\n"}});
  // 190 is tried before 170, wherever each stands in the name.
  for (const std::string program :
       {"cvsettool_170_190", "cvsettool_190_170", "kx170/cvsettool190"}) {
    const ProcessResult r = RunSettool(program, {"-P", "P"});
    EXPECT_EQ(r.status, 0) << program;
    EXPECT_NE(r.out.find("   PS190     : PS190\n"), std::string::npos) << program;
    EXPECT_EQ(r.out.find("KX170"), std::string::npos) << program;
  }
  // 130 before everything else.
  const ProcessResult r = RunSettool("cvsettool_230_130", {"-P", "P"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, CannotOpen(kRoot + "/kx130/inf/cvkx130func"));
  RemoveTree(ps.Folder());
  RemoveTree(kx170.Folder());
}

// ---- Choosing the settings file ----

TEST_F(SettoolEntryTest, RcFileIsReadAndRewrittenInsteadOfTheModels) {
  const std::string other = scratch_ + "/other.rc";
  WriteFileOrDie(other, "# another printer\n[desk]\nCopies=7\nHalftone=BINARY\n");
  const Snapshot model = TakeSnapshot(model_.Folder());
  const ProcessResult r = Run({"-P", "KX230", "-rcfile", other, "-copy", "2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  // Read: the section name and Halftone come from it; the rest from the starting values.
  EXPECT_EQ(ReadFileOrDie(other),
            StartingSettings("desk", {{"Copies", "2"}, {"Halftone", "BINARY"}}));
  EXPECT_EQ(TakeSnapshot(model_.Folder()), model);
  EXPECT_EQ(FolderEntries(scratch_), std::vector<std::string>{"other.rc"});
}

TEST_F(SettoolEntryTest, LaterRcFileWins) {
  const std::string a = scratch_ + "/a.rc", b = scratch_ + "/b.rc";
  WriteFileOrDie(a, SettingsText("a"));
  WriteFileOrDie(b, SettingsText("b"));
  const Snapshot model = TakeSnapshot(model_.Folder());
  const ProcessResult r =
      Run({"-P", "KX230", "-rcfile", a, "-collate", "ON", "-rcfile", b, "-copy", "4"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFileOrDie(a), SettingsText("a"));
  EXPECT_EQ(ReadFileOrDie(b), SettingsText("b", {{"Copies", "4"}, {"Collate", "ON"}}));
  EXPECT_EQ(TakeSnapshot(model_.Folder()), model);
  EXPECT_EQ(FolderEntries(scratch_), (std::vector<std::string>{"a.rc", "b.rc"}));
}

TEST_F(SettoolEntryTest, RcFilePairAloneRewritesThatFile) {
  // "-P", a printer and one "-rcfile" pair make count 5: no usage, the file is rewritten.
  const std::string other = scratch_ + "/x.rc";
  WriteFileOrDie(other, "[x]\nCopies=3\nLanguage=us\n");
  const ProcessResult r = Run({"-P", "KX230", "-rcfile", other});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFileOrDie(other), StartingSettings("x", {{"Copies", "3"}}));
}

TEST_F(SettoolEntryTest, RcFileOfTheLongestAllowedPath) {
  // 1,020 characters: its backup name just fits in the 1,024-character buffers.
  std::string folder = scratch_;
  while (folder.size() + 1 + 200 + 1 + 10 < 1020) folder += "/" + std::string(200, 'd');
  MakeFolders(folder);
  const std::string path = folder + "/" + std::string(1020 - folder.size() - 1, 'f');
  ASSERT_EQ(path.size(), 1020u);
  WriteFileOrDie(path, SettingsText("long"));
  ProcessResult r = Run({"-P", "KX230", "-rcfile", path, "-feed", "20"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFileOrDie(path), SettingsText("long", {{"Feed", "20"}}));
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{path.substr(folder.size() + 1)});

  // One more character is refused before anything is read.
  const std::string longer = path + "g";
  WriteFileOrDie(longer, SettingsText("longer"));
  r = Run({"-P", "KX230", "-rcfile", longer, "-feed", "20"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, kInvalidOption);
  EXPECT_EQ(ReadFileOrDie(longer), SettingsText("longer"));
}

TEST_F(SettoolEntryTest, LongWrongFirstOptionIsCut) {
  const std::string printer(2000, 'p');
  const ProcessResult r = Run({"-p", printer});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Error: " + ("-p " + printer).substr(0, 1024) + " :invalid option !!\n");
}

}  // namespace
}  // namespace settool_e2e
