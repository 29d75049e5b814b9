// The settings catalogue: item types, numeric values, choices, option lookup and the custom
// media list.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cvfiletool.h"
#include "settings_test_util.h"

namespace {

// Every test here changes the global g_RcInfo catalogue or g_CustomMediaList, so SetUp restores
// both through ResetSettings before each test and no test depends on an earlier one.
class SettingsCatalogueTest : public testing::Test {
 protected:
  void SetUp() override { ResetSettings(); }
};

TEST_F(SettingsCatalogueTest, StartingValues) {
  EXPECT_STREQ(g_RcInfo.szModelName, "");
  EXPECT_EQ(g_RcInfo.nItemCount, 15);
  EXPECT_STREQ(g_RcInfo.szCustomMedia, "");
  // Copies starts with value 1 and index -1, the same index SelectChoice leaves when it refuses a
  // disabled keyword.
  EXPECT_EQ(Item(kCopies).nValue, 1);
  EXPECT_EQ(Item(kCopies).nIndex, -1);
  EXPECT_EQ(Item(kMediaSize).nChoiceCount, 39);
  EXPECT_STREQ(Item(kMediaSize).ppszKeyword[10], "62x29");
  EXPECT_STREQ(Item(kMediaSize).ppszDisplay[10], "62mmx29mm");
  EXPECT_STREQ(Item(kMediaSize).ppszKeyword[38], "62X4");
  EXPECT_EQ(Item(kMediaSize).pnChoiceValue[38], 38);
  EXPECT_EQ(Item(kLanguage).pnChoiceValue[0], 1);  // "us"
  EXPECT_EQ(Item(kLanguage).pnChoiceValue[2], 0);  // "other"
  // Each item's nId equals its position, every range starts as 0..0, and only Language's choices
  // begin enabled, so a choice elsewhere must be enabled by hand before a checked select can take
  // it.
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(Item(i).nId, i);
    EXPECT_EQ(Item(i).nMin, 0) << i;
    EXPECT_EQ(Item(i).nMax, 0) << i;
    for (int c = 0; c < Item(i).nChoiceCount; ++c)
      EXPECT_EQ(Item(i).nEnabled[c], i == kLanguage ? 1 : 0) << i << " choice " << c;
  }
  EXPECT_EQ(g_CustomMediaList.nCount, 0);
  EXPECT_EQ(g_CustomMediaList.nSelected, -1);
}

TEST_F(SettingsCatalogueTest, ResetSettingsUndoesChanges) {
  Item(kHalftone).nEnabled[2] = 1;
  Item(kHalftone).nIndex = 2;
  Item(kCopies).nMax = 99;
  std::strcpy(g_RcInfo.szModelName, "kx150");
  AddCustomMedia(&g_CustomMediaList, "A", "CvL011D0463E240");
  ResetSettings();
  EXPECT_EQ(Item(kHalftone).nEnabled[2], 0);
  EXPECT_EQ(Item(kHalftone).nIndex, 0);
  EXPECT_EQ(Item(kCopies).nMax, 0);
  EXPECT_STREQ(g_RcInfo.szModelName, "");
  EXPECT_EQ(g_CustomMediaList.nCount, 0);
  EXPECT_EQ(AddCustomMedia(&g_CustomMediaList, "A", "CvL011D0463E240"), 1);
}

// GetParamType answers 3 for any index below 0 or at or past nItemCount (15 here), otherwise the
// item's kind: 1 for items 0, 2, 6, 7 and 12, the ones set by number through nValue, 2 for item 1
// alone, and 0 for the rest, the choice items.
TEST_F(SettingsCatalogueTest, GetParamType) {
  const struct {
    int index;
    int type;
  } cases[] = {{-2, 3}, {-1, 3}, {0, 1},  {1, 2},  {2, 1},   {3, 0},  {4, 0},
               {5, 0},  {6, 1},  {7, 1},  {8, 0},  {9, 0},   {10, 0}, {11, 0},
               {12, 1}, {13, 0}, {14, 0}, {15, 3}, {1000, 3}};
  for (const auto& c : cases) EXPECT_EQ(GetParamType(c.index, &g_RcInfo), c.type) << c.index;
}

// The upper bound comes from the RcInfo passed in, not a fixed 15: a copy cut to 5 items still
// types index 4 but answers 3 for index 5.
TEST_F(SettingsCatalogueTest, GetParamTypeIsBoundedByItemCount) {
  RcInfo shorter = g_RcInfo;
  shorter.nItemCount = 5;
  EXPECT_EQ(GetParamType(4, &shorter), 0);
  EXPECT_EQ(GetParamType(5, &shorter), 3);
}

// A null catalogue must stop the process with a message naming both GetParamType and pRcInfo; the
// threadsafe style re-runs the test binary in the child instead of forking the current process
// state.
TEST(SettingsCatalogueDeathTest, GetParamTypeWithoutCatalogueStopsNamingTheCondition) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(GetParamType(0, nullptr), "GetParamType.*pRcInfo");
}

// With the last argument 0, SetNumericValue always returns 0 and stores the text read as a decimal
// number: leading blanks and a sign are allowed, reading stops at the first non-digit and no
// digits give 0, so "0x10" stores 0 and "1=2" stores 1. The number is then cut to 16 bits: 32768
// becomes -32768, 65539 = 65536 + 3 becomes 3, -65536 becomes 0 and 4294967299 = 2^32 + 3 also
// becomes 3.
TEST_F(SettingsCatalogueTest, SetNumericValueWithoutRangeCheck) {
  const struct {
    const char* text;
    int16_t stored;
  } cases[] = {
      {"7", 7},      {"  42", 42},      {"-5", -5},       {"+8", 8},         {"abc", 0},
      {"12abc", 12}, {"", 0},           {"32767", 32767}, {"32768", -32768}, {"65539", 3},
      {"-65536", 0}, {"4294967299", 3}, {"0x10", 0},      {"1=2", 1},
  };
  for (const auto& c : cases) {
    // Brightness is set to 99 before each case so that every stored value can only have come from
    // the text.
    Item(kBrightness).nValue = 99;
    EXPECT_EQ(SetNumericValue(kBrightness, c.text, &g_RcInfo, 0), 0) << c.text;
    EXPECT_EQ(Item(kBrightness).nValue, c.stored) << c.text;
  }
}

// With the last argument 1, a value outside nMin..nMax returns -3 and leaves nValue as it was.
TEST_F(SettingsCatalogueTest, SetNumericValueWithRangeCheck) {
  // Starting range 0..0: only 0 passes.
  EXPECT_EQ(SetNumericValue(kCopies, "1", &g_RcInfo, 1), -3);
  EXPECT_EQ(Item(kCopies).nValue, 1);
  EXPECT_EQ(SetNumericValue(kCopies, "0", &g_RcInfo, 1), 0);
  EXPECT_EQ(Item(kCopies).nValue, 0);

  // Feed gets the range 3..35 by hand; both "3" and "35" pass, so both bounds are inclusive.
  Item(kFeed).nMin = 3;
  Item(kFeed).nMax = 35;
  const struct {
    const char* text;
    int result;
    int16_t value;  // nValue afterwards (it starts at 10)
  } cases[] = {
      {"3", 0, 3},          {"35", 0, 35},  {"2", -3, 10},
      {"36", -3, 10},       {"-1", -3, 10}, {"abc", -3, 10},  // no digits read as 0, below 3
      {"65539", -3, 10},                                      // checked before narrowing: not 3
      {"4294967299", 0, 3},                                   // low 32 bits give 3
  };
  for (const auto& c : cases) {
    Item(kFeed).nValue = 10;
    EXPECT_EQ(SetNumericValue(kFeed, c.text, &g_RcInfo, 1), c.result) << c.text;
    EXPECT_EQ(Item(kFeed).nValue, c.value) << c.text;
  }
}

// SelectChoice compares the keyword with each choice's keyword exactly, case and trailing blanks
// included. No match, or an item with no choices such as Copies, returns -1 and leaves nIndex
// alone; a match whose choice is not enabled returns -2 and sets nIndex to -1; an enabled match
// returns 0 and stores its position.
TEST_F(SettingsCatalogueTest, SelectChoiceNeedsAnEnabledExactKeyword) {
  // 62x29 exists but is not enabled yet.
  EXPECT_EQ(SelectChoice(kMediaSize, "62x29", &g_RcInfo), -2);
  EXPECT_EQ(Item(kMediaSize).nIndex, -1);
  Item(kMediaSize).nEnabled[10] = 1;
  EXPECT_EQ(SelectChoice(kMediaSize, "62x29", &g_RcInfo), 0);
  EXPECT_EQ(Item(kMediaSize).nIndex, 10);

  // Choice 16 is enabled so 29X1 can be taken, and Collate's choice 1 so ON can; 29x90 and OFF
  // exist but stay disabled, so they come back as -2.
  Item(kMediaSize).nEnabled[16] = 1;
  Item(kCollate).nEnabled[1] = 1;
  const struct {
    int item;
    const char* keyword;
    int result;
    int16_t index;  // nIndex afterwards (it starts at 5)
  } cases[] = {
      {kMediaSize, "29X1", 0, 16}, {kMediaSize, "29x1", -1, 5},   {kMediaSize, "29x90", -2, -1},
      {kMediaSize, "", -1, 5},     {kMediaSize, "62x29 ", -1, 5}, {kCollate, "ON", 0, 1},
      {kCollate, "on", -1, 5},     {kCollate, "OFF", -2, -1},     {kCopies, "1", -1, 5},
      {kFeed, "OFF", -1, 5},
  };
  for (const auto& c : cases) {
    // Starting each case at index 5 tells the two failures apart: -1 leaves the 5, -2 overwrites
    // it with -1.
    Item(c.item).nIndex = 5;
    EXPECT_EQ(SelectChoice(c.item, c.keyword, &g_RcInfo), c.result) << c.keyword;
    EXPECT_EQ(Item(c.item).nIndex, c.index) << c.keyword;
  }
}

// SetChoice matches keywords as SelectChoice does, but its last argument decides whether nEnabled
// is consulted: with 0 a disabled DITHER is taken at position 2, with 1 a disabled BINARY returns
// -2 and clears nIndex to -1.
TEST_F(SettingsCatalogueTest, SetChoiceChecksTheFlagOnlyWhenAsked) {
  EXPECT_EQ(SetChoice(kHalftone, "DITHER", &g_RcInfo, 0), 0);
  EXPECT_EQ(Item(kHalftone).nIndex, 2);
  EXPECT_EQ(SetChoice(kHalftone, "BINARY", &g_RcInfo, 1), -2);
  EXPECT_EQ(Item(kHalftone).nIndex, -1);
  EXPECT_EQ(SetChoice(kHalftone, "dither", &g_RcInfo, 0), -1);
  EXPECT_EQ(Item(kHalftone).nIndex, -1);
  Item(kHalftone).nEnabled[1] = 1;
  EXPECT_EQ(SetChoice(kHalftone, "BINARY", &g_RcInfo, 1), 0);
  EXPECT_EQ(Item(kHalftone).nIndex, 1);
  // Language's choices are enabled from the start.
  EXPECT_EQ(SetChoice(kLanguage, "canada", &g_RcInfo, 1), 0);
  EXPECT_EQ(Item(kLanguage).nIndex, 1);
}

// FindItemByOption maps a command-line option to an item index by exact, case-sensitive
// comparison: -mirro is item 9 while -mirror is nothing, and no option yields item 1.
TEST_F(SettingsCatalogueTest, FindItemByOption) {
  const struct {
    const char* option;
    int index;
  } cases[] = {
      {"-copy", 0},      {"-cutlabel", 2}, {"-cutend", 3}, {"-trimtape", 4}, {"-compress", 5},
      {"-brit", 6},      {"-cont", 7},     {"-half", 8},   {"-mirro", 9},    {"-quality", 10},
      {"-reso", 11},     {"-feed", 12},    {"-media", 13}, {"-collate", 14}, {"-mirror", -1},
      {"-rcfile", -1},   {"-P", -1},       {"", -1},       {"copy", -1},     {"-COPY", -1},
      {"-Language", -1}, {"Language", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(FindItemByOption(c.option), c.index) << c.option;
}

// AddCustomMedia returns the row count after the call; a row is dropped when either its name or
// its identifier is already present, and adding leaves nSelected at -1.
TEST_F(SettingsCatalogueTest, AddCustomMediaKeepsTheFirstOfEachNameAndIdentifier) {
  CustomMediaList& list = g_CustomMediaList;
  EXPECT_EQ(AddCustomMedia(&list, "New Label Format", "CvL101D0463E240"), 1);
  EXPECT_EQ(AddCustomMedia(&list, "Other", "CvL051D0463E240"), 2);
  // Known identifier with a new name, known name with a new identifier: nothing added.
  EXPECT_EQ(AddCustomMedia(&list, "Third", "CvL101D0463E240"), 2);
  EXPECT_EQ(AddCustomMedia(&list, "Other", "CvL051D0463E241"), 2);
  // Names are compared exactly.
  EXPECT_EQ(AddCustomMedia(&list, "other", "CvL051D0463E241"), 3);
  ASSERT_EQ(list.nCount, 3);
  EXPECT_STREQ(list.pMedia[0].szName, "New Label Format");
  EXPECT_STREQ(list.pMedia[0].szIdentifier, "CvL101D0463E240");
  EXPECT_STREQ(list.pMedia[1].szName, "Other");
  EXPECT_STREQ(list.pMedia[1].szIdentifier, "CvL051D0463E240");
  EXPECT_STREQ(list.pMedia[2].szName, "other");
  EXPECT_EQ(list.nSelected, -1);
}

// A name or identifier longer than 32 characters is refused with -1 and adds nothing, while
// exactly 32 characters are stored whole.
TEST_F(SettingsCatalogueTest, AddCustomMediaRefusesTextsOver32Characters) {
  const std::string name32(32, 'n'), name33(33, 'n');
  const std::string id32(32, 'i'), id33(33, 'i');
  CustomMediaList& list = g_CustomMediaList;
  EXPECT_EQ(AddCustomMedia(&list, name33.c_str(), "CvL211D0463E240"), -1);
  EXPECT_EQ(AddCustomMedia(&list, "short", id33.c_str()), -1);
  EXPECT_EQ(list.nCount, 0);
  EXPECT_EQ(AddCustomMedia(&list, name32.c_str(), id32.c_str()), 1);
  EXPECT_EQ(std::string(list.pMedia[0].szName), name32);
  EXPECT_EQ(std::string(list.pMedia[0].szIdentifier), id32);
  // Empty texts are no reason to refuse.
  EXPECT_EQ(AddCustomMedia(&list, "", "CvL001D0463E240"), 2);
}

// 5000 rows make the storage grow many times; the two refused adds show that repeats are still
// caught against rows added before the growth, and every 997th row is compared with what was
// added.
TEST_F(SettingsCatalogueTest, AddCustomMediaGrowsWithoutLosingRows) {
  CustomMediaList& list = g_CustomMediaList;
  constexpr int kRows = 5000;
  for (int i = 0; i < kRows; ++i) {
    const std::string name = "label " + std::to_string(i);
    const std::string id = "CvL" + std::to_string(100000 + i);
    ASSERT_EQ(AddCustomMedia(&list, name.c_str(), id.c_str()), i + 1);
  }
  EXPECT_EQ(AddCustomMedia(&list, "label 4321", "CvLnew"), kRows);
  EXPECT_EQ(AddCustomMedia(&list, "new", "CvL100017"), kRows);
  for (int i = 0; i < kRows; i += 997) {
    EXPECT_EQ(std::string(list.pMedia[i].szName), "label " + std::to_string(i));
    EXPECT_EQ(std::string(list.pMedia[i].szIdentifier), "CvL" + std::to_string(100000 + i));
  }
}

// ReserveCustomMedia gets kRows as its row count and 40 bytes per row as its byte count; pMedia
// keeping the same address afterwards shows no row forced the storage to move. Each round also
// tries a repeated name and a repeated identifier, and both are refused.
TEST_F(SettingsCatalogueTest, ReservedListAddsInPlaceAndFindsByNameAndIdentifier) {
  CustomMediaList& list = g_CustomMediaList;
  constexpr int kRows = 3000;
  ASSERT_TRUE(ReserveCustomMedia(&list, kRows, size_t{kRows} * 40));
  const CustomMedia* rows = list.pMedia;
  for (int i = 0; i < kRows; ++i) {
    const std::string name = "label " + std::to_string(i);
    const std::string id = "CvL" + std::to_string(100000 + i);
    ASSERT_EQ(AddCustomMedia(&list, name.c_str(), id.c_str()), i + 1);
    // Every other row is refused: a repeated name, then a repeated identifier.
    ASSERT_EQ(AddCustomMedia(&list, name.c_str(), "CvLrepeat"), i + 1);
    ASSERT_EQ(AddCustomMedia(&list, "repeat", id.c_str()), i + 1);
  }
  EXPECT_EQ(list.pMedia, rows);  // the reservation held every row
  for (int i = 0; i < kRows; i += 271) {
    EXPECT_EQ(FindCustomMediaByName(&list, "label " + std::to_string(i)), i);
    EXPECT_EQ(FindCustomMediaByIdentifier(&list, "CvL" + std::to_string(100000 + i)), i);
  }
  // Lookups need the whole text in the right field: an absent number, a prefix or a text from the
  // other field all give -1.
  EXPECT_EQ(FindCustomMediaByName(&list, "label 30000"), -1);
  EXPECT_EQ(FindCustomMediaByName(&list, "label "), -1);
  EXPECT_EQ(FindCustomMediaByName(&list, "CvL100000"), -1);  // an identifier is no name
  EXPECT_EQ(FindCustomMediaByIdentifier(&list, "label 0"), -1);
  // Past the reservation the list grows as before.
  EXPECT_EQ(AddCustomMedia(&list, "one more", "CvLmore"), kRows + 1);
  EXPECT_EQ(FindCustomMediaByName(&list, "one more"), kRows);
  // Clear empties the list, so lookups fail and the first row can be added again as row 1.
  list.Clear();
  EXPECT_EQ(FindCustomMediaByName(&list, "label 0"), -1);
  EXPECT_EQ(AddCustomMedia(&list, "label 0", "CvL100000"), 1);
}

// Rows appended and then checked together must come out exactly as AddCustomMedia row by row:
// the same rows in the same order, the same lookups. Names and identifiers are drawn from small
// sets so that repeats of either, and of both, are common; a few texts are too long.
TEST_F(SettingsCatalogueTest, AppendedRowsCheckedTogetherEqualRowByRowAdds) {
  // Each case sets how many rows are drawn, how large the name and identifier pools are, whether
  // storage is reserved first and how often checks are mixed in.
  struct Case {
    const char* what;
    int rows;
    int names;        // distinct names drawn from
    int identifiers;  // distinct identifiers drawn from
    int32_t reserve;  // rows reserved first (0: none; large enough for one mapping)
    int checkEvery;   // a check, or an AddCustomMedia, every this many rows (0: only at the end)
  } cases[] = {
      {"few rows, many repeats", 200, 40, 60, 0, 0},
      {"growing without a reservation", 20000, 15000, 18000, 0, 0},
      {"reserved in one mapping", 60000, 50000, 55000, 60000, 0},
      {"checks and single adds between appends", 5000, 3000, 4000, 2000, 777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixed seed gives the same rows on every run; every 997th row from the sixth gets a
    // 33-character name and every 991st from the eighth a 33-character identifier, which both
    // lists must refuse.
    std::mt19937 random(12345);
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < c.rows; ++i) {
      std::string name = "label " + std::to_string(random() % c.names);
      std::string identifier = "CvL" + std::to_string(random() % c.identifiers);
      if (i % 997 == 5) name = std::string(33, 'n');
      if (i % 991 == 7) identifier = std::string(33, 'i');
      rows.emplace_back(std::move(name), std::move(identifier));
    }

    // The reference list takes each row through AddCustomMedia, which drops repeats and long texts
    // at once.
    CustomMediaList one;  // row by row
    for (const auto& [name, identifier] : rows)
      AddCustomMedia(&one, name.c_str(), identifier.c_str());

    CustomMediaList all;  // appended, checked together
    if (c.reserve) {
      ASSERT_TRUE(ReserveCustomMedia(&all, c.reserve, 40 * size_t(c.reserve)));
    }
    const CustomMedia* const reserved = all.pMedia;
    for (int i = 0; i < c.rows; ++i) {
      const auto& [name, identifier] = rows[size_t(i)];
      // On each checkEvery-th row (positions 776, 1553 and so on for 777) the row goes through
      // AddCustomMedia instead, which must judge it against rows appended but not yet checked.
      if (c.checkEvery && i % c.checkEvery == c.checkEvery - 1) {
        // A single add checks what was appended before it.
        AddCustomMedia(&all, name.c_str(), identifier.c_str());
        continue;
      }
      // AppendCustomMedia answers only whether both texts fit in 32 characters; a repeat is still
      // accepted here and has to be removed by the later check.
      EXPECT_EQ(AppendCustomMedia(&all, name.c_str(), identifier.c_str()),
                name.size() <= 32 && identifier.size() <= 32);
      if (c.checkEvery && i % c.checkEvery == 0) CheckCustomMedia(&all);
    }
    ASSERT_TRUE(CheckCustomMedia(&all));
    // Only when the reservation covers every row can the storage be expected not to move.
    if (c.reserve >= c.rows) {
      EXPECT_EQ(all.pMedia, reserved) << "the reservation held every row";
    }

    ASSERT_EQ(all.nCount, one.nCount);
    // The small pools make repeats certain, so fewer rows survive than were drawn.
    ASSERT_LT(one.nCount, c.rows);  // repeats were dropped
    for (int32_t row = 0; row < one.nCount; ++row) {
      ASSERT_STREQ(all.pMedia[row].szName, one.pMedia[row].szName) << row;
      ASSERT_STREQ(all.pMedia[row].szIdentifier, one.pMedia[row].szIdentifier) << row;
      ASSERT_EQ(FindCustomMediaByName(&all, all.pMedia[row].szName), row);
      ASSERT_EQ(FindCustomMediaByIdentifier(&all, all.pMedia[row].szIdentifier), row);
    }
    EXPECT_EQ(FindCustomMediaByName(&all, "label -1"), -1);
    EXPECT_EQ(FindCustomMediaByIdentifier(&all, "CvL-1"), -1);
    // Adding goes on after a check as it would have.
    EXPECT_EQ(AddCustomMedia(&all, "one more", "CvLmore"), one.nCount + 1);
    // After the check, a name already present is still refused, so the count stays one past the
    // reference.
    EXPECT_EQ(AddCustomMedia(&all, one.pMedia[0].szName, "CvLother"), one.nCount + 1);
  }
}

}  // namespace
