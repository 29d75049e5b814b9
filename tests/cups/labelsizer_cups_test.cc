// A custom label format added and deleted with labelsizer_kx230 arrives in and leaves the print
// system: the label tool runs the built mediareg from the model's lpd folder against a private
// scheduler, whose queue KX230 is made from the model's sample PPD.
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cups_fixture.h"

namespace {

class LabelToolThroughCups : public CupsSuite {};

// The four numbers of the imaging-area table's line for an identifier.
std::vector<double> ImagingAreaOf(const ModelFiles& files, const std::string& identifier) {
  for (const std::string& line : LinesOf(ReadFileOrDie(files.ImagingArea())))
    if (line.rfind(identifier + ":", 0) == 0) return NumbersOf(line.substr(identifier.size() + 1));
  return {};
}

// The identifier of the custom label entry "<identifier>/<name>" in the capability file.
std::string IdentifierIn(const ModelFiles& files, const std::string& name) {
  for (const std::string& line : LinesOf(ReadFileOrDie(files.Capability())))
    if (line.size() == 16 + name.size() && line[15] == '/' &&
        line.compare(16, name.size(), name) == 0)
      return line.substr(0, 15);
  return "";
}

int CountLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST_F(LabelToolThroughCups, AddedLabelIsOfferedAndDeletedLabelIsGone) {
  const ModelFiles files{CV_TEST_ROOT, "kx230"};
  files.LaySample(CV_SAMPLES_DIR);
  std::filesystem::copy_file(CV_MEDIAREG_EXE, files.Companion(),
                             std::filesystem::copy_options::overwrite_existing);
  MakeQueue("KX230", SamplePpd("kx230"));
  const std::string sample = Cupsd().ServedPpd("KX230");
  const std::vector<std::string> before = PageSizeChoices(Cupsd(), "KX230");
  ASSERT_TRUE(Contains(before, "*62x29")) << ::testing::PrintToString(before);

  // Add: the label tool runs mediareg, which shares its standard error.
  const std::string name = "New Label Format";
  ProcessResult result =
      RunProcess(CV_LABELSIZER_EXE, "labelsizer_kx230",
                 {"-P", "KX230", "-n", name, "-w", "29", "-h", "70"}, Cupsd().ClientOptions());
  ASSERT_EQ(result.status, 0) << result.out << result.err << Cupsd().ErrorLogTail();
  EXPECT_EQ(result.out, "");
  // "-show 1": one line for the delete that comes first, one for the add, each naming the queue.
  EXPECT_EQ(CountLines(result.err), 2) << result.err;
  for (const std::string& line : LinesOf(result.err))
    EXPECT_NE(line.find("KX230"), std::string::npos) << line;
  const std::string id = IdentifierIn(files, name);
  ASSERT_EQ(id.size(), 15u);

  // lpoptions lists the keyword, beside every size there was; the default stays.
  std::vector<std::string> expected = before;
  expected.push_back(id);
  std::vector<std::string> after = PageSizeChoices(Cupsd(), "KX230");
  std::sort(expected.begin(), expected.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, expected);

  // The served PPD has the size's four entries once, with the driver's own imageable area and the
  // label's size in points, and cupstestppd accepts it.
  const std::string served = Cupsd().ServedPpd("KX230");
  EXPECT_EQ(CountSizeEntries(served, id), (SizeEntries{1, 1, 1, 1})) << served;
  const std::vector<double> area = NumbersOf(QuotedValueOf(served, "ImageableArea", id));
  const std::vector<double> table = ImagingAreaOf(files, id);
  ASSERT_EQ(table.size(), 4u) << ReadFileOrDie(files.ImagingArea());
  ASSERT_EQ(area.size(), 4u) << served;
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(area[i], table[i], 0.005) << i;
  const std::vector<double> paper = NumbersOf(QuotedValueOf(served, "PaperDimension", id));
  ASSERT_EQ(paper.size(), 2u) << served;
  EXPECT_NEAR(paper[0], 29 * 72 / 25.4, 0.01);
  EXPECT_NEAR(paper[1], 70 * 72 / 25.4, 0.01);
  EXPECT_EQ(DefaultOf(served, "PageSize"), "62x29");
  const ProcessResult checked = CupsTestPpd(Cupsd(), served);
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;

  // Delete: the size leaves the queue, and the served PPD is the sample's again.
  result = RunProcess(CV_LABELSIZER_EXE, "labelsizer_kx230", {"-P", "KX230", "-d", name},
                      Cupsd().ClientOptions());
  EXPECT_EQ(result.status, 0) << result.err << Cupsd().ErrorLogTail();
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(CountLines(result.err), 1) << result.err;
  EXPECT_EQ(PageSizeChoices(Cupsd(), "KX230"), before);
  const std::string deleted = Cupsd().ServedPpd("KX230");
  EXPECT_EQ(CountSizeEntries(deleted, id), SizeEntries{}) << deleted;
  EXPECT_EQ(deleted, sample);
  EXPECT_EQ(IdentifierIn(files, name), "");
}

}  // namespace
