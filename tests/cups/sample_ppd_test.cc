// The sample PPDs: each is what samples/make-ppd.sh writes from the model's own tables, cupstestppd
// accepts it, it offers 29x90 (where a deleted default goes), and a queue made from it offers
// every built-in size of the model's paper table.
#include <string>

#include <gtest/gtest.h>

#include "cups_fixture.h"

namespace {

class SamplePpds : public CupsSuite {};

const char* const kModels[] = {"kx130", "kx150", "kx170", "kx190ps", "kx230", "kx250e", "kx270ne"};

TEST_F(SamplePpds, AreWhatTheGeneratorWritesFromTheModelTables) {
  const ProcessResult checked =
      RunProcess("/bin/bash", "bash", {std::string(CV_SAMPLES_DIR) + "/make-ppd.sh", "--check"});
  EXPECT_EQ(checked.status, 0) << checked.err;
}

TEST_F(SamplePpds, PassCupstestppdAndOfferThePaperTableSizes) {
  for (const char* model : kModels) {
    const std::string ppd = SamplePpd(model);
    const ProcessResult checked = Cupsd().RunClient("cupstestppd", {"-W", "none", ppd});
    EXPECT_EQ(checked.status, 0) << model << "\n" << checked.out << checked.err;

    std::string queue = model;
    queue[0] = 'Q';
    MakeQueue(queue, ppd);
    const std::vector<std::string> choices = PageSizeChoices(Cupsd(), queue);
    EXPECT_TRUE(Contains(choices, "29x90") || Contains(choices, "*29x90")) << model;
    const ModelFiles files{CV_SAMPLES_DIR, model};
    for (const std::string& line : LinesOf(ReadFileOrDie(files.PaperTable()))) {
      if (line.empty() || line[0] == '#' || line.rfind("CvL", 0) == 0) continue;
      const std::string size = line.substr(0, line.find(':'));
      EXPECT_TRUE(Contains(choices, size) || Contains(choices, "*" + size)) << model << " " << size;
    }
  }
}

}  // namespace
