// Custom label formats as page sizes of a PPD: the text edits of mediareg, checked against whole
// expected PPDs and against libcups's own reading of the result.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ppd_check.h"
#include "ppd_sizes.h"
#include "ppd_translation.h"
#include "process.h"
#include "sandbox.h"

namespace {

// A small PPD as a label printer's driver might ship it: two sizes, 62x29 the default. The 29x90
// size's *PageSize code runs over two lines and ends with "*End".
const std::string kModel =
    "*PPD-Adobe: \"4.3\"\n"
    "*FormatVersion: \"4.3\"\n"
    "*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n"
    "*PCFileName: \"TESTLBL.PPD\"\n"
    "*Manufacturer: \"Test\"\n"
    "*Product: \"(Test Label)\"\n"
    "*ModelName: \"Test Label Printer\"\n"
    "*ShortNickName: \"Test Label Printer\"\n"
    "*NickName: \"Test Label Printer\"\n"
    "*PSVersion: \"(3010.000) 0\"\n"
    "*LanguageLevel: \"3\"\n"
    "*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n"
    "*FileSystem: False\n"
    "*Throughput: \"1\"\n"
    "*LandscapeOrientation: Plus90\n"
    "*TTRasterizer: Type42\n"
    "*% Sizes\n"
    "*OpenUI *PageSize/Media Size: PickOne\n"
    "*OrderDependency: 10 AnySetup *PageSize\n"
    "*DefaultPageSize: 62x29\n"
    "*PageSize 62x29/62mm x 29mm: \"<</PageSize[175.75 82.20]/ImagingBBox null>>setpagedevice\"\n"
    "*PageSize 29x90/29mm x 90mm: \"<</PageSize[82.20 255.12]\n"
    "/ImagingBBox null>>setpagedevice\"\n"
    "*End\n"
    "*CloseUI: *PageSize\n"
    "\n"
    "*OpenUI *PageRegion: PickOne\n"
    "*OrderDependency: 10 AnySetup *PageRegion\n"
    "*DefaultPageRegion: 62x29\n"
    "*PageRegion 62x29/62mm x 29mm: \"<</PageSize[175.75 82.20]/ImagingBBox null>>setpagedevice\"\n"
    "*PageRegion 29x90/29mm x 90mm: \"<</PageSize[82.20 255.12]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageRegion\n"
    "\n"
    "*DefaultImageableArea: 62x29\n"
    "*ImageableArea 62x29/62mm x 29mm: \"4.32 8.40 171.16 73.68\"\n"
    "*ImageableArea 29x90/29mm x 90mm: \"4.32 8.40 77.76 246.34\"\n"
    "*DefaultPaperDimension: 62x29\n"
    "*PaperDimension 62x29/62mm x 29mm: \"175.75 82.20\"\n"
    "*PaperDimension 29x90/29mm x 90mm: \"82.20 255.12\"\n"
    "\n"
    "*DefaultResolution: 300dpi\n"
    "*DefaultFont: Courier\n"
    "*Font Courier: Standard \"(002.004S)\" Standard ROM\n";

// Two label identifiers. kOtherId serves as a second label, or as the new identifier of a label
// that keeps its name.
constexpr char kId[] = "CvL101D046318F7";
constexpr char kOtherId[] = "CvL101D04631A2B";

// The four entries of a 29 x 70 mm label, each as one line.
std::string PageSizeLine(const std::string& id, const std::string& translation) {
  // 82.20 and 198.43 are 29 and 70 mm in points (mm x 72 / 25.4). For example, 29 x 72 / 25.4 =
  // 82.20. The same pair appears in the PageSize code and in DimensionLine.
  return "*PageSize " + id + "/" + translation +
         ": \"<</PageSize[82.20 198.43]/ImagingBBox null>>setpagedevice\"\n";
}
std::string PageRegionLine(const std::string& id, const std::string& translation) {
  return "*PageRegion " + id + "/" + translation +
         ": \"<</PageSize[82.20 198.43]/ImagingBBox null>>setpagedevice\"\n";
}
std::string AreaLine(const std::string& id, const std::string& translation) {
  // Left and bottom are 4.32 and 8.40, and right and top are 77.76 and 189.72, the values
  // NumbersInPoints expects for 29 x 70.
  return "*ImageableArea " + id + "/" + translation + ": \"4.32 8.40 77.76 189.72\"\n";
}
std::string DimensionLine(const std::string& id, const std::string& translation) {
  return "*PaperDimension " + id + "/" + translation + ": \"82.20 198.43\"\n";
}

// The text with `insert` placed before the first occurrence of `before`.
std::string InsertBefore(std::string text, const std::string& before, const std::string& insert) {
  // A missing anchor fails the test and returns the text unchanged, so the final comparison shows
  // what went wrong.
  const size_t at = text.find(before);
  EXPECT_NE(at, std::string::npos) << before;
  if (at != std::string::npos) text.insert(at, insert);
  return text;
}

// kModel with the 29 x 70 mm label added under the identifier and translation string.
std::string ModelWithLabel(const std::string& base, const std::string& id,
                           const std::string& translation) {
  // Each entry goes where kModel keeps its kind. PageSize and PageRegion go at the end of their UI
  // blocks, ImageableArea after the last ImageableArea line, and PaperDimension before the blank
  // line ahead of *DefaultResolution. These are the places AddLabelPageSize is expected to use.
  std::string text = InsertBefore(base, "*CloseUI: *PageSize\n", PageSizeLine(id, translation));
  text = InsertBefore(text, "*CloseUI: *PageRegion\n", PageRegionLine(id, translation));
  text = InsertBefore(text, "*DefaultPaperDimension:", AreaLine(id, translation));
  return InsertBefore(text, "\n*DefaultResolution", DimensionLine(id, translation));
}

// Only the first occurrence is replaced. As in InsertBefore, absent text fails the test.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The text with its four *Default... lines that name `from` naming `to` instead.
std::string WithDefaults(std::string text, const std::string& from, const std::string& to) {
  // Each default line must appear exactly as "*Default<keyword>: <from>" plus a newline; otherwise
  // Replace fails the test.
  for (const char* keyword : {"PageSize", "PageRegion", "ImageableArea", "PaperDimension"}) {
    std::string before = "*Default";
    before.append(keyword).append(": ").append(from).append("\n");
    std::string after = "*Default";
    after.append(keyword).append(": ").append(to).append("\n");
    text = Replace(text, before, after);
  }
  return text;
}

// The default size, 29 x 70 mm, matches the fixed numbers in the line helpers above.
LabelPageSize Label(const char* id, const char* name, int64_t width = 29, int64_t height = 70) {
  return {id, name, width, height};
}

// "(untouched)" exposes an output that was never written. Any result other than kChanged fails the
// test.
std::string Added(const std::string& ppd, const LabelPageSize& size) {
  std::string result = "(untouched)";
  EXPECT_EQ(AddLabelPageSize(ppd, size, &result), PpdEditResult::kChanged);
  return result;
}

TEST(MediaregPpdSizes, AddWritesTheFourEntriesInTheirPlaces) {
  // Adding to kModel must give exactly the four lines in their places, with every other byte
  // unchanged.
  EXPECT_EQ(Added(kModel, Label(kId, "New Label Format")),
            ModelWithLabel(kModel, kId, "New Label Format"));
}

TEST(MediaregPpdSizes, AddReplacesASizeOfTheSameNameOrIdentifier) {
  const std::string withLabel = ModelWithLabel(kModel, kId, "New Label Format");
  // The same name under a new identifier: the old size goes, and a default that named it follows.
  EXPECT_EQ(Added(WithDefaults(withLabel, "62x29", kId), Label(kOtherId, "New Label Format")),
            WithDefaults(ModelWithLabel(kModel, kOtherId, "New Label Format"), "62x29", kOtherId));

  // The same identifier under a new name and size: one size of that keyword, the new one.
  const std::string renamed = Added(withLabel, Label(kId, "Renamed", 62, 100));
  // Only the translation and the numbers change. 62 x 100 mm is 175.75 x 283.46 points.
  EXPECT_EQ(renamed.find("New Label Format"), std::string::npos) << renamed;
  EXPECT_NE(renamed.find("*PageSize CvL101D046318F7/Renamed: "
                         "\"<</PageSize[175.75 283.46]/ImagingBBox null>>setpagedevice\"\n"),
            std::string::npos)
      << renamed;
  EXPECT_NE(renamed.find("*ImageableArea CvL101D046318F7/Renamed: \"4.32 8.40 171.16 274.63\"\n"),
            std::string::npos);
  EXPECT_NE(renamed.find("*PaperDimension CvL101D046318F7/Renamed: \"175.75 283.46\"\n"),
            std::string::npos);
  // kId must occur in exactly four places, one per entry. A leftover entry of the old size would
  // raise the count.
  size_t count = 0;
  for (size_t at = renamed.find(kId); at != std::string::npos; at = renamed.find(kId, at + 1))
    ++count;
  EXPECT_EQ(count, 4u);
}

TEST(MediaregPpdSizes, TheSameAddTwiceLeavesThePpdAsAfterOne) {
  const std::string once = Added(kModel, Label(kId, "New Label Format"));
  std::string twice = "(untouched)";
  // An identical add reports kUnchanged and leaves the output unwritten, so the caller has nothing
  // to save.
  EXPECT_EQ(AddLabelPageSize(once, Label(kId, "New Label Format"), &twice),
            PpdEditResult::kUnchanged);
  EXPECT_EQ(twice, "(untouched)");
  // With another label after it, adding the first again changes nothing either.
  const std::string both = Added(once, Label(kOtherId, "Second"));
  EXPECT_EQ(AddLabelPageSize(both, Label(kOtherId, "Second"), &twice), PpdEditResult::kUnchanged);
}

TEST(MediaregPpdSizes, RemoveTakesOutEverySizeOfTheNameAndOnlyLabels) {
  const std::string withLabel = ModelWithLabel(kModel, kId, "New Label Format");
  std::string result;
  size_t removed = 0;
  // Removal goes by translation name. removed counts sizes, not entries: the four entries of one
  // label count as 1.
  EXPECT_EQ(RemoveLabelPageSizes(withLabel, "New Label Format", &result, &removed),
            PpdEditResult::kChanged);
  EXPECT_EQ(result, kModel);
  EXPECT_EQ(removed, 1u);

  // Two labels of one name (put there by hand) both go; so does a multi-line entry with its *End.
  std::string twoOfOneName = ModelWithLabel(withLabel, kOtherId, "New Label Format");
  // The second label's PageSize entry becomes a two-line value closed by "*End". All of it has to
  // go for the result to equal kModel.
  twoOfOneName = Replace(twoOfOneName, PageSizeLine(kOtherId, "New Label Format"),
                         "*PageSize CvL101D04631A2B/New Label Format: \"<</PageSize[82.20 198.43]\n"
                         "/ImagingBBox null>>setpagedevice\"\n*End\n");
  EXPECT_EQ(RemoveLabelPageSizes(twoOfOneName, "New Label Format", &result, &removed),
            PpdEditResult::kChanged);
  EXPECT_EQ(result, kModel);
  EXPECT_EQ(removed, 2u);

  // Absent names, other case, and the driver's own sizes whatever their translation: untouched.
  for (const char* name : {"Absent", "new label format", "29mm x 90mm", "29x90"}) {
    result = "(untouched)";
    EXPECT_EQ(RemoveLabelPageSizes(withLabel, name, &result, &removed), PpdEditResult::kUnchanged)
        << name;
    EXPECT_EQ(removed, 0u);
    // On kUnchanged, removed is reset to 0 and the output is left alone.
    EXPECT_EQ(result, "(untouched)");
  }
}

TEST(MediaregPpdSizes, RemovingTheDefaultMovesTheDefaults) {
  const std::string withLabel = ModelWithLabel(kModel, kId, "New Label Format");
  std::string result;
  size_t removed = 0;
  // To 29x90, which the label tool selects on a delete, when the PPD has it.
  EXPECT_EQ(RemoveLabelPageSizes(WithDefaults(withLabel, "62x29", kId), "New Label Format", &result,
                                 &removed),
            PpdEditResult::kChanged);
  // All four defaults that named the label now name 29x90.
  EXPECT_EQ(result, WithDefaults(kModel, "62x29", "29x90"));

  // Else to the first size left.
  std::string without2990 = withLabel;
  // Takes out all four 29x90 entries, so the fallback has to pick a size other than 29x90.
  for (const std::string& line :
       {std::string("*PageSize 29x90/29mm x 90mm: \"<</PageSize[82.20 255.12]\n"
                    "/ImagingBBox null>>setpagedevice\"\n*End\n"),
        std::string("*PageRegion 29x90/29mm x 90mm: "
                    "\"<</PageSize[82.20 255.12]/ImagingBBox null>>setpagedevice\"\n"),
        std::string("*ImageableArea 29x90/29mm x 90mm: \"4.32 8.40 77.76 246.34\"\n"),
        std::string("*PaperDimension 29x90/29mm x 90mm: \"82.20 255.12\"\n")})
    without2990 = Replace(without2990, line, "");
  // 62x29 is the first size left. The defaults of without2990 already name it, so the expected
  // text is without2990 minus the label's four lines.
  const std::string expected = Replace(without2990, PageSizeLine(kId, "New Label Format"), "");
  EXPECT_EQ(RemoveLabelPageSizes(WithDefaults(without2990, "62x29", kId), "New Label Format",
                                 &result, &removed),
            PpdEditResult::kChanged);
  EXPECT_EQ(result, Replace(Replace(Replace(expected, PageRegionLine(kId, "New Label Format"), ""),
                                    AreaLine(kId, "New Label Format"), ""),
                            DimensionLine(kId, "New Label Format"), ""));

  // A PPD whose only size is the label keeps it: no PageSize block may end up empty.
  std::string onlyLabel = Added(
      "*PPD-Adobe: \"4.3\"\n*OpenUI *PageSize: PickOne\n*DefaultPageSize: CvL101D046318F7\n"
      "*CloseUI: *PageSize\n",
      Label(kId, "Only"));
  // The label is the PPD's only size, so removal is refused with kLastSize.
  EXPECT_EQ(RemoveLabelPageSizes(onlyLabel, "Only", &result, &removed), PpdEditResult::kLastSize);
}

TEST(MediaregPpdSizes, APpdWithoutPageSizeBlockIsRefused) {
  std::string noBlock = kModel;
  // With the OpenUI line gone there is no PageSize block. Add and remove both refuse, as does an
  // add to an empty text, and the output is never written.
  noBlock = Replace(noBlock, "*OpenUI *PageSize/Media Size: PickOne\n", "");
  std::string result = "(untouched)";
  size_t removed = 0;
  EXPECT_EQ(AddLabelPageSize(noBlock, Label(kId, "A"), &result), PpdEditResult::kNoPageSizeBlock);
  EXPECT_EQ(RemoveLabelPageSizes(noBlock, "A", &result, &removed), PpdEditResult::kNoPageSizeBlock);
  EXPECT_EQ(AddLabelPageSize("", Label(kId, "A"), &result), PpdEditResult::kNoPageSizeBlock);
  EXPECT_EQ(result, "(untouched)");
}

TEST(MediaregPpdSizes, TranslationStrings) {
  struct TranslationCase {
    const char* name;
    const char* encoding;
    const char* translation;
  };
  // Each character that needs escaping becomes two hex digits, and neighbouring ones share one
  // "<...>" run: ">" followed by '"' gives "<3E22>". A character the target charset lacks becomes
  // one "?". Bytes that are not valid UTF-8 are taken as Latin-1 bytes.
  const TranslationCase cases[] = {
      {"New Label Format", "ISOLatin1", "New Label Format"},
      {"a:b/c<d>\"e", "ISOLatin1", "a<3A>b<2F>c<3C>d<3E22>e"},
      {"tab\there", "ISOLatin1", "tab<09>here"},
      {"Caf\xC3\xA9 \xC3\xA9t\xC3\xA9", "ISOLatin1", "Caf<E9> <E9>t<E9>"},  // UTF-8 to Latin-1
      {"\xC3\xA9\xC3\xA8:", "ISOLatin1", "<E9E83A>"},                       // one hex run
      {"Caf\xE9", "ISOLatin1", "Caf<E9>"},     // not UTF-8: a Latin-1 byte as it is
      {"\xE2\x82\xAC 5", "ISOLatin1", "? 5"},  // beyond Latin-1
      {"\xE6\x97\xA5\xE6\x9C\xAC", "", "??"},  // no encoding named: Latin-1
      {"Caf\xC3\xA9", "WindowsANSI", "Caf<E9>"},
      {"Caf\xC3\xA9", "UTF-8", "Caf<C3A9>"},
      {"Caf\xC3\xA9", "JIS83-RKSJ", "Caf?"},
      {"\xED\xA0\x80", "ISOLatin1", "<EDA080>"},  // a surrogate is no UTF-8: three Latin-1 bytes
  };
  for (const TranslationCase& c : cases) {
    // The name is first converted to the PPD's charset and then escaped. Decoding must give back
    // the charset text, not the UTF-8 name.
    const std::string charsetText = NameInPpdCharset(c.name, c.encoding);
    EXPECT_EQ(EncodeTranslation(charsetText), c.translation) << c.name << " " << c.encoding;
    EXPECT_EQ(DecodeTranslation(c.translation), charsetText) << c.translation;
  }
  // Lower-case hex is decoded. "<3>" with an odd digit count, "<zz>" and an unclosed "<" stay as
  // they are.
  EXPECT_EQ(DecodeTranslation("a<3a>b<3>c<zz>d<"), "a:b<3>c<zz>d<");
}

TEST(MediaregPpdSizes, TranslationStringInThePpd) {
  // Blanks, ':' and bytes above 127 in a name; the PPD's encoding is ISO Latin-1.
  const std::string added = Added(kModel, Label(kId, "Caf\xC3\xA9: 2 x 3"));
  EXPECT_EQ(added, ModelWithLabel(kModel, kId, "Caf<E93A> 2 x 3"));
  std::string result;
  size_t removed = 0;
  EXPECT_EQ(RemoveLabelPageSizes(added, "Caf\xC3\xA9: 2 x 3", &result, &removed),
            PpdEditResult::kChanged);
  EXPECT_EQ(result, kModel);

  // 80 bytes at most, as written.
  EXPECT_EQ(AddLabelPageSize(kModel, Label(kId, std::string(80, 'x').c_str()), &result),
            PpdEditResult::kChanged);
  const std::string tooLong(81, 'x');
  const std::string alternating = "a\xC3\xA9";  // 1 + 4 bytes written per pair
  std::string sixteenPairs;
  for (int i = 0; i < 16; ++i) sixteenPairs += alternating;  // 32 characters, 80 bytes written
  std::string seventeenPairs = sixteenPairs + alternating;
  result = "(untouched)";
  // 81 'x' is refused. Seventeen pairs are only 34 characters but 85 bytes written, so they are
  // refused too, while sixteen pairs make exactly 80 bytes and are accepted. A refused add does
  // not write the output.
  EXPECT_EQ(AddLabelPageSize(kModel, Label(kId, tooLong.c_str()), &result),
            PpdEditResult::kNameTooLong);
  EXPECT_EQ(AddLabelPageSize(kModel, Label(kId, seventeenPairs.c_str()), &result),
            PpdEditResult::kNameTooLong);
  EXPECT_EQ(result, "(untouched)");
  EXPECT_EQ(AddLabelPageSize(kModel, Label(kId, sixteenPairs.c_str()), &result),
            PpdEditResult::kChanged);
}

TEST(MediaregPpdSizes, NumbersInPoints) {
  struct NumberCase {
    int64_t width, height;
    const char* dimension;
    const char* area;
  };
  // Width and height are converted to points at 72 / 25.4 per mm. The area keeps left 4.32 and
  // bottom 8.40 except for the 54 mm label, whose left margin is 5.76.
  const NumberCase cases[] = {
      {29, 70, "82.20 198.43", "4.32 8.40 77.76 189.72"},
      {62, 100, "175.75 283.46", "4.32 8.40 171.16 274.63"},
      {54, 100, "153.07 283.46", "5.76 8.40 147.08 274.63"},  // the 54 mm label's own margin
      {4, 6, "11.34 17.01", "4.32 8.40 7.00 8.58"},           // the smallest printable label
      {255, 10000, "722.83 28346.46", "4.32 8.40 717.42 28295.05"},
  };
  for (const NumberCase& c : cases) {
    std::string result;
    // An ASSERT, so a refused size stops that case before the text searches below.
    ASSERT_EQ(AddLabelPageSize(kModel, Label(kId, "N", c.width, c.height), &result),
              PpdEditResult::kChanged)
        << c.width << "x" << c.height;
    // The dimension pair must appear both in *PaperDimension and in the PageSize code's array.
    EXPECT_NE(
        result.find(std::string("*PaperDimension CvL101D046318F7/N: \"") + c.dimension + "\"\n"),
        std::string::npos)
        << result;
    EXPECT_NE(result.find(std::string("*ImageableArea CvL101D046318F7/N: \"") + c.area + "\"\n"),
              std::string::npos)
        << result;
    EXPECT_NE(result.find(std::string("*PageSize CvL101D046318F7/N: \"<</PageSize[") + c.dimension +
                          "]/ImagingBBox null>>setpagedevice\"\n"),
              std::string::npos);
  }
}

TEST(MediaregPpdSizes, LabelsWithoutPrintableAreaAreRefused) {
  struct SizeCase {
    int64_t width, height;
    bool printable;
  };
  // 3 mm wide: the right edge (4.17) falls left of the left margin (4.32); 5 mm high likewise.
  const SizeCase cases[] = {{1, 1, false}, {1, 70, false},    {3, 70, false},
                            {4, 70, true}, {29, 5, false},    {29, 6, true},
                            {54, 6, true}, {29, 10000, true}, {29, 10001, false}};
  for (const SizeCase& c : cases) {
    EXPECT_EQ(IsPrintableLabelSize(c.width, c.height), c.printable) << c.width << "x" << c.height;
    std::string result = "(untouched)";
    EXPECT_EQ(AddLabelPageSize(kModel, Label(kId, "N", c.width, c.height), &result),
              c.printable ? PpdEditResult::kChanged : PpdEditResult::kSizeNotPrintable)
        << c.width << "x" << c.height;
  }
}

// A locale whose decimal point is a comma: an installed one, else one compiled into the scratch
// folder with localedef (setlocale reads LOCPATH on each call). "" when there is none to be had.
std::string SetCommaLocale() {
  // setlocale returns null for a locale that is not installed, so the first one present wins.
  for (const char* locale : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    if (std::setlocale(LC_ALL, locale)) return locale;
  const std::string folder = std::string(CV_TEST_SCRATCH) + "/mediareg_locale";
  MakeFolders(folder);
  const ProcessResult made = RunProcess("/usr/bin/localedef", "localedef",
                                        {"-i", "de_DE", "-f", "UTF-8", folder + "/de_DE.UTF-8"});
  if (made.status != 0 && made.status != 1) return "";  // 1: made, with warnings
  // LOCPATH is needed only while setlocale loads the compiled data. It is removed right after, so
  // it does not reach other tests.
  setenv("LOCPATH", folder.c_str(), 1);
  const bool set = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  unsetenv("LOCPATH");
  return set ? "de_DE.UTF-8 (compiled)" : "";
}

TEST(MediaregPpdSizes, NumbersIgnoreTheLocale) {
  const std::string locale = SetCommaLocale();
  if (locale.empty()) GTEST_SKIP() << "no locale with a decimal comma to be had";
  char printed[32];
  // Printed while the comma locale is active, as proof that the locale really took effect.
  std::snprintf(printed, sizeof printed, "%.2f", 1.5);
  // 70 mm is 198.4251968 points, and PpdNumber must round it to "198.43" with a dot whatever the
  // locale.
  const std::string number = PpdNumber(198.4251968);
  const std::string added = Added(kModel, Label(kId, "N"));
  // "C" is restored before any assertion, so a failing ASSERT cannot leave the comma locale set
  // for later tests.
  std::setlocale(LC_ALL, "C");
  ASSERT_STREQ(printed, "1,50") << locale << ": the locale is in force";
  EXPECT_EQ(number, "198.43") << locale;
  EXPECT_EQ(added, ModelWithLabel(kModel, kId, "N")) << locale;
}

TEST(MediaregPpdSizes, CrLfLinesStayCrLf) {
  std::string crlf;
  // A CR is put before each LF, turning kModel into a CR LF copy of itself.
  for (const char c : kModel) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const std::string added = Added(crlf, Label(kId, "N"));
  std::string expected;
  for (const char c : ModelWithLabel(kModel, kId, "N")) {
    if (c == '\n') expected += '\r';
    expected += c;
  }
  // The added lines must end in CR LF like the rest; a bare LF among them would fail the
  // comparison.
  EXPECT_EQ(added, expected);
  std::string result;
  size_t removed = 0;
  EXPECT_EQ(RemoveLabelPageSizes(added, "N", &result, &removed), PpdEditResult::kChanged);
  // Removal must give back the CR LF original exactly.
  EXPECT_EQ(result, crlf);
}

TEST(MediaregPpdSizes, LibcupsReadsTheResult) {
  // One label's name has a non-ASCII character and a ':', and the other is 62 x 100 mm. libcups
  // must read both, together with the driver's own sizes.
  std::string added = Added(kModel, Label(kId, "Caf\xC3\xA9: 29 x 70"));
  added = Added(added, Label(kOtherId, "Wide", 62, 100));
  PageSizeFigures figures;
  std::string error;
  // The figures are in points. Width and length match the PaperDimension values, and left, bottom,
  // right and top match the ImageableArea values.
  ASSERT_EQ(CheckPageSize(added, kId, &figures, &error), PpdCheckResult::kFound) << error;
  EXPECT_NEAR(figures.width, 82.20, 0.001);
  EXPECT_NEAR(figures.length, 198.43, 0.001);
  EXPECT_NEAR(figures.left, 4.32, 0.001);
  EXPECT_NEAR(figures.bottom, 8.40, 0.001);
  EXPECT_NEAR(figures.right, 77.76, 0.001);
  EXPECT_NEAR(figures.top, 189.72, 0.001);
  ASSERT_EQ(CheckPageSize(added, kOtherId, &figures, &error), PpdCheckResult::kFound) << error;
  EXPECT_NEAR(figures.width, 175.75, 0.001);
  EXPECT_NEAR(figures.top, 274.63, 0.001);
  // The driver's own 29x90 size is still read correctly after the two adds.
  EXPECT_EQ(CheckPageSize(added, "29x90", &figures, &error), PpdCheckResult::kFound);
  EXPECT_NEAR(figures.length, 255.12, 0.001);

  std::string removed;
  size_t count = 0;
  ASSERT_EQ(RemoveLabelPageSizes(added, "Caf\xC3\xA9: 29 x 70", &removed, &count),
            PpdEditResult::kChanged);
  // After the removal, libcups no longer finds the label but still finds the other one. Text that
  // is not a PPD gives kUnreadable with an error message.
  EXPECT_EQ(CheckPageSize(removed, kId, &figures, &error), PpdCheckResult::kAbsent);
  EXPECT_EQ(CheckPageSize(removed, kOtherId, &figures, &error), PpdCheckResult::kFound);
  EXPECT_EQ(CheckPageSize("not a PPD\n", kId, &figures, &error), PpdCheckResult::kUnreadable);
  EXPECT_FALSE(error.empty());
}

}  // namespace
