// Custom label identifiers: building them and reading entries back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cvfiletool.h"

namespace {

// BuildCustomLabelIdentifier writes CvL followed by hex digits: two for length, two for width,
// three for height, one for seconds and four for micros, each keeping only the low bits of its
// value. The second case shows it: height 70 + 4096 keeps its low 12 bits, 70; seconds 3 + 16000
// keep their low 4 bits, 3; micros plus 0x70000 keeps E240, so both cases give the same text.
TEST(SettingsCustomLabelTest, BuildsTheIdentifier) {
  const struct {
    long length, width, height, seconds, micros;
    const char* identifier;
  } cases[] = {
      {16, 29, 70, 3, 0xE240, "CvL101D0463E240"},
      {16, 29, 70 + 4096, 3 + 16 * 1000, 0xE240 + 0x10000 * 7, "CvL101D0463E240"},
      {1, 3, 6, 0, 0, "CvL010300600000"},
      {32, 255, 4095, 15, 999999, "CvL20FFFFFF423F"},  // 999999 = 0xF423F, low 16 bits 423F
      {5, 54, 86, 1733456789, 123456, "CvL05360565E240"},
  };
  for (const auto& c : cases) {
    char identifier[kIdentifierLength + 1];
    // Filling the buffer with # first makes a missing terminator or an unwritten character show up
    // in the comparison.
    std::memset(identifier, '#', sizeof identifier);
    BuildCustomLabelIdentifier(identifier, c.length, c.width, c.height, c.seconds, c.micros);
    EXPECT_STREQ(identifier, c.identifier);
  }
}

// Width 300 needs three hex digits, yet the identifier still comes out 15 characters long.
TEST(SettingsCustomLabelTest, IdentifierStaysFifteenCharactersForAnyWidth) {
  char identifier[kIdentifierLength + 1];
  BuildCustomLabelIdentifier(identifier, 10, 300, 100, 0, 0);
  EXPECT_EQ(std::strlen(identifier), 15u);
  EXPECT_EQ(std::string(identifier, 3), "CvL");
}

// ReadEntryNameLength reads the two hex digits after CvL, upper or lower case, as the name length:
// 1D and 1d both give 29, and 63 gives 99. A value above 99, a non-hex character, a blank or sign,
// or fewer than two digits gives -1.
TEST(SettingsCustomLabelTest, ReadsTheNameLength) {
  const struct {
    const char* entry;
    int length;
  } cases[] = {
      {"CvL101D", 16}, {"CvL1d1D", 29}, {"CvL00", 0}, {"CvL63", 99}, {"CvL64", -1}, {"CvLFF", -1},
      {"CvLG1", -1},   {"CvL1", -1},    {"CvL", -1},  {"CvL 1", -1}, {"CvL-1", -1}, {"CvLx1", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadEntryNameLength(c.entry), c.length) << c.entry;
}

// ParseCustomLabelEntry returns -1 for an empty line, 0 when no entry is found and 1 for an entry:
// the first CvL in the line, a 15-character identifier without blanks or tabs, then a slash and
// the name. The name takes the length read from the identifier, cut short by the end of the line:
// CvL03 keeps New, while CvL20 asks for 32 and gets the 16 characters present.
TEST(SettingsCustomLabelTest, ParsesEntries) {
  const std::string name99(99, 'z');
  const std::string entry99 = "CvL631D0463E240/" + name99 + "tail";
  const struct {
    std::string line;
    int result;
    std::string name, identifier;
  } cases[] = {
      {"", -1, "", ""},
      {"no marker here", 0, "", ""},
      {"CvL101D0463E240/New Label Format", 1, "New Label Format", "CvL101D0463E240"},
      {"  xCvL101D0463E240/New Label Format", 1, "New Label Format", "CvL101D0463E240"},
      {"CvL031D0463E240/New Label Format", 1, "New", "CvL031D0463E240"},
      {"CvL201D0463E240/New Label Format", 1, "New Label Format", "CvL201D0463E240"},
      {"CvL101D0463E240/New Label Format:\t306\t754", 1, "New Label Format", "CvL101D0463E240"},
      {"CvL101d0463e240/New Label Format", 1, "New Label Format", "CvL101d0463e240"},
      {"CvL1d1D0463E240/" + std::string(29, 'a'), 1, std::string(29, 'a'), "CvL1d1D0463E240"},
      {"CvL001D0463E240/", 1, "", "CvL001D0463E240"},
      {"CvL051D0463E240/", 1, "", "CvL051D0463E240"},
      {"CvL101D0463E240-New Label Format", 0, "", ""},
      {"CvL101D0463E240-x CvL031D0463E240/New", 0, "", ""},  // only the first marker counts
      {"CvL101D0463E24/New Label Format", 0, "", ""},
      {"CvL101D0463E240", 0, "", ""},
      {"CvL10", 0, "", ""},
      {"CvL", 0, "", ""},
      {"cvl101D0463E240/New", 0, "", ""},
      {"CvLZZ1D0463E240/New", 0, "", ""},  // length not hexadecimal: no entry
      {"CvL641D0463E240/New", 0, "", ""},  // length above 99: no entry
      {"CvL 11D0463E240/New", 0, "", ""},
      // A blank or tab in the identifier could never be read back from the settings file.
      {"CvL031D04 3E240/New", 0, "", ""},
      {"CvL031D0463E24\t/New", 0, "", ""},
      {entry99, 1, name99, "CvL631D0463E240"},
      {"#CvL051D0463E240/A b c", 1, "A b c", "CvL051D0463E240"},
  };
  for (const auto& c : cases) {
    char name[kEntryNameBufferSize];
    char identifier[kIdentifierLength + 1];
    // Both outputs start as untouched so the test can check that any result other than 1 writes
    // neither.
    std::strcpy(name, "untouched");
    std::strcpy(identifier, "untouched");
    EXPECT_EQ(ParseCustomLabelEntry(c.line.c_str(), name, identifier), c.result) << c.line;
    if (c.result == 1) {
      EXPECT_EQ(std::string(name), c.name) << c.line;
      EXPECT_EQ(std::string(identifier), c.identifier) << c.line;
    } else {
      EXPECT_STREQ(name, "untouched") << c.line;
      EXPECT_STREQ(identifier, "untouched") << c.line;
    }
  }
}

// An identifier built by BuildCustomLabelIdentifier, followed by a slash and a name, parses back
// to the same name and identifier; length 16 matches the 16 characters of the name.
TEST(SettingsCustomLabelTest, BuiltIdentifierReadsBack) {
  char identifier[kIdentifierLength + 1];
  BuildCustomLabelIdentifier(identifier, 16, 29, 70, 5, 0x1234);
  const std::string line = std::string(identifier) + "/New Label Format";
  char name[kEntryNameBufferSize];
  char parsed[kIdentifierLength + 1];
  ASSERT_EQ(ParseCustomLabelEntry(line.c_str(), name, parsed), 1);
  EXPECT_STREQ(name, "New Label Format");
  EXPECT_STREQ(parsed, identifier);
}

}  // namespace
