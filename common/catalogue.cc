// The settings catalogue: the fifteen printer settings with their choices and starting values,
// and the operations that classify, look up and change them.
#undef NDEBUG  // programming-error checks stay in every build
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "catalogue.h"

#include "custom_media_list.h"
#include "decimal.h"

namespace {

// Every on/off item shares these; Quality also borrows kOffOnValues, so SPEED is 0 and QUALITY is
// 1.
const char* const kOffOnKeywords[] = {"OFF", "ON"};
const char* const kOffOnDisplay[] = {"OFF", "ON"};
const uint16_t kOffOnValues[] = {0, 1};

const char* const kLanguageKeywords[] = {"us", "canada", "other"};
const char* const kLanguageDisplay[] = {"LANG_USA", "LANG_CANADA", "LANG_OTHER"};
// Choice numbers are not positions: selecting "canada" sets nIndex 1, whose pnChoiceValue is 2,
// and "other" is number 0.
const uint16_t kLanguageValues[] = {1, 2, 0};

// Compress pairs these two texts with kOffOnKeywords, so OFF is shown as the first text and ON as
// the second.
const char* const kCompressDisplay[] = {"Immediately after starting to receive data.",
                                        "After one page of data is received"};

const char* const kHalftoneKeywords[] = {"ERROR", "BINARY", "DITHER"};
const char* const kHalftoneDisplay[] = {"Error Diffusion", "Binary", "Dither"};
const uint16_t kHalftoneValues[] = {0, 1, 2};

const char* const kQualityKeywords[] = {"SPEED", "QUALITY"};
const char* const kQualityDisplay[] = {"Give priority to print speed",
                                       "Give priority to print quality"};

// Resolution has a single choice, "300", numbered 0.
const char* const kResolutionKeywords[] = {"300"};
const char* const kResolutionDisplay[] = {"Normal(300 x 300 dpi)"};
const uint16_t kResolutionValues[] = {0};

// Keywords are exact and case-sensitive, so "12X1" matches only that spelling; position 10,
// "62x29", is the one catalogue.h names kMediaFallbackIndex.
const char* const kMediaKeywords[] = {
    "17x54", "17x87",  "23x23", "29x42", "29x90", "38x90", "39x48", "52x29", "54x29", "60x86",
    "62x29", "62x100", "12Dia", "24Dia", "58Dia", "12X1",  "29X1",  "38X1",  "50X1",  "54X1",
    "62X1",  "12X2",   "29X2",  "38X2",  "50X2",  "54X2",  "62X2",  "12X3",  "29X3",  "38X3",
    "50X3",  "54X3",   "62X3",  "12X4",  "29X4",  "38X4",  "50X4",  "54X4",  "62X4"};
const char* const kMediaDisplay[] = {
    "17mmx54mm", "17mmx87mm", "23mmx23mm", "29mmx42mm", "29mmx90mm",  "38mmx90mm", "39mmx48mm",
    "52mmx29mm", "54mmx29mm", "60mmx86mm", "62mmx29mm", "62mmx100mm", "12mmDia",   "24mmDia",
    "58mmDia",   "12mm",      "29mm",      "38mm",      "50mm",       "54mm",      "62mm",
    "12mmx2",    "29mmx2",    "38mmx2",    "50mmx2",    "54mmx2",     "62mmx2",    "12mmx3",
    "29mmx3",    "38mmx3",    "50mmx3",    "54mmx3",    "62mmx3",     "12mmx4",    "29mmx4",
    "38mmx4",    "50mmx4",    "54mmx4",    "62mmx4"};
// Each media number equals its position, 0 to 38.
const uint16_t kMediaValues[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38};
// The three media arrays must stay parallel; Item also rejects more than kMaxChoices (40) choices.
static_assert(std::size(kMediaKeywords) == 39 && std::size(kMediaDisplay) == 39 &&
              std::size(kMediaValues) == 39);

// The item types, kept beside the records rather than in them.
constexpr int kItemTypes[kItemCount] = {1, 2, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0};

// An item as it starts: no choice allowed, range 0 to 0, value 0, first choice current.
constexpr SettingItem Item(int16_t id, const char* key, const char* option) {
  // Field order: no choices and null arrays, every nEnabled flag 0, nMax 0, nMin 0, nValue 0,
  // nIndex 0.
  return SettingItem{id, key, option, 0, nullptr, nullptr, nullptr, {}, 0, 0, 0, 0};
}

// N appears in all three array parameters, so arrays of different lengths fail deduction instead
// of building a mismatched item.
template <size_t N>
constexpr SettingItem Item(int16_t id, const char* key, const char* option,
                           const char* const (&keywords)[N], const char* const (&display)[N],
                           const uint16_t (&values)[N]) {
  // Keeps each choice within nEnabled, which has kMaxChoices flags.
  static_assert(N <= kMaxChoices);
  // nEnabled starts all zero, so SelectChoice answers -2 for every keyword until something allows
  // choices; nIndex 0 makes the first choice current.
  return SettingItem{id, key, option, static_cast<int16_t>(N), display, keywords, values, {}, 0,
                     0,  0,   0};
}

SettingItem StartingCopies() {
  SettingItem item = Item(0, "Copies", "-copy");
  item.nValue = 1;
  // With range 0..0, a range-checked SetNumericValue refuses "1" (-3) until nMin and nMax are set.
  item.nIndex = -1;  // a numeric item has no current choice
  return item;
}

SettingItem StartingLanguage() {
  SettingItem item =
      Item(1, "Language", nullptr, kLanguageKeywords, kLanguageDisplay, kLanguageValues);
  // Language alone has all its choices allowed from the start; nIndex 0 leaves "us" current.
  for (int i = 0; i < item.nChoiceCount; ++i) item.nEnabled[i] = 1;
  return item;
}

// Position equals nId; kItemTypes gives Copies, CutLabel, Brightness, Contrast and Feed type 1,
// Language type 2, the rest type 0.
const SettingItem kStartingItems[kItemCount] = {
    StartingCopies(),
    StartingLanguage(),
    Item(2, "CutLabel", "-cutlabel"),
    Item(3, "CutAtEnd", "-cutend", kOffOnKeywords, kOffOnDisplay, kOffOnValues),
    Item(4, "Trimtape", "-trimtape", kOffOnKeywords, kOffOnDisplay, kOffOnValues),
    Item(5, "Compress", "-compress", kOffOnKeywords, kCompressDisplay, kOffOnValues),
    Item(6, "Brightness", "-brit"),
    Item(7, "Contrast", "-cont"),
    Item(8, "Halftone", "-half", kHalftoneKeywords, kHalftoneDisplay, kHalftoneValues),
    Item(9, "MirrorPrinting", "-mirro", kOffOnKeywords, kOffOnDisplay, kOffOnValues),
    Item(10, "Quality", "-quality", kQualityKeywords, kQualityDisplay, kOffOnValues),
    Item(11, "Resolution", "-reso", kResolutionKeywords, kResolutionDisplay, kResolutionValues),
    Item(12, "Feed", "-feed"),
    Item(13, "MediaSize", "-media", kMediaKeywords, kMediaDisplay, kMediaValues),
    Item(14, "Collate", "-collate", kOffOnKeywords, kOffOnDisplay, kOffOnValues),
};

// The working copy that changes at run time; ResetSettings copies kStartingItems over it again.
SettingItem g_Items[kItemCount] = {
    kStartingItems[0],  kStartingItems[1],  kStartingItems[2],  kStartingItems[3],
    kStartingItems[4],  kStartingItems[5],  kStartingItems[6],  kStartingItems[7],
    kStartingItems[8],  kStartingItems[9],  kStartingItems[10], kStartingItems[11],
    kStartingItems[12], kStartingItems[13], kStartingItems[14],
};

}  // namespace

RcInfo g_RcInfo = {"", kItemCount, g_Items, ""};

void ResetSettings() {
  for (int i = 0; i < kItemCount; ++i) g_Items[i] = kStartingItems[i];
  g_RcInfo.szModelName[0] = '\0';
  g_RcInfo.nItemCount = kItemCount;
  g_RcInfo.pItems = g_Items;
  g_RcInfo.szCustomMedia[0] = '\0';
  // Clears the list's rows too.
  g_CustomMediaList.Clear();
}

int GetParamType(int nIndex, const RcInfo* pRcInfo) {
  assert(pRcInfo);
  // Bounding by kItemCount as well keeps kItemTypes in range even when nItemCount is larger;
  // nIndex 15 gives kTypeNone.
  if (nIndex < 0 || nIndex >= pRcInfo->nItemCount || nIndex >= kItemCount) return kTypeNone;
  return kItemTypes[nIndex];
}

int SetNumericValue(int nIndex, const char* pszValue, RcInfo* pRcInfo, int nCheckRange) {
  // nIndex must name an item: it is used without a check.
  SettingItem& item = pRcInfo->pItems[nIndex];
  const int32_t value = ReadDecimal32(pszValue);
  // The test uses the full 32-bit number, so 70000 against 0..100 is refused; unchecked, 70000
  // (0x11170) stores 4464 (0x1170).
  if (nCheckRange && (value < item.nMin || value > item.nMax)) return -3;
  item.nValue = Low16(value);
  return 0;
}

int SetChoice(int nIndex, const char* pszKeyword, RcInfo* pRcInfo, int nCheckEnabled) {
  SettingItem& item = pRcInfo->pItems[nIndex];
  for (int i = 0; i < item.nChoiceCount; ++i) {
    // The first keyword that matches decides.
    if (std::strcmp(item.ppszKeyword[i], pszKeyword) != 0) continue;
    // A matching but disallowed keyword ends the search, clears the current choice and gives -2.
    if (nCheckEnabled && item.nEnabled[i] != 1) {
      item.nIndex = -1;
      return -2;
    }
    item.nIndex = static_cast<int16_t>(i);
    return 0;
  }
  // No keyword matched; nIndex keeps its old value.
  return -1;
}

int SelectChoice(int nIndex, const char* pszKeyword, RcInfo* pRcInfo) {
  // Always tests the allowed flags.
  return SetChoice(nIndex, pszKeyword, pRcInfo, 1);
}

int FindItemByOption(const char* pszOption) {
  // Reads the global catalogue, not a passed one.
  for (int i = 0; i < g_RcInfo.nItemCount; ++i) {
    const char* option = g_RcInfo.pItems[i].pszOption;
    // Items without an option are skipped, so Language (index 1) is never found.
    if (option && std::strcmp(option, pszOption) == 0) return i;
  }
  return -1;
}
