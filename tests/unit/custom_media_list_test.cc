// The custom media list against an independent reference (ordered maps of names and of
// identifiers, the first of each winning), row by row and in batches, and when memory runs out:
// in the list itself and through the capability file's loading.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "custom_media_list_testing.h"
#include "custom_media_reference.h"
#include "cvfiletool.h"
#include "sandbox.h"
#include "settings_test_util.h"
#include "settings_tool.h"

namespace {

using ReferenceList = CustomMediaReference;
using Rows = std::vector<std::pair<std::string, std::string>>;

// The list holds exactly the reference's rows, in order, and every lookup answers as the
// reference's (the offered texts, repeats included, and texts never offered).
void ExpectSameList(const CustomMediaList& list, const ReferenceList& reference,
                    const Rows& offered) {
  ASSERT_EQ(list.nCount, reference.Count());
  for (int32_t row = 0; row < list.nCount; ++row) {
    ASSERT_EQ(list.pMedia[row].szName, reference.AllRows()[size_t(row)].first) << row;
    ASSERT_EQ(list.pMedia[row].szIdentifier, reference.AllRows()[size_t(row)].second) << row;
  }
  for (const auto& [name, identifier] : offered) {
    ASSERT_EQ(FindCustomMediaByName(&list, name), reference.FindName(name)) << name;
    ASSERT_EQ(FindCustomMediaByIdentifier(&list, identifier), reference.FindIdentifier(identifier))
        << identifier;
  }
  EXPECT_EQ(FindCustomMediaByName(&list, "never offered"), -1);
  EXPECT_EQ(FindCustomMediaByIdentifier(&list, "CvLneveroffered"), -1);
  EXPECT_EQ(FindCustomMediaByName(&list, ""), reference.FindName(""));
}

enum class Way {
  kAddEach,           // AddCustomMedia row by row
  kAppendThenCheck,   // AppendCustomMedia every row, one CheckCustomMedia at the end
  kChecksBetween,     // appends, with a CheckCustomMedia every `every` rows
  kSingleAddsBetween  // appends, every `every`-th row given to AddCustomMedia instead
};

struct ListCase {
  const char* what;
  int rows;
  int names;         // distinct names drawn from
  int identifiers;   // distinct identifiers drawn from
  int tooLongEvery;  // every this many rows a name or an identifier of 33 characters (0: none)
  Way way;
  int32_t reserve;  // rows reserved first (0: none)
  int every;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.what; }

Rows OfferedRows(const ListCase& c) {
  std::mt19937 random(4242);
  Rows rows;
  rows.reserve(size_t(c.rows));
  for (int i = 0; i < c.rows; ++i) {
    std::string name = "label " + std::to_string(random() % unsigned(c.names));
    std::string identifier = "CvL" + std::to_string(random() % unsigned(c.identifiers));
    if (c.tooLongEvery && i % c.tooLongEvery == 3) name = std::string(33, 'n');
    if (c.tooLongEvery && i % c.tooLongEvery == 5) identifier = std::string(33, 'i');
    if (c.tooLongEvery && i % c.tooLongEvery == 6) name = std::string(32, 'n');  // at the limit
    rows.emplace_back(std::move(name), std::move(identifier));
  }
  return rows;
}

class CustomMediaListTest : public testing::TestWithParam<ListCase> {
 protected:
  void TearDown() override { FailCustomMediaAllocations(-1, 0); }
};

TEST_P(CustomMediaListTest, HoldsWhatTheReferenceHolds) {
  const ListCase& c = GetParam();
  const Rows offered = OfferedRows(c);
  ReferenceList reference;
  CustomMediaList list;
  if (c.reserve) {
    ASSERT_TRUE(ReserveCustomMedia(&list, c.reserve, 40 * size_t(c.reserve)));
  }
  int32_t visible = 0;  // rows of the reference the list must show so far
  for (int i = 0; i < c.rows; ++i) {
    const auto& [name, identifier] = offered[size_t(i)];
    const bool single = c.way == Way::kSingleAddsBetween && i % c.every == c.every - 1;
    if (c.way == Way::kAddEach || single) {
      ASSERT_EQ(AddCustomMedia(&list, name.c_str(), identifier.c_str()),
                reference.Add(name, identifier))
          << i;
      visible = reference.Count();
    } else {
      const bool fits = name.size() <= 32 && identifier.size() <= 32;
      ASSERT_EQ(AppendCustomMedia(&list, name.c_str(), identifier.c_str()), fits ? 1 : 0) << i;
      reference.Add(name, identifier);
      // Not checked yet: not a row, not found (unless an earlier row holds the text).
      ASSERT_EQ(list.nCount, visible) << i;
      const int32_t byName = reference.FindName(name);
      ASSERT_EQ(FindCustomMediaByName(&list, name), byName < visible ? byName : -1) << i;
      const int32_t byIdentifier = reference.FindIdentifier(identifier);
      ASSERT_EQ(FindCustomMediaByIdentifier(&list, identifier),
                byIdentifier < visible ? byIdentifier : -1)
          << i;
      if (c.way == Way::kChecksBetween && i % c.every == 0) {
        ASSERT_TRUE(CheckCustomMedia(&list));
        visible = reference.Count();
      }
    }
  }
  ASSERT_TRUE(CheckCustomMedia(&list));
  ExpectSameList(list, reference, offered);
  if (c.names < c.rows || c.identifiers < c.rows) {
    EXPECT_LT(list.nCount, c.rows);  // repeats were dropped
  }

  // Adding goes on as the reference does.
  EXPECT_EQ(AddCustomMedia(&list, "one more", "CvLmore"), reference.Add("one more", "CvLmore"));
  if (list.nCount > 0) {
    const std::string first = list.pMedia[0].szName;
    EXPECT_EQ(AddCustomMedia(&list, first.c_str(), "CvLother"), reference.Add(first, "CvLother"));
  }
  ExpectSameList(list, reference, offered);
  list.Clear();
  EXPECT_EQ(list.nCount, 0);
  EXPECT_EQ(FindCustomMediaByName(&list, offered[0].first), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CustomMediaListTest,
    testing::Values(
        ListCase{"RepeatedNames", 400, 60, 1000000, 0, Way::kAddEach, 0, 0},
        ListCase{"RepeatedIdentifiers", 400, 1000000, 60, 0, Way::kAddEach, 0, 0},
        ListCase{"RepeatedNamesAndIdentifiers", 3000, 700, 900, 0, Way::kAppendThenCheck, 0, 0},
        ListCase{"TooLongTextsAdded", 500, 400, 450, 10, Way::kAddEach, 0, 0},
        ListCase{"TooLongTextsAppended", 500, 400, 450, 10, Way::kAppendThenCheck, 0, 0},
        ListCase{"GrowthWithoutReservation", 20000, 15000, 18000, 0, Way::kAppendThenCheck, 0, 0},
        ListCase{"GrowthRowByRow", 20000, 15000, 18000, 0, Way::kAddEach, 0, 0},
        ListCase{"ReservedInOneMapping", 60000, 50000, 55000, 97, Way::kAppendThenCheck, 60000, 0},
        ListCase{"ReservationOutgrown", 5000, 4000, 4500, 0, Way::kAppendThenCheck, 100, 0},
        ListCase{"ChecksBetweenAppends", 5000, 3000, 4000, 0, Way::kChecksBetween, 2000, 500},
        ListCase{"SingleAddsBetweenAppends", 5000, 3000, 4000, 0, Way::kSingleAddsBetween, 2000,
                 777}),
    [](const testing::TestParamInfo<ListCase>& param) { return std::string(param.param.what); });

// Memory that runs out never drops a row without saying so: an add or an append that cannot
// store its row says -1, a check that cannot index the pending rows says false and keeps them
// pending, and once memory comes back a check takes them in as the reference would.
TEST(CustomMediaListMemoryTest, FailuresAreReportedAndPendingRowsKept) {
  const Rows offered = OfferedRows({"", 3000, 2500, 2800, 0, Way::kAppendThenCheck, 0, 0});
  for (const int failing : {1, 3, -1}) {
    for (int succeeding = 0; succeeding < 12; ++succeeding) {
      SCOPED_TRACE("failures after " + std::to_string(succeeding) + ", " + std::to_string(failing) +
                   " of them");
      CustomMediaList list;
      ReferenceList reference;
      ASSERT_EQ(AddCustomMedia(&list, "first", "CvLfirst"), 1);
      reference.Add("first", "CvLfirst");
      FailCustomMediaAllocations(succeeding, failing);
      int refusals = 0;
      for (const auto& [name, identifier] : offered) {
        const int stored = AppendCustomMedia(&list, name.c_str(), identifier.c_str());
        ASSERT_TRUE(stored == 1 || stored == -1);
        if (stored == 1) reference.Add(name, identifier);
        refusals += stored == -1;
      }
      EXPECT_EQ(list.nCount, 1);
      const bool checked = CheckCustomMedia(&list);
      if (!checked) {
        // The pending rows stayed pending and unseen.
        EXPECT_EQ(list.nCount, 1);
        if (reference.Count() > 1) {
          EXPECT_EQ(FindCustomMediaByName(&list, reference.AllRows().back().first), -1);
        }
      }
      // An add checks the pending rows first; when it cannot, it adds nothing either.
      const int added = AddCustomMedia(&list, "last", "CvLlast");
      if (added < 0 && failing < 0) {
        EXPECT_EQ(list.nCount, checked ? reference.Count() : 1);
      }
      FailCustomMediaAllocations(-1, 0);
      ASSERT_TRUE(CheckCustomMedia(&list));
      if (added >= 0) reference.Add("last", "CvLlast");
      ExpectSameList(list, reference, offered);
      if (failing < 0 && succeeding < 4) {
        EXPECT_TRUE(refusals > 0 || !checked || added < 0);
      }
    }
  }
}

// The capability file's loading: for an allocation failure at any point, either every custom
// label is in the list, or the load fails with the message of a file that cannot be read.
TEST(CustomMediaListMemoryTest, LoadFuncFileFailsWithThePathWhenLabelsCannotBeKept) {
  const std::string folder = FreshScratchFolder(CV_TEST_SCRATCH, "custom_media_list_memory");
  const std::string path = folder + "/cvkx230func";
  std::string file = "[SelectionItem]\nCopies={\"1~99\"}\n[CustomTape]\n";
  ReferenceList reference;
  Rows offered;
  for (int i = 0; i < 3000; ++i) {
    char identifier[kIdentifierLength + 1];
    const std::string name = "Label " + std::to_string(i % 2900);  // some names repeat
    BuildCustomLabelIdentifier(identifier, long(name.size()), 29, 70, i % 16, i);
    file += std::string(identifier) + "/" + name + "\n";
    reference.Add(name, identifier);
    offered.emplace_back(name, identifier);
  }
  WriteFileOrDie(path, file);

  for (const int failing : {1, -1}) {
    int failures = 0;
    int successes = 0;
    for (int succeeding = 0; succeeding < 8; ++succeeding) {
      SCOPED_TRACE("failures after " + std::to_string(succeeding) + ", " + std::to_string(failing) +
                   " of them");
      ResetSettings();
      FailCustomMediaAllocations(succeeding, failing);
      testing::internal::CaptureStderr();
      const int result = LoadFuncFile(path.c_str());
      const std::string err = testing::internal::GetCapturedStderr();
      FailCustomMediaAllocations(-1, 0);
      if (result == 0) {
        ++successes;
        EXPECT_EQ(err, "");
        ExpectSameList(g_CustomMediaList, reference, offered);
        EXPECT_EQ(Item(kCopies).nMax, 99);
      } else {
        ++failures;
        EXPECT_EQ(result, 1);
        EXPECT_EQ(err, "Error: " + path + " :cannot open file !!\n");
      }
    }
    // With every allocation failing from some point on, the first failures end the load; with
    // one failing, a lost reservation is made up by growing, a lost index is not.
    EXPECT_GT(failures, 0);
    EXPECT_GT(successes, 0);
  }
  ResetSettings();
}

}  // namespace
