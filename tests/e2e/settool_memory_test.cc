// The settings tool when memory runs out while it loads a long capability file: it fails as it
// does when the file cannot be read (the file's path, status 1) and writes nothing; it never
// drops the selected custom label format and reports success. The tool runs under a limit on its
// address space, raised step by step from the least a run with a short file needs.
//
// Not in the sanitizer build: AddressSanitizer reserves far more address space than any limit
// here leaves.
#if !defined(__SANITIZE_ADDRESS__)

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "settool_e2e_support.h"

namespace settool_e2e {
namespace {

constexpr int kLabels = 100000;
constexpr long kMiB = 1L << 20;

class SettoolMemoryTest : public SettoolTest {
 protected:
  ProcessResult RunLimited(long limit) {
    ProcessOptions options;
    options.addressSpaceLimit = limit;
    return Run({"-P", "KX230", "-copy", "2"}, options);
  }
};

TEST_F(SettoolMemoryTest, NoMemoryForTheCustomLabelsFailsLikeAReadError) {
  // The least address space a run with the one-label capability file needs (the dynamic loader
  // and the runtime libraries take most of it).
  long floor = 0;
  for (long limit = 2 * kMiB; limit <= 256 * kMiB; limit += kMiB) {
    LayModel(kCapability, SettingsText("kx230"));
    if (RunLimited(limit).status == 0) {
      floor = limit;
      break;
    }
  }
  ASSERT_GT(floor, 0) << "the settings tool never ran under any limit";

  // 100,000 custom label formats; the settings file selects the last one.
  std::string capability = kCapabilityWithoutLabels;
  char entry[64];
  std::string last;
  for (int i = 0; i < kLabels; ++i) {
    std::snprintf(entry, sizeof entry, "CvL0C1D046%05X/Label %06d\n", static_cast<unsigned>(i), i);
    capability += entry;
    last.assign(entry, 15);
  }
  const std::string settings = SettingsText("kx230", {{"MediaSize", last}});
  const std::string written = SettingsText("kx230", {{"MediaSize", last}, {"Copies", "2"}});
  const std::string readError = "Error: " + model_.Capability() + " :cannot open file !!\n";

  int failures = 0;
  int successes = 0;
  for (long limit = floor; limit <= floor + 32 * kMiB; limit += kMiB) {
    SCOPED_TRACE("address space limit " + std::to_string(limit / kMiB) + " MiB");
    LayModel(capability, settings);
    const Snapshot before = TakeSnapshot(model_.InfFolder());
    const ProcessResult result = RunLimited(limit);
    EXPECT_EQ(result.out, "");
    if (result.status == 0) {
      ++successes;
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(Settings(), written);
    } else {
      ++failures;
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, readError);
      EXPECT_EQ(TakeSnapshot(model_.InfFolder()), before);
    }
  }
  // At the floor the list cannot be had; with enough room the run goes through.
  EXPECT_GT(failures, 0);
  EXPECT_GT(successes, 0);
}

}  // namespace
}  // namespace settool_e2e

#endif  // !defined(__SANITIZE_ADDRESS__)
