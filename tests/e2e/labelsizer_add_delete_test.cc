// Adding and deleting custom label formats with the built tool, a recording companion double and
// the model's four files, compared byte for byte.
#include <unistd.h>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "label_tool_fixture.h"

namespace {

// Capability file laid by default: two [CustomTape] entries, "Cable Flag" and "Address Small",
// that the tests delete, replace or leave alone, plus a MediaSize list holding 29x90, the
// selection a delete falls back to.
const std::string kCapability =
    "#capability file of one model\n"
    "[SelectionItem]\n"
    "MediaSize={17x54,29x90,62x29,62X1}\n"
    "Collate={OFF,ON}\n"
    "[CustomTape]\n"
    "CvL0D1D03E73C90/Address Small\n"
    "CvL0A170280D41E/Cable Flag\n";
const std::string kSettingsHead = "[kx230]\nCopies=1\nCutAtEnd=ON\nFeed=3\n";
const std::string kSettingsTail = "Collate=OFF\n";

// Builds the settings file with one MediaSize line between fixed head and tail, so an expected
// file differs from the laid one only in that selection.
std::string Settings(const std::string& mediaSize) {
  return kSettingsHead + "MediaSize=" + mediaSize + "\n" + kSettingsTail;
}

class LabelToolAddDelete : public ::testing::Test {
 protected:
  // Each test starts from the default files with 62x29 selected, which names no custom format, so
  // a delete finds no selection to reset.
  void SetUp() override { Lay({}); }

  // Lays the model's files; `changes` replaces or (with "<missing>") leaves out single files.
  void Lay(const ModelSnapshot& changes, const std::string& mediaSize = "62x29") {
    // Fields are in ModelSnapshot order: capability, settings, paper table, imaging area.
    ModelSnapshot s{kCapability, Settings(mediaSize), kPaperTable, kImagingArea};
    // An empty field means "keep the default", so Lay can never lay an empty file; tests that need
    // one must write it another way.
    if (!changes.capability.empty()) s.capability = changes.capability;
    if (!changes.settings.empty()) s.settings = changes.settings;
    if (!changes.paper.empty()) s.paper = changes.paper;
    if (!changes.imaging.empty()) s.imaging = changes.imaging;
    std::map<std::string, std::string> laid;
    // A "<missing>" field leaves its path out of the map, so that file is absent rather than
    // empty.
    if (s.capability != "<missing>") laid["inf/cvkx230func"] = s.capability;
    if (s.settings != "<missing>") laid["inf/cvkx230rc"] = s.settings;
    if (s.paper != "<missing>") laid["inf/paperinfkx230"] = s.paper;
    if (s.imaging != "<missing>") laid["inf/ImagingArea"] = s.imaging;
    files_.Lay(laid);
    // Rewriting the double on every Lay gives the next case back the companion program that the
    // "none" failure case unlinks.
    WriteCompanionDouble(files_);
  }

  // Inodes of the four files: a file that was rewritten has a new one.
  std::vector<ino_t> Inodes() const {
    return {InodeOf(files_.Capability()), InodeOf(files_.Settings()), InodeOf(files_.PaperTable()),
            InodeOf(files_.ImagingArea())};
  }

  // Every test works on the kx230 model under CV_TEST_ROOT, matching the "-P KX230" each run
  // passes.
  const ModelFiles files_{CV_TEST_ROOT, "kx230"};
};

// An add first asks the companion to delete the name and then to add it, so stderr holds two lines
// from the double.
TEST_F(LabelToolAddDelete, AddRecordsTheFormatInEveryFile) {
  // Taken before the run so the test can show that a delete step finding nothing leaves the
  // settings file unreplaced.
  const ino_t settingsInode = InodeOf(files_.Settings());
  const ProcessResult result =
      RunLabelSizer({"-P", "KX230", "-n", "New Label Format", "-w", "29", "-h", "70"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "mediareg double\nmediareg double\n");  // the streams are shared

  const ModelSnapshot after = Snapshot(files_);
  const std::string id = IdentifierOf(after.capability, "New Label Format");
  // The first ten characters of the identifier are fixed by the request and the last five may be
  // any hex digits, so the test reads the identifier back instead of predicting it.
  EXPECT_TRUE(std::regex_match(id, std::regex("CvL101D046[0-9A-F]{5}"))) << id;
  EXPECT_EQ(
      after,
      (ModelSnapshot{
          ReplaceOnce(kCapability, "[CustomTape]\n", "[CustomTape]\n" + id + "/New Label Format\n"),
          Settings("62x29"),
          kPaperTable + id + "/New Label Format:\t306\t754\n",
          kImagingArea + id + ":\t4.32\t8.40\t77.76\t189.72\n",
      }));
  EXPECT_EQ(CompanionCalls(files_), DeleteCall("KX230", "New Label Format") +
                                        AddCall("KX230", "New Label Format", 29, 70, id));
  EXPECT_EQ(InodeOf(files_.Settings()), settingsInode);  // found nothing to delete
  // The three rewritten files are expected to end up with mode 0666.
  for (const std::string& path : {files_.Capability(), files_.PaperTable(), files_.ImagingArea()})
    EXPECT_EQ(FileMode(path), 0666u) << path;
  // No temporary copy may be left beside the model files once the run has finished.
  EXPECT_TRUE(LeftoverCopies(files_).empty());
}

// Replacing an existing name is a delete followed by an add, so the old identifier goes from every
// file, and the settings that selected it fall back to 29x90.
TEST_F(LabelToolAddDelete, AddingAnExistingNameReplacesTheOldFormat) {
  Lay({}, "CvL0A170280D41E");
  const ProcessResult result =
      RunLabelSizer({"-P", "KX230", "-n", "Cable Flag", "-w", "62mm", "-h", "+100"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");

  const ModelSnapshot after = Snapshot(files_);
  const std::string id = IdentifierOf(after.capability, "Cable Flag");
  EXPECT_TRUE(std::regex_match(id, std::regex("CvL0A3E064[0-9A-F]{5}"))) << id;
  EXPECT_EQ(after, (ModelSnapshot{
                       ReplaceOnce(WithoutLinesHolding(kCapability, "CvL0A170280D41E"),
                                   "[CustomTape]\n", "[CustomTape]\n" + id + "/Cable Flag\n"),
                       Settings("29x90"),
                       WithoutLinesHolding(kPaperTable, "CvL0A170280D41E") + id +
                           "/Cable Flag:\t695\t1108\n",
                       WithoutLinesHolding(kImagingArea, "CvL0A170280D41E") + id +
                           ":\t4.32\t8.40\t171.16\t274.63\n",
                   }));
  EXPECT_EQ(CompanionCalls(files_),
            DeleteCall("KX230", "Cable Flag") + AddCall("KX230", "Cable Flag", 62, 100, id));
}

// Deleting the selected format removes its line from all three tables and resets the MediaSize
// selection to 29x90; only one companion call is made, so stderr has one line.
TEST_F(LabelToolAddDelete, DeleteRemovesTheFormatAndResetsItsSelection) {
  Lay({}, "CvL0D1D03E73C90");
  const ProcessResult result = RunLabelSizer({"-P", "KX230", "-d", "Address Small"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "mediareg double\n");
  EXPECT_EQ(Snapshot(files_), (ModelSnapshot{
                                  WithoutLinesHolding(kCapability, "CvL0D1D03E73C90"),
                                  Settings("29x90"),
                                  WithoutLinesHolding(kPaperTable, "CvL0D1D03E73C90"),
                                  WithoutLinesHolding(kImagingArea, "CvL0D1D03E73C90"),
                              }));
  EXPECT_EQ(CompanionCalls(files_), DeleteCall("KX230", "Address Small"));
  EXPECT_TRUE(LeftoverCopies(files_).empty());
}

// Names are matched exactly and case-sensitively: "cable flag" and "Cable" miss "Cable Flag". Each
// miss still asks the companion to delete, prints "Not found" and exits 0.
TEST_F(LabelToolAddDelete, DeletingAnUnknownNameStillAsksTheCompanion) {
  const std::vector<ino_t> inodes = Inodes();
  const std::string names[] = {"Nothing", "cable flag", "Cable"};
  for (const std::string& name : names) {
    const ProcessResult result = RunLabelSizer({"-P", "KX230", "-d", name});
    EXPECT_EQ(result.status, 0) << name;
    EXPECT_EQ(result.out, "Not found '" + name + "'\n") << name;
  }
  EXPECT_EQ(CompanionCalls(files_), DeleteCall("KX230", "Nothing") +
                                        DeleteCall("KX230", "cable flag") +
                                        DeleteCall("KX230", "Cable"));
  EXPECT_EQ(Inodes(), inodes);  // not one file rewritten
}

// The paper table is where the delete looks the name up: without its line the capability entry is
// still dropped, but the settings selection and the imaging-area line are left as they were.
TEST_F(LabelToolAddDelete, NameMissingFromThePaperTableLeavesTheOtherFiles) {
  Lay({.paper = WithoutLinesHolding(kPaperTable, "Cable Flag")}, "CvL0A170280D41E");
  const std::vector<ino_t> inodes = Inodes();
  const ProcessResult result = RunLabelSizer({"-P", "KX230", "-d", "Cable Flag"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Not found 'Cable Flag'\n");
  EXPECT_EQ(Snapshot(files_), (ModelSnapshot{
                                  WithoutLinesHolding(kCapability, "CvL0A170280D41E"),
                                  Settings("CvL0A170280D41E"),
                                  WithoutLinesHolding(kPaperTable, "Cable Flag"),
                                  kImagingArea,
                              }));
  const std::vector<ino_t> after = Inodes();
  // Only the capability file (index 0) is replaced; settings, paper and imaging keep their inodes.
  EXPECT_NE(after[0], inodes[0]);
  EXPECT_EQ(std::vector<ino_t>(after.begin() + 1, after.end()),
            std::vector<ino_t>(inodes.begin() + 1, inodes.end()));
}

// The paper table's line for the name carries a different identifier than the capability file. The
// delete removes the imaging-area line and resets the settings for the paper table's identifier,
// and leaves the line under the capability file's identifier in place.
TEST_F(LabelToolAddDelete, PaperTableIdentifierDecidesForTheLaterFiles) {
  const std::string paper = ReplaceOnce(kPaperTable, "CvL0A170280D41E", "CvL0A1702801111");
  const std::string imaging = kImagingArea + "CvL0A1702801111:\t4.32\t8.40\t60.78\t104.81\n";
  Lay({.paper = paper, .imaging = imaging}, "CvL0A1702801111");
  const ProcessResult result = RunLabelSizer({"-P", "KX230", "-d", "Cable Flag"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Snapshot(files_), (ModelSnapshot{
                                  WithoutLinesHolding(kCapability, "CvL0A170280D41E"),
                                  Settings("29x90"), WithoutLinesHolding(paper, "CvL0A1702801111"),
                                  kImagingArea,  // keeps the capability file's identifier
                              }));
}

// The copy comment line also holds "[CustomTape]", and the new entry is inserted after each line
// holding it. Tables without a final newline get the new line joined onto their last line.
TEST_F(LabelToolAddDelete, HandMadeFilesKeepTheirShape) {
  // Two header lines, no newline at the end of the tables, a name with blanks.
  const std::string capability =
      "[CustomTape]\nCvL0D1D03E73C90/Address Small\n# [CustomTape] copy\nlast";
  Lay({.capability = capability, .paper = "29x90:\t306\t990", .imaging = "29x90:\t4.32"});
  // Leading, trailing and doubled blanks are kept verbatim in every file.
  const std::string name = " two  blanks ";
  // Height 1 is accepted, and the expected table lines carry negative values for it.
  ProcessResult result = RunLabelSizer({"-P", "KX230", "-n", name, "-w", "54", "-h", "1"});
  EXPECT_EQ(result.status, 0);
  const ModelSnapshot added = Snapshot(files_);
  const std::string id = IdentifierOf(added.capability, name);
  // Stops the test before an identifier of the wrong length is spliced into the expected strings.
  ASSERT_EQ(id.size(), 15u) << added;
  const std::string entry = id + "/" + name + "\n";
  EXPECT_EQ(added, (ModelSnapshot{
                       "[CustomTape]\n" + entry +
                           "CvL0D1D03E73C90/Address Small\n# [CustomTape] copy\n" + entry + "last",
                       Settings("62x29"),
                       "29x90:\t306\t990" + id + "/" + name + ":\t590\t-58\n",
                       "29x90:\t4.32" + id + ":\t5.76\t8.40\t147.08\t-5.57\n",
                   }));

  // Both entries go with the delete; the table lines that were joined go too.
  result = RunLabelSizer({"-P", "KX230", "-d", name});
  // Deleting the joined lines takes the hand-made size lines with them, so both tables end up
  // empty.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Snapshot(files_), (ModelSnapshot{
                                  capability,
                                  Settings("62x29"),
                                  "",
                                  "",
                              }));
}

// Without a [CustomTape] section the capability file stays unchanged, so the identifier cannot be
// read from it and is taken from the companion call log instead.
TEST_F(LabelToolAddDelete, CapabilityFileWithoutCustomTapeStillGetsTheTables) {
  Lay({.capability = "[SelectionItem]\nCollate={OFF,ON}\n"});
  const ProcessResult result = RunLabelSizer({"-P", "KX230", "-n", "N", "-w", "3", "-h", "6"});
  EXPECT_EQ(result.status, 0);
  const std::string calls = CompanionCalls(files_);
  // "[-specid]\n[" is 11 characters, so the 15-character identifier starts at at + 11.
  const size_t at = calls.find("[-specid]\n[");
  ASSERT_NE(at, std::string::npos) << calls;
  const std::string id = calls.substr(at + 11, 15);
  EXPECT_EQ(Snapshot(files_), (ModelSnapshot{
                                  "[SelectionItem]\nCollate={OFF,ON}\n",
                                  Settings("62x29"),
                                  kPaperTable + id + "/N:\t0\t0\n",
                                  kImagingArea + id + ":\t4.32\t8.40\t4.17\t8.58\n",
                              }));
}

// Every companion failure must exit 255, print nothing and leave every file untouched, down to its
// inode.
TEST_F(LabelToolAddDelete, CompanionFailures) {
  struct FailureCase {
    const char* what;
    std::vector<std::string> args;
    const char* marker;  // "all", "add" or "none" (no companion program at all)
    int status;
  };
  // "add refused at its delete step" uses an existing name, so the failing delete stops the add
  // before any file changes. "add refused at its add step" uses a new name, so its delete step had
  // nothing to remove.
  const FailureCase cases[] = {
      {"delete refused", {"-P", "KX230", "-d", "Cable Flag"}, "all", 255},
      {"add refused at its delete step",
       {"-P", "KX230", "-n", "Cable Flag", "-w", "9", "-h", "9"},
       "all",
       255},
      {"add refused at its add step",
       {"-P", "KX230", "-n", "New", "-w", "9", "-h", "9"},
       "add",
       255},
      {"delete without companion", {"-P", "KX230", "-d", "Cable Flag"}, "none", 255},
      {"add without companion", {"-P", "KX230", "-n", "New", "-w", "9", "-h", "9"}, "none", 255},
  };
  for (const FailureCase& c : cases) {
    // Re-laying per case clears the marker files and restores the companion from the previous
    // case, assuming files_.Lay replaces the directory contents.
    Lay({});
    const std::string marker = c.marker;
    if (marker == "all") WriteFileOrDie(CompanionFailMarker(files_), "");
    if (marker == "add") WriteFileOrDie(CompanionAddFailMarker(files_), "");
    if (marker == "none") unlink(files_.Companion().c_str());
    // Snapshot and inodes are taken after the markers are placed, so only the tool's own changes
    // are compared.
    const ModelSnapshot before = Snapshot(files_);
    const std::vector<ino_t> inodes = Inodes();
    const ProcessResult result = RunLabelSizer(c.args);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.out, "") << c.what;
    EXPECT_EQ(Snapshot(files_), before) << c.what;
    EXPECT_EQ(Inodes(), inodes) << c.what;
  }
}

// The refusal is reported as a failure: the old format is gone and the new one is nowhere.
TEST_F(LabelToolAddDelete, AddRefusedByTheCompanionAfterItsDeleteRemovedTheOldFormat) {
  // Only the add step fails, so the companion's delete of "Cable Flag" succeeds first and its
  // lines are removed from all three tables before the 255 exit.
  WriteFileOrDie(CompanionAddFailMarker(files_), "");
  const ProcessResult result =
      RunLabelSizer({"-P", "KX230", "-n", "Cable Flag", "-w", "9", "-h", "9"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Snapshot(files_), (ModelSnapshot{
                                  WithoutLinesHolding(kCapability, "CvL0A170280D41E"),
                                  Settings("62x29"),
                                  WithoutLinesHolding(kPaperTable, "CvL0A170280D41E"),
                                  WithoutLinesHolding(kImagingArea, "CvL0A170280D41E"),
                              }));
}

// Shows the order in which a run rewrites files: a delete goes settings, imaging area, paper
// table, then capability; an add goes capability, paper table, then imaging area. A missing file
// stops the run at its turn.
TEST_F(LabelToolAddDelete, MissingFiles) {
  const std::string missingText = "No such file or directory\n";
  struct MissingCase {
    const char* what;
    ModelSnapshot laid;
    std::vector<std::string> args;
    int status;
    std::string out;
    // Which files the run must have rewritten (capability, settings, paper, imaging).
    std::vector<bool> rewritten;
  };
  // A delete without a capability file or paper table prints "Not found" and exits 0. A missing
  // settings file or imaging-area table is an error that prints the system message on stdout and
  // exits 255.
  const MissingCase cases[] = {
      {"delete, no capability file",
       {.capability = "<missing>"},
       {"-P", "KX230", "-d", "Cable Flag"},
       0,
       "Not found 'Cable Flag'\n",
       {false, false, false, false}},
      {"delete, no paper table",
       {.paper = "<missing>"},
       {"-P", "KX230", "-d", "Cable Flag"},
       0,
       "Not found 'Cable Flag'\n",
       {true, false, false, false}},
      // The capability file is rewritten last: a failed delete leaves the format findable.
      {"delete, no settings file",
       {.settings = "<missing>"},
       {"-P", "KX230", "-d", "Cable Flag"},
       255,
       missingText,
       {false, false, false, false}},
      {"delete, no imaging-area table",
       {.imaging = "<missing>"},
       {"-P", "KX230", "-d", "Cable Flag"},
       255,
       missingText,
       {false, true, false, false}},
      {"add, no capability file",
       {.capability = "<missing>"},
       {"-P", "KX230", "-n", "New", "-w", "9", "-h", "9"},
       255,
       "",
       {false, false, false, false}},
      {"add, no paper table",
       {.paper = "<missing>"},
       {"-P", "KX230", "-n", "New", "-w", "9", "-h", "9"},
       255,
       "",
       {true, false, false, false}},
      {"add, no imaging-area table",
       {.imaging = "<missing>"},
       {"-P", "KX230", "-n", "New", "-w", "9", "-h", "9"},
       255,
       "",
       {true, false, true, false}},
  };
  for (const MissingCase& c : cases) {
    Lay(c.laid);
    const std::vector<ino_t> before = Inodes();
    const ProcessResult result = RunLabelSizer(c.args);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.out, c.out) << c.what;
    const std::vector<ino_t> after = Inodes();
    // An entry is true exactly when that file's inode changed.
    for (size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(after[i] != before[i], c.rewritten[i]) << c.what << ", file " << i;
    // A run never creates a missing capability file.
    EXPECT_EQ(FileExists(files_.Capability()), c.laid.capability != "<missing>") << c.what;
    EXPECT_TRUE(LeftoverCopies(files_).empty()) << c.what;
  }
}

// The padding line is 9002 bytes, above the 8192-byte limit, so writing a copy of any padded file
// fails while the unpadded files still fit.
TEST_F(LabelToolAddDelete, WriteFailuresLeaveTheFileAndReportTheCallsError) {
  // Each case makes one file larger than the file-size limit, so that its copy cannot be written.
  const std::string padding = "#" + std::string(9000, '-') + "\n";
  ProcessOptions limited;
  limited.fileSizeLimit = 8192;
  struct WriteCase {
    const char* what;
    ModelSnapshot laid;
    std::vector<std::string> args;
    std::string out;
    ModelSnapshot expected;
  };
  // The expected snapshots show the files rewritten before the failing one keep their changes. A
  // delete reports "File too large" on stdout, while an add prints nothing. The settings case
  // fails first, so nothing changes.
  const WriteCase cases[] = {
      {"delete, capability file too large",
       {.capability = padding + kCapability},
       {"-P", "KX230", "-d", "Cable Flag"},
       "File too large\n",
       {padding + kCapability, Settings("62x29"),
        WithoutLinesHolding(kPaperTable, "CvL0A170280D41E"),
        WithoutLinesHolding(kImagingArea, "CvL0A170280D41E")}},
      {"delete, paper table too large",
       {.paper = padding + kPaperTable},
       {"-P", "KX230", "-d", "Cable Flag"},
       "File too large\n",
       {kCapability, Settings("62x29"), padding + kPaperTable,
        WithoutLinesHolding(kImagingArea, "CvL0A170280D41E")}},
      {"delete, settings file too large",
       {.settings = padding + Settings("62x29")},
       {"-P", "KX230", "-d", "Cable Flag"},
       "File too large\n",
       {kCapability, padding + Settings("62x29"), kPaperTable, kImagingArea}},
      {"add, capability file too large",
       {.capability = padding + kCapability},
       {"-P", "KX230", "-n", "New", "-w", "9", "-h", "9"},
       "",
       {padding + kCapability, Settings("62x29"), kPaperTable, kImagingArea}},
  };
  for (const WriteCase& c : cases) {
    Lay(c.laid);
    // The limit applies only to the tool run, not to Lay, so oversized files can still be laid.
    const ProcessResult result = RunLabelSizer(c.args, "labelsizer_kx230", limited);
    EXPECT_EQ(result.status, 255) << c.what;
    EXPECT_EQ(result.out, c.out) << c.what;
    EXPECT_EQ(Snapshot(files_), c.expected) << c.what;
    EXPECT_TRUE(LeftoverCopies(files_).empty()) << c.what;
  }

  // A delete that failed at its last file is finished by running it again once the file fits.
  Lay({.capability = padding + kCapability}, "CvL0A170280D41E");
  // This first run resets the settings to 29x90 and clears the paper and imaging lines before
  // failing at the capability file.
  EXPECT_EQ(RunLabelSizer({"-P", "KX230", "-d", "Cable Flag"}, "labelsizer_kx230", limited).status,
            255);
  // The paper table no longer names the format, so the rerun prints "Not found", yet it still
  // drops the capability entry and exits 0, leaving all four files finished.
  const ProcessResult rerun = RunLabelSizer({"-P", "KX230", "-d", "Cable Flag"});
  EXPECT_EQ(rerun.status, 0);
  EXPECT_EQ(rerun.out, "Not found 'Cable Flag'\n");
  EXPECT_EQ(Snapshot(files_), (ModelSnapshot{
                                  WithoutLinesHolding(padding + kCapability, "CvL0A170280D41E"),
                                  Settings("29x90"),
                                  WithoutLinesHolding(kPaperTable, "CvL0A170280D41E"),
                                  WithoutLinesHolding(kImagingArea, "CvL0A170280D41E"),
                              }));

  // An add that fails at the imaging-area table keeps what it wrote before.
  Lay({.imaging = padding + kImagingArea});
  // The add's delete step finds nothing, then the capability file and paper table get the new
  // entry before the imaging-area copy exceeds the limit.
  const ProcessResult result = RunLabelSizer({"-P", "KX230", "-n", "New", "-w", "9", "-h", "9"},
                                             "labelsizer_kx230", limited);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "");
  const ModelSnapshot after = Snapshot(files_);
  const std::string id = IdentifierOf(after.capability, "New");
  ASSERT_EQ(id.size(), 15u) << after;
  // A 9 by 9 request gives the paper-table values 70 and 35.
  EXPECT_EQ(after.paper, kPaperTable + id + "/New:\t70\t35\n");
  EXPECT_EQ(after.imaging, padding + kImagingArea);
  EXPECT_TRUE(LeftoverCopies(files_).empty());
}

}  // namespace
