// Tests of the read-only catalogue queries: value as text, value as number, brace lists.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "cvfiletool.h"
#include "settings_test_util.h"

namespace {

void SetRange(int index, int16_t min, int16_t max, int16_t value) {
  Item(index).nMin = min;
  Item(index).nMax = max;
  Item(index).nValue = value;
}

class QueriesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettings(); }
  void TearDown() override { ResetSettings(); }
};

// ---- GetParamItemValue ----

struct ItemValueCase {
  const char* name;
  std::function<void()> arrange;
  int index;
  int nSize;
  int expected;
  const char* text;  // written text when expected is 0
};

TEST_F(QueriesTest, ItemValueAsText) {
  const ItemValueCase cases[] = {
      // Choice and fixed items give the description, and need room for it and two more bytes.
      {"halftone first choice", [] {}, kHalftone, 17, 0, "Error Diffusion"},
      {"halftone one byte short", [] {}, kHalftone, 16, -1, nullptr},
      {"halftone third choice", [] { Item(kHalftone).nIndex = 2; }, kHalftone, 64, 0, "Dither"},
      {"language is fixed but answers", [] {}, kLanguage, 64, 0, "LANG_USA"},
      {"language last choice", [] { Item(kLanguage).nIndex = 2; }, kLanguage, 64, 0, "LANG_OTHER"},
      {"quality long description", [] { Item(kQuality).nIndex = 1; }, kQuality, 64, 0,
       "Give priority to print quality"},
      {"forbidden choice still answers", [] { Item(kMediaSize).nIndex = 10; }, kMediaSize, 64, 0,
       "62mmx29mm"},
      {"custom media selected", [] { Item(kMediaSize).nIndex = -1; }, kMediaSize, 64, -1, nullptr},
      {"choice index past the last", [] { Item(kMediaSize).nIndex = 39; }, kMediaSize, 64, -1,
       nullptr},
      {"no description array", [] { Item(kHalftone).ppszDisplay = nullptr; }, kHalftone, 64, -1,
       nullptr},
      // Numeric items give "%d" of a value inside nMin..nMax.
      {"copies in range", [] { SetRange(kCopies, 1, 99, 5); }, kCopies, 3, 0, "5"},
      {"copies with nSize 2", [] { SetRange(kCopies, 1, 99, 5); }, kCopies, 2, -1, nullptr},
      {"copies at starting range 0..0", [] {}, kCopies, 64, -1, nullptr},
      {"value at lower bound", [] { SetRange(kCopies, 1, 99, 1); }, kCopies, 64, 0, "1"},
      {"value at upper bound", [] { SetRange(kCopies, 1, 99, 99); }, kCopies, 64, 0, "99"},
      {"value above range", [] { SetRange(kCopies, 1, 99, 100); }, kCopies, 64, -1, nullptr},
      {"value below range", [] { SetRange(kCopies, 1, 99, 0); }, kCopies, 64, -1, nullptr},
      {"range upside down", [] { SetRange(kCopies, 5, 1, 3); }, kCopies, 64, -1, nullptr},
      {"negative value", [] { SetRange(kBrightness, -10, 10, -5); }, kBrightness, 64, 0, "-5"},
      {"smallest value fits", [] { SetRange(kBrightness, -32768, 0, -32768); }, kBrightness, 8, 0,
       "-32768"},
      {"smallest value one short", [] { SetRange(kBrightness, -32768, 0, -32768); }, kBrightness, 7,
       -1, nullptr},
      // Sizes of 1 or less hold nothing, not even a one-character text.
      {"zero with nSize 3", [] {}, kBrightness, 3, 0, "0"},
      {"zero with nSize 1", [] {}, kBrightness, 1, -1, nullptr},
      {"negative nSize", [] {}, kBrightness, -1, -1, nullptr},
      {"most negative nSize", [] {}, kBrightness, INT_MIN, -1, nullptr},
      {"negative nSize for a choice", [] {}, kHalftone, -100, -1, nullptr},
      // Not an item.
      {"index 15", [] {}, 15, 64, -1, nullptr},
      {"index -1", [] {}, -1, 64, -1, nullptr},
  };
  for (const ItemValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSettings();
    c.arrange();
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetParamItemValue(c.index, &g_RcInfo, buffer, c.nSize), c.expected);
    if (c.expected == 0) {
      EXPECT_STREQ(buffer, c.text);
      // Nothing is written behind the terminator.
      const size_t end = std::strlen(c.text) + 1;
      EXPECT_EQ(std::string(buffer + end, sizeof buffer - end),
                std::string(sizeof buffer - end, '#'));
    } else {
      EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'))
          << "buffer must stay untouched";
    }
  }
}

TEST_F(QueriesTest, ItemValueLeavesCatalogueAlone) {
  SetRange(kCopies, 1, 99, 5);
  Item(kHalftone).nIndex = 2;
  char buffer[32];
  ASSERT_EQ(GetParamItemValue(kCopies, &g_RcInfo, buffer, sizeof buffer), 0);
  ASSERT_EQ(GetParamItemValue(kHalftone, &g_RcInfo, buffer, sizeof buffer), 0);
  EXPECT_EQ(Item(kCopies).nValue, 5);
  EXPECT_EQ(Item(kCopies).nMin, 1);
  EXPECT_EQ(Item(kCopies).nMax, 99);
  EXPECT_EQ(Item(kHalftone).nIndex, 2);
}

using QueriesDeathTest = QueriesTest;

// The checks run in the order catalogue, buffer, size, before the index is even looked at.
TEST_F(QueriesDeathTest, ItemValueAssertsItsArguments) {
  char buffer[8];
  EXPECT_DEATH(GetParamItemValue(kHalftone, nullptr, nullptr, 0),
               "GetParamItemValue.*Assertion `pRcInfo' failed");
  EXPECT_DEATH(GetParamItemValue(99, nullptr, buffer, 8),
               "GetParamItemValue.*Assertion `pRcInfo' failed");
  EXPECT_DEATH(GetParamItemValue(kHalftone, &g_RcInfo, nullptr, 0),
               "GetParamItemValue.*Assertion `pszBuf' failed");
  EXPECT_DEATH(GetParamItemValue(15, &g_RcInfo, nullptr, 8),
               "GetParamItemValue.*Assertion `pszBuf' failed");
  EXPECT_DEATH(GetParamItemValue(kHalftone, &g_RcInfo, buffer, 0),
               "GetParamItemValue.*Assertion `nSize' failed");
  EXPECT_DEATH(GetParamItemValue(-1, &g_RcInfo, buffer, 0),
               "GetParamItemValue.*Assertion `nSize' failed");
}

TEST_F(QueriesDeathTest, ValueByIdWithoutCatalogueStopsInGetParamType) {
  EXPECT_DEATH(GetParamValueById(kMediaSize, nullptr), "GetParamType.*Assertion `pRcInfo' failed");
}

// ---- GetParamValueById ----

// Choice numbers that differ from their indexes, one beyond the signed 16-bit range.
const uint16_t kOddChoiceValues[] = {7, 65535, 300};

struct ValueByIdCase {
  const char* name;
  std::function<void()> arrange;
  int id;
  int expected;
};

TEST_F(QueriesTest, ValueById) {
  const ValueByIdCase cases[] = {
      {"media size 62x29", [] { Item(kMediaSize).nIndex = 10; }, kMediaSize, 10},
      {"halftone DITHER", [] { Item(kHalftone).nIndex = 2; }, kHalftone, 2},
      {"choice number, not index",
       [] {
         Item(kHalftone).pnChoiceValue = kOddChoiceValues;
         Item(kHalftone).nIndex = 2;
       },
       kHalftone, 300},
      {"choice number read unsigned",
       [] {
         Item(kHalftone).pnChoiceValue = kOddChoiceValues;
         Item(kHalftone).nIndex = 1;
       },
       kHalftone, 65535},
      {"custom media selected", [] { Item(kMediaSize).nIndex = -1; }, kMediaSize, -1},
      {"choice index past the last", [] { Item(kHalftone).nIndex = 3; }, kHalftone, -1},
      {"language is fixed", [] {}, kLanguage, -1},
      // Numeric items give nValue as unsigned 16-bit, whatever the range.
      {"copies at start", [] {}, kCopies, 1},
      {"numeric -1", [] { Item(kBrightness).nValue = -1; }, kBrightness, 65535},
      {"numeric -5", [] { Item(kBrightness).nValue = -5; }, kBrightness, 65536 - 5},
      {"numeric most negative", [] { Item(kBrightness).nValue = -32768; }, kBrightness, 32768},
      {"numeric largest", [] { Item(kBrightness).nValue = 32767; }, kBrightness, 32767},
      {"index 15", [] {}, 15, -1},
      {"index -1", [] {}, -1, -1},
  };
  for (const ValueByIdCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSettings();
    c.arrange();
    EXPECT_EQ(GetParamValueById(c.id, &g_RcInfo), c.expected);
  }
}

TEST_F(QueriesTest, FixedItemHasTextButNoNumber) {
  char buffer[32];
  EXPECT_EQ(GetParamItemValue(kLanguage, &g_RcInfo, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "LANG_USA");
  EXPECT_EQ(GetParamValueById(kLanguage, &g_RcInfo), -1);
}

// ---- IsValueInList ----

// A heap copy of exactly the list's bytes, so that a read or write past its end is caught under
// the address sanitizer.
std::unique_ptr<char[]> FreshCopy(const std::string& text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

struct InListCase {
  int type;
  const char* value;
  const char* list;
  int expected;
};

TEST(IsValueInListTest, Table) {
  const InListCase cases[] = {
      // Keywords: exact, case-sensitive, whole entries.
      {0, "ON", "{OFF,ON}", 1},
      {0, "OFF", "{OFF,ON}", 1},
      {0, "on", "{OFF,ON}", 0},
      {0, "OF", "{OFF,ON}", 0},
      {0, "ONN", "{OFF,ON}", 0},
      {0, "", "{OFF,ON}", 0},
      {0, "ON", "{OFF, ON}", 0},
      {0, "ON", "CutAtEnd={OFF,ON}", 1},
      {0, "ON", "{ON}", 1},
      {2, "canada", "{us,canada,other}", 1},
      {2, "CANADA", "{us,canada,other}", 0},
      // A "," after the "}" stretches the last entry up to it.
      {0, "ON", "{OFF,ON},x", 0},
      {0, "ON}", "{OFF,ON},x", 1},
      {0, "OFF", "{OFF,ON},x", 1},
      {0, "ON", "{OFF,ON}x,", 0},
      {0, "ON}x", "{OFF,ON}x,", 1},
      // The first "}" closes the list even inside an entry; the entry runs on to its ",".
      {0, "A}B", "{A}B,C}", 1},
      {0, "C", "{A}B,C}", 0},
      // Empty entries.
      {0, "", "{}", 1},
      {0, "", "{a,,b}", 1},
      {0, "", "{a,}", 1},
      {0, "b", "{a,,b}", 1},
      // Missing or misplaced braces.
      {0, "ON", "OFF,ON}", 0},
      {0, "ON", "{OFF,ON", 0},
      {0, "ON", "}OFF,ON{", 0},
      {0, "", "", 0},
      {1, "5", "{5", 0},
      {1, "5", "5}", 0},
      {1, "5", "}5{", 0},
      {1, "0", "", 0},
      // Numbers and ranges.
      {1, "12", "{1~10,15}", 0},
      {1, "15", "{1~10,15}", 1},
      {1, "10", "{1~10,15}", 1},
      {1, "1", "{1~10,15}", 1},
      {1, "0", "{1~10,15}", 0},
      {1, "11", "{1~10,15}", 0},
      {1, "16", "{1~10,15}", 0},
      {1, "-3", "{-5~5}", 1},
      {1, "-6", "{-5~5}", 0},
      {1, "7", "{10~5}", 1},
      {1, "5", "{10~5}", 1},
      {1, "10", "{10~5}", 1},
      {1, "11", "{10~5}", 0},
      {1, "4", "{10~5}", 0},
      {1, "5", "{5~}", 1},
      {1, "6", "{5~}", 0},
      {1, "4", "{5~}", 0},
      {1, "0", "{~5}", 1},
      {1, "3", "{~5}", 1},
      {1, "5", "{~5}", 1},
      {1, "6", "{~5}", 0},
      {1, "-1", "{~5}", 0},
      {1, "0", "{~}", 1},
      {1, "1", "{~}", 0},
      {1, "3", "{5~-}", 1},  // something follows the "~", and it reads as 0
      {1, "1", "{1~2~3}", 1},
      {1, "3", "{1~2~3}", 0},
      {1, " 7", "{7}", 1},
      {1, "7", "{ 7}", 1},
      {1, "7", "{7abc}", 1},
      {1, "0", "{abc}", 1},
      {1, "0", "{}", 1},
      {1, "1", "{}", 0},
      {1, "0", "{1,,3}", 1},
      {1, "abc", "{0}", 1},
      // The last entry runs to a "," after the "}".
      {1, "5", "{1,5},9", 1},
      {1, "9", "{1,5},9", 0},
      // Only the low 16 bits count, read as a signed value.
      {1, "0", "{65536}", 1},
      {1, "65535", "{-1}", 1},
      {1, "65636", "{0~100}", 1},
      {1, "65637", "{0~100}", 0},
      {1, "-32768", "{32768}", 1},
      {1, "40000", "{-25536}", 1},
      {1, "40000", "{0~32767}", 0},
      // Other types find nothing.
      {3, "ON", "{OFF,ON}", 0},
      {-1, "ON", "{OFF,ON}", 0},
      {4, "5", "{5}", 0},
  };
  for (const InListCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "type " << c.type << ", value '" << c.value << "', list '" << c.list << "'");
    auto list = FreshCopy(c.list);
    EXPECT_EQ(IsValueInList(c.type, c.value, list.get()), c.expected);
  }
}

TEST(IsValueInListTest, MissingTextsFindNothing) {
  auto list = FreshCopy("{OFF,ON}");
  for (int type : {0, 1, 2}) {
    EXPECT_EQ(IsValueInList(type, nullptr, list.get()), 0);
    EXPECT_EQ(IsValueInList(type, "ON", nullptr), 0);
  }
  EXPECT_STREQ(list.get(), "{OFF,ON}");
}

// Type 1 cuts the entries it examines; the keyword types leave the text as it was.
TEST(IsValueInListTest, WhatTheCallLeavesInTheList) {
  const std::string list = "{1~10,15}";
  const std::string untouched(list.c_str(), list.size() + 1);
  struct {
    int type;
    const char* value;
    std::string after;
  } cases[] = {
      {1, "12",
       std::string("{1\0"
                   "10\0"
                   "15\0"
                   "\0",
                   10)},  // every entry examined
      {1, "5",
       std::string("{1\0"
                   "10\0"
                   "15}"
                   "\0",
                   10)},  // stops at the first entry
      {1, "15",
       std::string("{1\0"
                   "10\0"
                   "15\0"
                   "\0",
                   10)},
      {0, "15", untouched},
      {2, "15", untouched},
      {3, "15", untouched},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", value " << c.value);
    auto copy = FreshCopy(list);
    IsValueInList(c.type, c.value, copy.get());
    EXPECT_EQ(std::string(copy.get(), list.size() + 1), c.after);
  }
  // Each call needs its own copy: a list already cut by a type 1 call answers differently.
  auto copy = FreshCopy(list);
  EXPECT_EQ(IsValueInList(1, "12", copy.get()), 0);
  EXPECT_EQ(IsValueInList(1, "15", copy.get()), 0);
}

}  // namespace
