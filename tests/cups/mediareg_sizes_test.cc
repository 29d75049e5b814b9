// mediareg against a private scheduler: what it sends is what the queue then offers, once per
// label, with the label's name as print dialogs show it, and the default moved off a deleted size.
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The PPD reader of libcups: what print dialogs are given. Deprecated in CUPS 2.4, still its API.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include "cups_fixture.h"

namespace {

class MediaregOnCups : public CupsSuite {};

// The translation of a PageSize choice as libcups gives it (UTF-8), or "<none>".
std::string ChoiceText(const PrivateCupsd& cupsd, const std::string& ppdText,
                       const std::string& keyword) {
  const std::string path = cupsd.Folder() + "/read.ppd";
  WriteFileOrDie(path, ppdText);
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  if (!ppd) return "<unreadable>";
  const ppd_choice_t* choice = ppdFindChoice(ppdFindOption(ppd, "PageSize"), keyword.c_str());
  std::string text = choice ? choice->text : "<none>";
  ppdClose(ppd);
  return text;
}

TEST_F(MediaregOnCups, SameAddTwiceLeavesThePpdAsAfterOne) {
  MakeQueue("Twice", SamplePpd("kx230"));
  const std::vector<std::string> add = AddArgs("Twice", "Address Small", 29, 62, "CvL0D1D03E73C90");
  ProcessResult result = RunMediareg(add);
  ASSERT_EQ(result.status, 0) << result.err << Cupsd().ErrorLogTail();
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");  // "-show 0"
  const std::string once = Cupsd().ServedPpd("Twice");
  EXPECT_EQ(CountSizeEntries(once, "CvL0D1D03E73C90"), (SizeEntries{1, 1, 1, 1})) << once;

  result = RunMediareg(add);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Cupsd().ServedPpd("Twice"), once);

  // The same name under a new identifier replaces the entry: never two for one label.
  result = RunMediareg(AddArgs("Twice", "Address Small", 29, 62, "CvL0D1D03E7AAAA"));
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string renamed = Cupsd().ServedPpd("Twice");
  EXPECT_EQ(CountSizeEntries(renamed, "CvL0D1D03E73C90"), SizeEntries{}) << renamed;
  EXPECT_EQ(CountSizeEntries(renamed, "CvL0D1D03E7AAAA"), (SizeEntries{1, 1, 1, 1})) << renamed;
}

TEST_F(MediaregOnCups, DeletingTheDefaultSizeMovesTheDefaultsTo29x90) {
  MakeQueue("Default", SamplePpd("kx230"));
  const std::string id = "CvL0A170280D41E";
  ProcessResult result = RunMediareg(AddArgs("Default", "Cable Flag", 23, 40, id));
  ASSERT_EQ(result.status, 0) << result.err << Cupsd().ErrorLogTail();
  const ProcessResult chosen =
      Cupsd().RunClient("lpadmin", {"-p", "Default", "-o", "PageSize=" + id});
  ASSERT_EQ(chosen.status, 0) << chosen.err;
  const std::string before = Cupsd().ServedPpd("Default");
  for (const char* main : {"PageSize", "PageRegion", "ImageableArea", "PaperDimension"})
    ASSERT_EQ(DefaultOf(before, main), id) << main << "\n" << before;

  result = RunMediareg(DeleteArgs("Default", "Cable Flag"));
  ASSERT_EQ(result.status, 0) << result.err << Cupsd().ErrorLogTail();
  const std::string after = Cupsd().ServedPpd("Default");
  for (const char* main : {"PageSize", "PageRegion", "ImageableArea", "PaperDimension"})
    EXPECT_EQ(DefaultOf(after, main), "29x90") << main << "\n" << after;
  EXPECT_EQ(CountSizeEntries(after, id), SizeEntries{});
  EXPECT_TRUE(Contains(PageSizeChoices(Cupsd(), "Default"), "*29x90"));
  const ProcessResult checked = CupsTestPpd(Cupsd(), after);
  EXPECT_EQ(checked.status, 0) << checked.out;
}

TEST_F(MediaregOnCups, DeletingAnAbsentNameSucceedsWithNothingSent) {
  MakeQueue("Absent", SamplePpd("kx230"));
  const std::string sample = Cupsd().ServedPpd("Absent");
  const ino_t inode = QueuePpdInode(Cupsd(), "Absent");
  ASSERT_NE(inode, 0u);
  const ProcessResult result = RunMediareg(DeleteArgs("Absent", "Never Added"));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(QueuePpdInode(Cupsd(), "Absent"), inode);
  EXPECT_EQ(Cupsd().ServedPpd("Absent"), sample);
}

// Blanks, ":" (which ends a translation string in a PPD) and characters above 127 (the name comes
// in UTF-8; the PPD is ISOLatin1): print dialogs still get the name as it was given.
TEST_F(MediaregOnCups, NameWithBlanksColonAndLatin1CharactersReachesDialogsIntact) {
  MakeQueue("Names", SamplePpd("kx230"));
  const std::vector<std::pair<std::string, std::string>> labels = {
      {"Gew\xC3\xBCrze: K\xC3\xBC"
       "che",
       "CvL111D04600001"},
      {"  Caf\xC3\xA9  /  Cr\xC3\xA8me 50%  ", "CvL151D04600002"},
      {"<3A> \"quoted\" \xC2\xBD size", "CvL151D04600003"},
  };
  for (const auto& [name, id] : labels) {
    const ProcessResult result = RunMediareg(AddArgs("Names", name, 29, 70, id));
    ASSERT_EQ(result.status, 0) << name << ": " << result.err << Cupsd().ErrorLogTail();
  }
  const std::string served = Cupsd().ServedPpd("Names");
  const std::vector<std::string> choices = PageSizeChoices(Cupsd(), "Names");
  for (const auto& [name, id] : labels) {
    EXPECT_EQ(CountSizeEntries(served, id), (SizeEntries{1, 1, 1, 1})) << served;
    EXPECT_EQ(ChoiceText(Cupsd(), served, id), name);
    EXPECT_TRUE(Contains(choices, id)) << id;
  }
  const ProcessResult checked = CupsTestPpd(Cupsd(), served);
  EXPECT_EQ(checked.status, 0) << checked.out;

  // Deleting by the same name finds each of them.
  for (const auto& [name, id] : labels) {
    const ProcessResult result = RunMediareg(DeleteArgs("Names", name));
    EXPECT_EQ(result.status, 0) << result.err;
  }
  const std::string emptied = Cupsd().ServedPpd("Names");
  for (const auto& [name, id] : labels) EXPECT_EQ(CountSizeEntries(emptied, id), SizeEntries{});
  EXPECT_EQ(emptied, ReadFileOrDie(SamplePpd("kx230")));
}

TEST_F(MediaregOnCups, EightOverlappingAddsOnOneQueueAllArrive) {
  MakeQueue("Crowd", SamplePpd("kx230"));
  constexpr int kRuns = 8;
  std::vector<std::string> ids;
  ids.reserve(kRuns);
  for (int i = 0; i < kRuns; ++i) ids.push_back("CvL0A1D04600A0" + std::to_string(i));
  const std::vector<ProcessResult> results = RunAtOnce(kRuns, [&](int i) {
    return RunMediareg(AddArgs("Crowd", "Crowd " + std::to_string(i), 29, 40 + i, ids[i]));
  });

  for (int i = 0; i < kRuns; ++i) EXPECT_EQ(results[i].status, 0) << i << ": " << results[i].err;
  const std::string served = Cupsd().ServedPpd("Crowd");
  const std::vector<std::string> choices = PageSizeChoices(Cupsd(), "Crowd");
  for (const std::string& id : ids) {
    EXPECT_EQ(CountSizeEntries(served, id), (SizeEntries{1, 1, 1, 1})) << id;
    EXPECT_TRUE(Contains(choices, id)) << id;
  }
  const ProcessResult checked = CupsTestPpd(Cupsd(), served);
  EXPECT_EQ(checked.status, 0) << checked.out;
}

}  // namespace
