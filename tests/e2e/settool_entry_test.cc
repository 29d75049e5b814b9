// The settings tool as a user runs it: program names, the shape of the command line, the order
// in which its checks report, the usage listings, and the choice of the settings file.
#include <gtest/gtest.h>

#include <map>
#include <optional>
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

// The custom label lines of the full listing for these names: each name padded to nine
// characters, then " : " and the name.
std::string CustomLines(const std::vector<std::string>& names) {
  std::string lines;
  for (const std::string& name : names) {
    lines += "   " + name;
    if (name.size() < 9) lines.append(9 - name.size(), ' ');
    lines += " : " + name + "\n";
  }
  return lines;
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

// Every listing the program shows, short and full, and what goes into it. A listing reads the
// capability and settings files (the full form) or nothing (the short form), and writes nothing.
TEST_F(SettoolEntryTest, UsageListings) {
  const std::string folderProgram = "/usr/local/corvane/kx230/lpd/cvsettool";
  const std::string oneLabel = "   New Label Format : New Label Format\n";
  const struct {
    const char* what;
    std::string program;
    std::vector<std::string> args;
    std::optional<std::string> capability;  // none: no model folder at all
    std::string out;
  } cases[] = {
      {"short form: no argument, nothing read",
       "cvsettool_kx230",
       {},
       std::nullopt,
       "Usage:\ncvsettool_kx230 -P [printer name] <[option command] [setting]>...\n\n"},
      // The token in the folder part is enough, and the name is shown as received.
      {"short form, token in the folder part",
       folderProgram,
       {},
       kCapability,
       "Usage:\n" + folderProgram + " -P [printer name] <[option command] [setting]>...\n\n"},
      {"full form",
       "cvsettool_kx230",
       {"-P", "KX230"},
       kCapability,
       FullListing("cvsettool_kx230", "KX230", oneLabel)},
      // The printer name is shown as typed and looked up nowhere.
      {"full form, printer name as typed",
       "cvsettool_kx230",
       {"-P", "Office printer %s"},
       kCapability,
       FullListing("cvsettool_kx230", "Office printer %s", oneLabel)},
      {"full form, token in the folder part",
       folderProgram,
       {"-P", "KX230"},
       kCapability,
       FullListing(folderProgram, "KX230", oneLabel)},
      // Whatever the capability file enables, every keyword is listed; without custom labels
      // the listing goes from Collate's keywords straight to "-rcfile".
      {"full form, no custom labels, one range enabled",
       "cvsettool_kx230",
       {"-P", "KX230"},
       "[SelectionItem]\nCopies={\"1~9\"}\n",
       FullListing("cvsettool_kx230", "KX230", "")},
      // Custom labels follow Collate in file order, each name padded to nine characters; a
      // repeated name is listed once, and an entry counts wherever it stands, even in a comment.
      {"full form, custom labels in file order",
       "cvsettool_kx230",
       {"-P", "KX230"},
       std::string(kCapability) + "CvL0E1D0463E241/Second  label!\n"
                                  "CvL101D0463E242/New Label Format\n"
                                  "# CvL031D0463E243/Tag\n",
       FullListing("cvsettool_kx230", "KX230",
                   oneLabel + "   Second  label! : Second  label!\n   Tag       : Tag\n")},
      {"full form, padding up to nine characters",
       "./kx230/cvsettool",
       {"-P", "%s printer"},
       std::string(kCapabilityWithoutLabels) + "CvL101D0463E240/New Label Format\n"
                                               "CvL031D0463E241/Tag\n"
                                               "CvL091D0463E242/123456789\n",
       FullListing("./kx230/cvsettool", "%s printer",
                   oneLabel + "   Tag       : Tag\n   123456789 : 123456789\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.capability)
      LayModel(*c.capability, SettingsText("kx230"));
    else
      RemoveTree(model_.Folder());
    const Snapshot before = TakeSnapshot(kRoot);
    const ProcessResult r = RunSettool(c.program, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(TakeSnapshot(kRoot), before);
  }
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
  EXPECT_EQ(listing.out, FullListing("cvsettool_kx230", "KX230", CustomLines(names)));

  const ProcessResult select = Run({"-P", "KX230", "-media", lateName});
  EXPECT_EQ(select.status, 0) << select.err;
  EXPECT_EQ(ReadFileOrDie(kSettingsPath), SettingsText("kx230", {{"MediaSize", lateId}}));
  const ProcessResult keep = Run({"-P", "KX230", "-copy", "2"});
  EXPECT_EQ(keep.status, 0) << keep.err;
  EXPECT_EQ(ReadFileOrDie(kSettingsPath),
            SettingsText("kx230", {{"Copies", "2"}, {"MediaSize", lateId}}));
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

// "-rcfile" names the settings file to read and rewrite in place of the model's; the last one
// counts. The model's own files stay as they were in every case.
TEST_F(SettoolEntryTest, RcFileOption) {
  // The longest allowed path, 1,020 characters: its backup name just fits in the 1,024-character
  // buffers. One character more is refused before anything is read.
  std::string deep;
  while (scratch_.size() + deep.size() + 1 + 200 + 1 + 10 < 1020)
    deep += "/" + std::string(200, 'd');
  deep = deep.substr(1);
  const std::string longest =
      deep + "/" + std::string(1020 - scratch_.size() - deep.size() - 2, 'f');
  ASSERT_EQ((scratch_ + "/" + longest).size(), 1020u);
  const std::string longRcFile = scratch_ + "/" + std::string(1021 - scratch_.size() - 1, 'r');
  ASSERT_EQ(longRcFile.size(), 1021u);
  const std::string missingRc = scratch_ + "/missing.rc";
  const auto at = [&](const std::string& name) { return scratch_ + "/" + name; };
  using Files = std::map<std::string, std::string>;  // scratch-relative path -> content
  const struct {
    const char* what;
    Files laid;
    std::vector<std::string> args;
    int status;
    std::string err;
    Files after;  // the scratch folder's files afterwards
    bool modelSettingsMissing = false;
  } cases[] = {
      // Read: the section name and Halftone come from it; the rest from the starting values.
      {"read and rewritten instead of the model's",
       {{"other.rc", "# another printer\n[desk]\nCopies=7\nHalftone=BINARY\n"}},
       {"-P", "KX230", "-rcfile", at("other.rc"), "-copy", "2"},
       0,
       "",
       {{"other.rc", StartingSettings("desk", {{"Copies", "2"}, {"Halftone", "BINARY"}})}}},
      {"the later -rcfile wins",
       {{"a.rc", SettingsText("a")}, {"b.rc", SettingsText("b")}},
       {"-P", "KX230", "-rcfile", at("a.rc"), "-collate", "ON", "-rcfile", at("b.rc"), "-copy",
        "4"},
       0,
       "",
       {{"a.rc", SettingsText("a")},
        {"b.rc", SettingsText("b", {{"Copies", "4"}, {"Collate", "ON"}})}}},
      // "-P", a printer and one "-rcfile" pair make count 5: no usage, the file is rewritten.
      {"a -rcfile pair alone rewrites that file",
       {{"x.rc", "[x]\nCopies=3\nLanguage=us\n"}},
       {"-P", "KX230", "-rcfile", at("x.rc")},
       0,
       "",
       {{"x.rc", StartingSettings("x", {{"Copies", "3"}})}}},
      {"the longest allowed path",
       {{longest, SettingsText("long")}},
       {"-P", "KX230", "-rcfile", at(longest), "-feed", "20"},
       0,
       "",
       {{longest, SettingsText("long", {{"Feed", "20"}})}}},
      {"one character longer than allowed",
       {{longest + "g", SettingsText("longer")}},
       {"-P", "KX230", "-rcfile", at(longest + "g"), "-feed", "20"},
       2,
       kInvalidOption,
       {{longest + "g", SettingsText("longer")}}},
      {"-rcfile too long", {}, {"-P", "KX230", "-rcfile", longRcFile}, 2, kInvalidOption, {}},
      {"-rcfile too long, with options",
       {},
       {"-P", "KX230", "-copy", "2", "-rcfile", longRcFile},
       2,
       kInvalidOption,
       {}},
      {"-rcfile too long, then a good one",
       {},
       {"-P", "KX230", "-rcfile", longRcFile, "-rcfile", kSettingsPath, "-copy", "2"},
       2,
       kInvalidOption,
       {}},
      {"-rcfile too long, settings missing",
       {},
       {"-P", "KX230", "-rcfile", longRcFile, "-copy", "2"},
       2,
       kInvalidOption,
       {},
       true},
      {"-rcfile without a value", {}, {"-P", "KX230", "-rcfile"}, 2, kInvalidOption, {}},
      {"-rcfile names a missing file",
       {},
       {"-P", "KX230", "-rcfile", missingRc, "-copy", "2"},
       1,
       CannotOpen(missingRc),
       {}},
      {"-rcfile is read before count 6 is refused",
       {},
       {"-P", "KX230", "-rcfile", missingRc, "-copy"},
       1,
       CannotOpen(missingRc),
       {}},
      {"-rcfile at a value position is not looked at",
       {},
       {"-P", "KX230", "-feed", "-rcfile", missingRc, "-copy"},
       12,
       "Error: -feed -rcfile :out of setting range !!\n",
       {}},
      {"-rcfile as the value of a numeric option",
       {},
       {"-P", "KX230", "-copy", "-rcfile"},
       12,
       "Error: -copy -rcfile :out of setting range !!\n",
       {}},
      {"refused option names both texts",
       {},
       {"-P", "KX230", "-rcfile", kSettingsPath, "-copy", "1000"},
       12,
       "Error: -copy 1000 :out of setting range !!\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.modelSettingsMissing)
      model_.Lay({{"inf/cvkx230func", kCapability}});
    else
      LayModel(kCapability, SettingsText("kx230"));
    RemoveTree(scratch_);
    MakeFolders(scratch_);
    for (const auto& [name, content] : c.laid) WriteFileOrDie(at(name), content);
    const Snapshot model = TakeSnapshot(model_.Folder());
    const ProcessResult r = RunSettool("cvsettool_kx230", c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(TakeSnapshot(model_.Folder()), model);
    // Every file under the scratch folder, nothing left beside them.
    Files after;
    for (const auto& [name, state] : TakeSnapshot(scratch_))
      if (name.back() != '/') after[name] = state.content;
    EXPECT_EQ(after, c.after);
  }
}

TEST_F(SettoolEntryTest, LongWrongFirstOptionIsCut) {
  const std::string printer(2000, 'p');
  const ProcessResult r = Run({"-p", printer});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Error: " + ("-p " + printer).substr(0, 1024) + " :invalid option !!\n");
}

}  // namespace
}  // namespace settool_e2e
